/*
 * Maps a file name to a content type by a linear search of a small fixed table, comparing the
 * lower-cased text after the last dot of the last path segment. The views returned point at
 * constants, so they stay valid after the call.
 */
#include "http/content_types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace rankd {
namespace {

// The size must match the number of rows: a larger one would leave empty rows at the end, and an
// empty extension, as in "file.", would then match one. Extensions are written in lower case, as
// the search expects.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"map", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"mp3", "audio/mpeg"},
    {"aac", "audio/aac"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
}};

}  // namespace

std::string_view contentTypeFor(std::string_view fileName) {
    // The directory part goes first, so that a dot in it is not taken for an extension:
    // "v1.2/readme" has none.
    const std::size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return kUnknownFileType;
    std::string extension(base.substr(dot + 1));
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be, hence the unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = std::find_if(kTypes.begin(), kTypes.end(),
                                    [&](const auto& entry) { return entry.first == extension; });
    return found == kTypes.end() ? kUnknownFileType : found->second;
}

}  // namespace rankd
