#pragma once
// The shared state record of the run, and the application-wide values. One of each, owned by the App.
#include <nlohmann/json.hpp>
#include <string>

#include "app/database.h"
#include "engine/ports/ads.h"

namespace wordlark {

struct Sounds {
    int Music = 0;
    int good = 0;
    int bad = 0;
};

struct MyApp {
    engine::Ads* adProvider = nullptr;
    Sounds sounds;
    std::string theme;
    std::string fontBold;
    int inputFontSize = 18;
    int tHeight = 30;
    std::string appID;
    std::string interstitialUnitID;
    std::string loc_lang;
    int img_index = 1;
    nlohmann::json fruit_list = nlohmann::json::array();
    nlohmann::json food_list = nlohmann::json::array();
    nlohmann::json playerinfo = nlohmann::json::object();  // written by the player session only (adopt)
    nlohmann::json gamelevel = nlohmann::json::object();
    nlohmann::json ranking_data = nlohmann::json::object();
    Database db;
};

// Application-wide values. `_W` and `_H` are spelt `W_` and `H_`: C++ reserves names that begin with an
// underscore and a capital letter.
struct AppValues {
    float W_ = 320;
    float H_ = 512;
    std::string lang = "en";
    nlohmann::json animals_list = nlohmann::json::array();
    std::string bannerUnitID;
};

}  // namespace wordlark
