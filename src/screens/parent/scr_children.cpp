// The children picker `scr_children`, opened from the face beside the menu's player button: every child
// of this device as their face. A child taps their own face to play (no check: switching loses nothing);
// the child who plays now and has no photo taps their face to pick an animal. Adding and removing a child
// is for grown-ups: the padlock leads through the grown-ups' check to the parent area's children.
#include <algorithm>
#include <memory>

#include "app/app.h"
#include "screens/home_button.h"
#include "screens/parent/parent_widgets.h"
#include "screens/parent/parental_gate.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

constexpr std::size_t kPerRow = 3;
constexpr float kFace = 72, kRowH = 112, kTop = 110;
constexpr float kTitleY = 50, kTitleSize = 20;
constexpr float kCorner = 24, kLockSize = 32;
constexpr std::size_t kAnimalsPerRow = 4;
constexpr float kAnimal = 60;

class scr_children : public AppScene {
public:
    using AppScene::AppScene;

    void create(const engine::SceneParams&) override { build(); }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase == engine::Phase::Will) eng.scenes.removeHidden();
    }

private:
    void build() {
        utility::CleanGroup(&view());
        const float W = app.W(), H = app.H();
        eng.newImage(view(), "images/bg.png", W, H, W / 2, H / 2);
        eng.newText(view(), parent::text(app, "Who is playing"), W / 2, kTitleY, app.boldFont(kTitleSize),
                    parent::kInk);
        const auto& children = app.family().children();
        const float cell = W / kPerRow;
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Each row centred, so that one child or two stand in the middle.
            const std::size_t inRow = std::min(kPerRow, children.size() - i / kPerRow * kPerRow);
            const float x =
                W / 2 + cell * (static_cast<float>(i % kPerRow) - static_cast<float>(inRow - 1) / 2);
            const float y = kTop + kRowH * static_cast<float>(i / kPerRow);
            const parent::ChildFace face = parent::childFace(app, i);
            if (i == app.family().current()) {
                auto ring = eng.newRect(view(), x, y, kFace + 14, kFace + 14, 22);
                ring->fill = {1, 1, 1, 0.6f};
                ring->stroke = {1, 0.75f, 0.1f, 1};
                ring->strokeWidth = 4;
            }
            parent::newFace(app, view(), face, i, kFace, x, y,
                            [this, i, photo = face.photo] { tapped(i, photo); });
            auto name = eng.newText(view(), face.name, x, y + kFace / 2 + 16, app.boldFont(13), parent::kInk);
            if (name->width > cell - 6) name->xScale = name->yScale = (cell - 6) / name->width;
        }
        newHomeButton(
            app, view(), kCorner + 16, H - kCorner - 16,
            [this] { eng.scenes.gotoScene("scene_play", slideLeft()); }, 48);
        parent::newGrownUpButton(app, view(), W - kCorner, H - kCorner, kLockSize, [this] {
            openParentalGate(app, view(), [this] {
                eng.scenes.gotoScene("scr_parent", {engine::Transition::SlideLeft, kSlideMs,
                                                    nlohmann::json{{"tab", "children"}}});
            });
        });
    }

    void tapped(std::size_t child, bool hasPhoto) {
        if (child != app.family().current()) {
            app.switchChild(child);
            eng.scenes.gotoScene("scene_play", slideLeft());
            return;
        }
        if (hasPhoto) {
            eng.scenes.gotoScene("scene_play", slideLeft());
            return;
        }
        pickAnimal();
    }

    // The animals over the picker; a tap on one makes it the child's face.
    void pickAnimal() {
        const float W = app.W(), H = app.H();
        auto layer = eng.newGroup(view());
        layer->name = "animals";
        auto shade = eng.newRect(*layer, W / 2, H / 2, W, H);
        shade->fill = {0, 0, 0, 0.45f};
        shade->onTouch = [](const engine::TouchEvent&) { return true; };
        const auto& animals = parent::avatarAnimals();
        const std::size_t rows = (animals.size() + kAnimalsPerRow - 1) / kAnimalsPerRow;
        const float cell = (W - 20) / kAnimalsPerRow;
        const float top = H / 2 - cell * static_cast<float>(rows) / 2;
        auto panel = eng.newRect(*layer, W / 2, H / 2, W - 10, cell * static_cast<float>(rows) + 20, 16);
        panel->fill = parent::kPaper;
        for (std::size_t i = 0; i < animals.size(); ++i) {
            const float x = 10 + cell * (static_cast<float>(i % kAnimalsPerRow) + 0.5f);
            const float y = top + cell * (static_cast<float>(i / kAnimalsPerRow) + 0.5f);
            auto picture = eng.newImage(*layer, animals[i], kAnimal, kAnimal, x, y);
            picture->name = "animal";
            picture->number = static_cast<int>(i);
            const std::string chosen = animals[i];
            auto began = std::make_shared<bool>(false);
            picture->onTouch = [this, chosen, began](const engine::TouchEvent& e) {
                if (e.phase == engine::TouchPhase::Began) *began = true;
                if (e.phase == engine::TouchPhase::Ended && *began) {
                    app.family().setAvatar(app.family().current(), chosen);
                    build();
                }
                return true;
            };
        }
    }
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_children(App& app) { return std::make_unique<scr_children>(app); }

}  // namespace wordlark
