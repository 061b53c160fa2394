#include "app/app.h"
#include "app/loading.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

class scene_play : public AppScene {
public:
    using AppScene::AppScene;
    void create(const engine::SceneParams&) override {
        app.seedRandom();
        runLoadingStep(app);
        eng.newImage(view(), "images/bg.png", app.W(), app.H(), app.W() / 2, app.H() / 2);
    }
    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase == engine::Phase::Will) eng.scenes.removeHidden();
    }
};

}  // namespace

std::unique_ptr<engine::Scene> make_scene_play(App& app) { return std::make_unique<scene_play>(app); }

}  // namespace wordlark
