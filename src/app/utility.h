#pragma once
// The app's file helpers: read a whole file, seed the documents folder on first use, save a record as
// JSON, and empty a display group.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/console.h"
#include "engine/display/group.h"
#include "engine/ports/files.h"

namespace wordlark {

class utility {
public:
    utility(engine::Files& files, engine::Console& console) : files_(files), console_(console) {}

    // The whole content of a file, or nothing when it cannot be read. It does not decode anything.
    std::optional<std::string> jsonFile(const std::string& name,
                                        engine::Folder folder = engine::Folder::Resource) const;
    // Makes sure the documents folder holds a working copy of the shipped seed file `name`; an existing
    // copy is never touched. False when no copy could be made (reported on the console).
    bool setup_FILE(const std::string& name) const;
    // Replaces the file with the JSON encoding of `record`, atomically: on any failure the old file stays
    // whole and a console line says why.
    bool savedata(const std::string& name, engine::Folder folder, const nlohmann::json& record) const;
    // Removes every child of the group, last first; no group, nothing to do.
    static void CleanGroup(engine::Group* group);

    // Parses JSON text; a discarded value when there is none or it is not valid JSON.
    static nlohmann::json parseJson(const std::optional<std::string>& text);

    engine::Files& files() const { return files_; }

private:
    engine::Files& files_;
    engine::Console& console_;
};

}  // namespace wordlark
