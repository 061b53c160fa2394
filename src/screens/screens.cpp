/*
 * Fills the engine's scene registry with a factory for each screen, keyed by scene name, so that a
 * screen object is made when its factory runs and not here. The factories hold the app by
 * reference, so the app must outlive them.
 */
#include "screens/screens.h"

#include "app/app.h"

namespace wordlark {

void registerScreens(App& app) {
    auto& scenes = app.engine().scenes;
    scenes.registerScene("scene_play", [&app](engine::Engine&) { return make_scene_play(app); });
    // Three scene names share one factory function. The lambda copies the pointer, not the text,
    // which works because string literals last as long as the program.
    for (const char* grid : {"scr_animals_list", "scr_fruit_list", "scr_food_list"})
        scenes.registerScene(grid, [&app, grid](engine::Engine&) { return make_category_grid(app, grid); });
    scenes.registerScene("scr_vocabulary", [&app](engine::Engine&) { return make_scr_vocabulary(app); });
    scenes.registerScene("scr_voc_olympic", [&app](engine::Engine&) { return make_scr_voc_olympic(app); });
    scenes.registerScene("scr_match_photo", [&app](engine::Engine&) { return make_scr_match_photo(app); });
    scenes.registerScene("scr_playerinfo", [&app](engine::Engine&) { return make_scr_playerinfo(app); });
    scenes.registerScene("scr_sticker_book", [&app](engine::Engine&) { return make_scr_sticker_book(app); });
    scenes.registerScene("scr_parent", [&app](engine::Engine&) { return make_scr_parent(app); });
    scenes.registerScene("scr_children", [&app](engine::Engine&) { return make_scr_children(app); });
}

}  // namespace wordlark
