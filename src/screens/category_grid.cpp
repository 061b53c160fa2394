// The category grids: one design for the animals, fruit and food grids. Each shows the pictures of the
// first items of its category's list as buttons in a fixed grid; a tap opens the card viewer on that item.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/app.h"
#include "app/category.h"
#include "screens/home_button.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

// What one grid does differently from the others.
struct GridLayout {
    std::string_view scene;
    std::string_view cate_type;
    int rows, columns;
    int itemsShown;
    float pitch;
    float buttonSize;
    bool cellBackdrop;          // the round backdrop under each item, and the white panel under the cells
    bool cries;                 // an item whose `sound` is true plays its cry on tap
    std::string_view listLine;  // console line before the list length; empty: none
    bool lineAtCreate;
};

constexpr std::array<GridLayout, 3> kGrids{{
    {"scr_animals_list", "animals", 6, 5, 29, 60, 55, true, true, "", false},
    {"scr_fruit_list", "fruits", 5, 5, 23, 60, 55, false, false, "myApp.fruit_list :", true},
    {"scr_food_list", "food", 5, 4, 18, 70, 65, false, false, "food_list :", false},
}};

const GridLayout* gridLayoutFor(std::string_view scene) {
    for (const auto& g : kGrids)
        if (g.scene == scene) return &g;
    return nullptr;
}

// Cell layout: item k fills the grid row by row from the top left.
constexpr float kCellOffsetX = -20;
constexpr float kCellOffsetY = 50;
constexpr float kBackdropSize = 58;
constexpr const char* kBackdrop = "images/animal_bg.png";
// The white panel under the animal cells.
constexpr float kPanelHeight = 370, kPanelCentreY = 260, kPanelRadius = 4, kPanelBorder = 2,
                kPanelAlpha = 0.5f;
constexpr float kHomeRight = 40, kHomeY = 450;
constexpr double kToCardsMs = 250;

class category_grid : public AppScene {
public:
    category_grid(App& a, const GridLayout& layout)
        : AppScene(a), layout_(layout), descriptor_(*descriptorFor(layout.cate_type)) {}

    void create(const engine::SceneParams&) override {
        const float W = app.W(), H = app.H();
        if (layout_.lineAtCreate) writeListLine();
        eng.newImage(view(), backgroundFor(layout_.cate_type), W, H, W / 2, H / 2);
        if (layout_.cellBackdrop) {
            auto panel = eng.newRect(view(), W / 2, kPanelCentreY, W - 10, kPanelHeight, kPanelRadius);
            panel->fill = {1, 1, 1, 1};
            panel->stroke = {1, 0, 0, 1};
            panel->strokeWidth = kPanelBorder;
            panel->alpha = kPanelAlpha;
        }
        newHomeButton(app, view(), W - kHomeRight, kHomeY,
                      [this] { eng.scenes.gotoScene("scene_play", slideLeft()); });
        const nlohmann::json& items = list();
        int shown = std::min(layout_.itemsShown, listLength(items));
        if (shown < layout_.itemsShown)
            eng.console.line(std::string(layout_.scene) + ": the list holds " +
                             std::to_string(listLength(items)) + " items, " +
                             std::to_string(layout_.itemsShown) + " expected");
        for (int k = 1; k <= shown; ++k) addItem(k, *itemAt(items, k));
    }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase != engine::Phase::Will) return;
        if (!layout_.listLine.empty()) writeListLine();
        eng.audio.pause(engine::kMusicChannel);
    }

private:
    const nlohmann::json& list() const {
        if (layout_.cate_type == "animals") return app.values.animals_list;
        if (layout_.cate_type == "fruits") return app.myapp.fruit_list;
        return app.myapp.food_list;
    }

    void writeListLine() {
        eng.console.line(std::string(layout_.listLine) + std::to_string(listLength(list())));
    }

    void addItem(int k, const nlohmann::json& item) {
        int r = (k + layout_.columns - 1) / layout_.columns;
        int c = k - (r - 1) * layout_.columns;
        float x = static_cast<float>(c) * layout_.pitch + kCellOffsetX;
        float y = kCellOffsetY + static_cast<float>(r) * layout_.pitch;
        if (layout_.cellBackdrop) eng.newImage(view(), kBackdrop, kBackdropSize, kBackdropSize, x, y);
        std::string word = itemWord(item);
        bool cry = layout_.cries && itemHasCry(item);
        auto button =
            app.newButton(view(), pictureFile(descriptor_, word), "", layout_.buttonSize, layout_.buttonSize,
                          x, y, [this, k, word, cry](engine::ImageButton&) { openCard(k, word, cry); });
        button->number = k;
        button->name = word;
    }

    void openCard(int k, const std::string& word, bool cry) {
        app.myapp.img_index = k;
        if (cry) eng.audio.playFile(cryFile(word));
        eng.scenes.gotoScene("scr_vocabulary",
                             {engine::Transition::CrossFade, kToCardsMs, toParams(descriptor_)});
    }

    const GridLayout& layout_;
    const CategoryDescriptor& descriptor_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_category_grid(App& app, const char* sceneName) {
    const GridLayout* layout = gridLayoutFor(sceneName ? sceneName : "");
    if (!layout) {
        app.console().line(std::string("no category grid is called ") + (sceneName ? sceneName : "(none)"));
        layout = &kGrids.front();
    }
    return std::make_unique<category_grid>(app, *layout);
}

}  // namespace wordlark
