/*
 * Gathers what the device holds about the current child into one JSON document, hands it to the
 * user, or wipes the child. childExport walks the child's folder through addFiles and adds the
 * settings and progress held by the running app; exportChild writes the result to disk before
 * offering it. deleteChildHere leaves the removal to Family and reloads the app afterwards. All of
 * it acts on the family's current child, so that choice has to be made before a call.
 */
#include "app/child_data.h"

#include <chrono>

#include "app/app.h"
#include "learning/progress.h"
#include "net/encoding.h"
#include "net/player_key.h"

namespace wordlark {

namespace {

using nlohmann::json;

bool endsWith(const std::string& s, const std::string& end) {
    // The size test comes first because the subtraction is unsigned and would wrap for a string
    // shorter than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

json progressOf(const learning::ProgressReader& record, std::int64_t now) {
    json words = json::array();
    for (const auto& w : record.words())
        words.push_back({{"category", w.id.category},
                         {"word", w.id.word},
                         {"learned", w.learned},
                         {"learned_at", w.learnedAt},
                         {"box", w.box},
                         {"due_at", w.dueAt},
                         {"right", w.right},
                         {"wrong", w.wrong},
                         {"timeouts", w.timeouts},
                         {"hints", w.hints},
                         {"wrong_keys", w.wrongKeys},
                         {"cards_seen", w.cardsSeen},
                         {"first_seen", w.firstSeen},
                         {"last_seen", w.lastSeen}});
    json days = json::array();
    for (const auto& d : record.lastDays(30, now))
        days.push_back(
            {{"day", d.day}, {"words_learned", d.wordsLearned}, {"minutes_played", d.minutesPlayed}});
    return {{"words", words}, {"last_30_days", days}};
}

// Every file of a folder and of the folders in it, under its name relative to the child's folder.
void addFiles(engine::Files& files, const std::string& dir, const std::string& prefix, json& out) {
    for (const auto& e : files.list(dir, engine::Folder::Documents)) {
        const std::string name = prefix + e.name;
        if (e.folder) {
            addFiles(files, dir + "/" + e.name, name + "/", out);
            continue;
        }
        if (name == kPlayerKeyFile) continue;
        auto bytes = files.read(dir + "/" + e.name, engine::Folder::Documents);
        if (!bytes) continue;
        // Parsed JSON goes in as a value. A .json file that does not parse gives a discarded value
        // and other files get null, so both end up as Base64 with their byte count; a .json file
        // holding just null goes the same way.
        json decoded = endsWith(name, ".json") ? json::parse(*bytes, nullptr, false) : json();
        if (!decoded.is_discarded() && !decoded.is_null())
            out[name] = {{"json", decoded}};
        else
            out[name] = {{"base64", base64Encode(*bytes)}, {"bytes", bytes->size()}};
    }
}

}  // namespace

json childExport(App& app) {
    auto& files = app.engine().files;
    const Family& family = app.family();
    const Child& child = family.currentChild();
    json doc{{"wordlark_export", 1},
             {"exported_at_ms", wallClockMs()},
             {"child", {{"folder", child.folder}, {"avatar", child.avatar}}},
             {"settings", app.childSettings().toJson()}};
    json fileList = json::object();
    addFiles(files, family.folderPath(family.current()), "", fileList);
    doc["files"] = fileList;
    // Without a learning record the document has no "progress" key at all, rather than an empty
    // one.
    if (const learning::ProgressReader* record = app.progress())
        doc["progress"] = progressOf(*record, wallClockMs());
    return doc;
}

bool exportChild(App& app) {
    auto& files = app.engine().files;
    const Family& family = app.family();
    const std::string name = exportFileName(family.currentChild().folder);
    // The file goes beside the children's folders, not inside one, so that a kept export is not
    // swept into the child's next export. Its name depends only on the folder, which lets
    // Family::remove find it later.
    const std::string path = family.root() + "/" + name;
    std::string why;
    if (!files.writeAtomic(path, engine::Folder::Documents, childExport(app).dump(1), &why)) {
        app.console().line("cannot export the child's data: " + why);
        return false;
    }
    switch (files.offerToUser(path, name)) {
        case engine::Offered::KeptInPlace:
            app.console().line("the child's data is exported to " + path);
            return true;
        case engine::Offered::Downloaded:
            app.console().line("the child's data is offered as the download " + name);
            files.remove(path, engine::Folder::Documents);
            return true;
        case engine::Offered::Failed:
            break;
    }
    app.console().line("the child's data could not be handed over");
    // Only KeptInPlace leaves the file on disk; after a download or a failed offer this copy is
    // removed.
    files.remove(path, engine::Folder::Documents);
    return false;
}

bool deleteChildHere(App& app) {
    // Copied as a string, since the removal erases the Child that currentChild() refers to and the
    // message still needs the name.
    const std::string folder = app.family().currentChild().folder;
    // The quiz database is open in the child's folder: closed before the folder goes.
    app.myapp.db.close();
    if (!app.family().remove(app.family().current())) {
        // The database is closed by now, so the app is reloaded even though the child stays.
        app.reloadChild();
        return false;
    }
    app.console().line("every file of " + folder + " is deleted from this device");
    app.reloadChild();
    return true;
}

}  // namespace wordlark
