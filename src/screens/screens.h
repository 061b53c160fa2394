#pragma once
// Every screen of the app, registered with the scene manager under its scene name.
#include <memory>

#include "engine/scene/scene.h"

namespace wordlark {

class App;

void registerScreens(App& app);
// Registers the bitmap fonts with the text library (during start-up).
void registerBitmapFonts(App& app);

std::unique_ptr<engine::Scene> make_scene_play(App& app);
std::unique_ptr<engine::Scene> make_category_grid(App& app, const char* sceneName);
std::unique_ptr<engine::Scene> make_scr_vocabulary(App& app);
std::unique_ptr<engine::Scene> make_scr_voc_olympic(App& app);
std::unique_ptr<engine::Scene> make_scr_match_photo(App& app);
std::unique_ptr<engine::Scene> make_scr_playerinfo(App& app);
std::unique_ptr<engine::Scene> make_scr_sticker_book(App& app);
std::unique_ptr<engine::Scene> make_scr_parent(App& app);
std::unique_ptr<engine::Scene> make_scr_children(App& app);

}  // namespace wordlark
