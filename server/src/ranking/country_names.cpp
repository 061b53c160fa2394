/*
 * Builds a lookup table from country code to English name out of JSON text. load reads the whole
 * file and hands it to fromJson, which throws when the outer form is wrong but skips single
 * entries it cannot use. After that the table is only read, through find.
 */
#include "ranking/country_names.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace rankd {

CountryNames CountryNames::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return fromJson(text.str());
}

CountryNames CountryNames::fromJson(std::string_view json) {
    // The last argument turns parse exceptions off, so malformed JSON comes back as a discarded
    // value and ends in the same error as a wrong structure.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("3166-1") ||
        !document["3166-1"].is_array()) {
        throw std::runtime_error("country data is not an iso-codes 3166-1 list");
    }
    CountryNames names;
    for (const auto& entry : document["3166-1"]) {
        if (!entry.is_object()) continue;
        const auto code = entry.find("alpha_2");
        // The common name where the data has one ("Taiwan", "Bolivia"), else the official short name.
        auto name = entry.find("common_name");
        if (name == entry.end() || !name->is_string()) name = entry.find("name");
        if (code == entry.end() || name == entry.end() || !code->is_string() || !name->is_string()) continue;
        // emplace keeps the first name when a code occurs twice.
        names.names_.emplace(code->get<std::string>(), name->get<std::string>());
    }
    return names;
}

const std::string* CountryNames::find(std::string_view code) const {
    const auto entry = names_.find(std::string(code));
    // The pointer leads into the map, so it must not outlive this CountryNames.
    return entry == names_.end() ? nullptr : &entry->second;
}

}  // namespace rankd
