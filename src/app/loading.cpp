#include "app/loading.h"

#include <ctime>

#include "app/app.h"

namespace wordlark {

namespace {

using nlohmann::json;

json readList(App& app, const std::string& file) {
    auto text = app.util.jsonFile(file);
    if (!text) {
        app.console().line("vocabulary list " + file + " is missing; the list is empty");
        return json::array();
    }
    json j = utility::parseJson(text);
    if (!j.is_array()) {
        app.console().line("vocabulary list " + file + " is not a JSON array; the list is empty");
        return json::array();
    }
    return j;
}

bool shapeOk(const std::string& file, const json& j) {
    if (!j.is_array()) return false;
    if (file == "playerinfo.json") return !j.empty() && j[0].is_object();
    return true;
}

std::string asideSuffix() { return ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))); }

// Seeds, reads and checks one player file; a damaged copy is set aside and seeded again once.
json readWorkingCopy(App& app, const std::string& file) {
    auto& files = app.engine().files;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!app.util.setup_FILE(file)) break;
        json j = utility::parseJson(app.util.jsonFile(file, engine::Folder::Documents));
        if (shapeOk(file, j)) return j;
        std::string aside = files.setAside(file, engine::Folder::Documents, asideSuffix());
        app.console().line(file + " in the documents folder is damaged; " +
                           (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                           " and replaced by the shipped copy");
        if (aside.empty()) break;
    }
    // Nothing usable: fall back to the shipped seed in memory.
    json seed = utility::parseJson(app.util.jsonFile(file));
    if (shapeOk(file, seed)) return seed;
    app.console().line(file + " could not be loaded; starting with an empty record");
    return file == "playerinfo.json" ? json::array({json::object({{"connected", false}})}) : json::array();
}

void openDatabase(App& app) {
    auto& my = app.myapp;
    auto& files = app.engine().files;
    my.db.close();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!app.util.setup_FILE("voc.sqlite")) return;
        std::string err;
        if (my.db.open(files.path("voc.sqlite", engine::Folder::Documents), &err) && my.db.hasTable("photo_query")) return;
        my.db.close();
        std::string aside = files.setAside("voc.sqlite", engine::Folder::Documents, asideSuffix());
        app.console().line("voc.sqlite in the documents folder is not a usable database; " +
                           (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                           " and replaced by the shipped copy");
        if (aside.empty()) return;
    }
}

}  // namespace

void runLoadingStep(App& app) {
    app.values.animals_list = readList(app, "animals.json");
    app.myapp.fruit_list = readList(app, "fruit.json");
    app.myapp.food_list = readList(app, "food.json");
    app.myapp.playerinfo = readWorkingCopy(app, "playerinfo.json");
    app.myapp.gamelevel = readWorkingCopy(app, "levels.json");
    app.myapp.ranking_data = readWorkingCopy(app, "ranking_data.json");
    openDatabase(app);
}

}  // namespace wordlark
