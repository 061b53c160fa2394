#pragma once
// English country names by ISO 3166-1 alpha-2 code, read from the iso-codes data file.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rankd {

inline constexpr std::string_view kIsoCountryFile = "/usr/share/iso-codes/json/iso_3166-1.json";

class CountryNames {
public:
    CountryNames() = default;
    // Reads the file's "3166-1" list (keys "alpha_2" and "name"). Throws std::runtime_error when the
    // file cannot be read or has another form.
    static CountryNames load(const std::filesystem::path& file);
    static CountryNames fromJson(std::string_view json);

    // The name for `code`, or nullptr for a code the data does not know.
    const std::string* find(std::string_view code) const;
    std::size_t size() const { return names_.size(); }

private:
    std::unordered_map<std::string, std::string> names_;
};

}  // namespace rankd
