#include "app/loading.h"

#include <ctime>

#include "app/app.h"
#include "app/player_session.h"
#include "quiz/question_store.h"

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

// The player record must be an array whose first element is an object; for other files an array is
// enough, so [] passes for levels.json but not for playerinfo.json.
bool shapeOk(const std::string& file, const json& j) {
    if (!j.is_array()) return false;
    // empty() is tested first because indexing a const JSON array past its end is undefined.
    if (file == "playerinfo.json") return !j.empty() && j[0].is_object();
    return true;
}

constexpr const char* kQuizDatabase = "voc.sqlite";

std::string asideSuffix() { return ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))); }

// Whether the working copy is byte for byte the shipped file, so that setting it aside saves nothing.
bool sameAsShipped(App& app, const std::string& file) {
    auto& files = app.engine().files;
    auto working = files.read(file, engine::Folder::Documents);
    auto shipped = files.read(file, engine::Folder::Resource);
    // A file that cannot be read counts as different, so it does not stop the repair.
    return working && shipped && *working == *shipped;
}

// Seeds, reads and checks one player file; a damaged copy is set aside once and seeded again.
json readWorkingCopy(App& app, const std::string& file) {
    auto& files = app.engine().files;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!app.util.setup_FILE(file)) break;
        json j = utility::parseJson(app.util.jsonFile(file, engine::Folder::Documents));
        if (shapeOk(file, j)) return j;
        if (sameAsShipped(app, file)) {
            app.console().line("the shipped " + file +
                               " is not usable; there is nothing to repair the working copy with");
            break;
        }
        std::string aside = files.setAside(file, engine::Folder::Documents, asideSuffix());
        app.console().line(file + " in the documents folder is damaged; " +
                           (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                           " and replaced by the shipped copy");
        // A damaged file that cannot be moved would only be read again, so the loop stops here.
        if (aside.empty()) break;
    }
    // Nothing usable: fall back to the shipped seed in memory.
    json seed = utility::parseJson(app.util.jsonFile(file));
    if (shapeOk(file, seed)) return seed;
    app.console().line(file + " could not be loaded; starting with an empty record");
    // The substitute player record holds one object, which keeps the shape that shapeOk demands;
    // other files get an empty array.
    return file == "playerinfo.json" ? json::array({json::object({{"connected", false}})}) : json::array();
}

// Opens the quiz database when it holds the question table with every column the round uses.
bool openQuizDatabase(App& app, std::string& why) {
    auto& db = app.myapp.db;
    if (!db.open(app.engine().files.path(kQuizDatabase, engine::Folder::Documents), &why)) return false;
    if (quiz::QuestionStore(&db).usable(&why)) return true;
    // Closed before returning, so the caller renames a file that this connection no longer holds
    // open.
    db.close();
    return false;
}

void openDatabase(App& app) {
    auto& files = app.engine().files;
    // The step can run repeatedly, so a connection from an earlier run is closed before its file
    // is checked or moved.
    app.myapp.db.close();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!app.util.setup_FILE(kQuizDatabase)) return;
        std::string why;
        if (openQuizDatabase(app, why)) return;
        if (sameAsShipped(app, kQuizDatabase)) {
            app.console().line(std::string("the shipped ") + kQuizDatabase + " is not usable (" + why +
                               "); the quiz has no questions");
            return;
        }
        std::string aside = files.setAside(kQuizDatabase, engine::Folder::Documents, asideSuffix());
        app.console().line(std::string(kQuizDatabase) +
                           " in the documents folder is not a usable database (" + why + "); " +
                           (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                           " and replaced by the shipped copy");
        if (aside.empty()) return;
    }
}

// The child's learning record lives beside the quiz database. Opened again only when the documents
// folder is another one (another child); otherwise what it holds is saved and it stays as it is (open, or
// kept in memory when its file cannot be written).
void openLearningRecord(App& app) {
    auto& record = app.learning();
    const std::string path = app.engine().files.path(learning::kRecordFile, engine::Folder::Documents);
    if (record.path() == path) {
        record.save();
        return;
    }
    record.open(app.engine().files);
}

}  // namespace

void runLoadingPiece(App& app, int piece) {
    switch (piece) {
        case 0:
            app.values.animals_list = readList(app, "animals.json");
            app.myapp.fruit_list = readList(app, "fruit.json");
            app.myapp.food_list = readList(app, "food.json");
            break;
        case 1:
            app.session().adopt(readWorkingCopy(app, "playerinfo.json"));
            break;
        case 2:
            app.myapp.gamelevel = readWorkingCopy(app, "levels.json");
            break;
        case 3:
            app.myapp.ranking_data = readWorkingCopy(app, "ranking_data.json");
            break;
        case 4:
            // The first start's copy of the quiz database in a piece of its own, before it is opened (a
            // missing shipped copy is said once, by the opening).
            if (app.engine().files.exists(kQuizDatabase, engine::Folder::Resource))
                app.util.setup_FILE(kQuizDatabase);
            break;
        case 5:
            openDatabase(app);
            break;
        case 6:
            openLearningRecord(app);
            break;
        default:
            break;
    }
}

void runLoadingStep(App& app) {
    for (int piece = 0; piece < kLoadingPieces; ++piece) runLoadingPiece(app, piece);
}

void removeInterruptedSaves(App& app) {
    int removed = app.engine().files.removeInterruptedWrites(engine::Folder::Documents);
    if (removed > 0)
        app.console().line("removed " + std::to_string(removed) +
                           " temporary files of interrupted saves from the documents folder");
}

}  // namespace wordlark
