#pragma once
// Whole files for tests: read as bytes (empty when missing), written as given, read as JSON (a discarded
// value when the file is missing or not JSON).
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace wordlark::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace wordlark::testing
