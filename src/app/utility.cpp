/*
 * Wraps the file port with whole-file reads and writes, turning failures into a return value, with
 * a console line for failed seeding or saving. jsonFile stays silent on failure, and its optional
 * result can go straight into parseJson.
 */
#include "app/utility.h"

namespace wordlark {

std::optional<std::string> utility::jsonFile(const std::string& name, engine::Folder folder) const {
    return files_.read(name, folder);
}

bool utility::setup_FILE(const std::string& name) const {
    // Checked before the seed is read, so data saved since the first copy is not overwritten.
    if (files_.exists(name, engine::Folder::Documents)) return true;
    auto seed = files_.read(name, engine::Folder::Resource);
    if (!seed) {
        console_.line("seed file " + name + " is missing from the resource folder");
        return false;
    }
    std::string err;
    if (!files_.writeAtomic(name, engine::Folder::Documents, *seed, &err)) {
        console_.line("cannot copy " + name + " to the documents folder: " + err);
        return false;
    }
    return true;
}

bool utility::savedata(const std::string& name, engine::Folder folder, const nlohmann::json& record) const {
    std::string err;
    std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!files_.writeAtomic(name, folder, text, &err)) {
        console_.line("cannot save " + name + ": " + err + " (the previous file is kept)");
        return false;
    }
    return true;
}

void utility::CleanGroup(engine::Group* group) {
    if (!group) return;
    while (group->numChildren() > 0) group->clear();
}

nlohmann::json utility::parseJson(const std::optional<std::string>& text) {
    // Missing text and malformed text give the same discarded value, so one is_discarded() test
    // covers both.
    if (!text) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(*text, nullptr, false);
}

}  // namespace wordlark
