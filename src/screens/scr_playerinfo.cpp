#include "app/app.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

// Placeholder until the screen is built: a home button back to the main menu.
class scr_playerinfo : public AppScene {
public:
    using AppScene::AppScene;
    void create(const engine::SceneParams&) override {
        app.newButton(view(), "button/btn_home.png", "button/btn_home_ovr.png", 60, 60, app.W() - 40, 450, [this](engine::ImageButton&) {
            eng.scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        });
    }
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_playerinfo(App& app) { return std::make_unique<scr_playerinfo>(app); }

}  // namespace wordlark
