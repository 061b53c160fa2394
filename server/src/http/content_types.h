#pragma once
// The Content-Type of a file served from the web folder, chosen by its extension.
#include <string_view>

namespace rankd {

inline constexpr std::string_view kUnknownFileType = "application/octet-stream";

// `fileName` is a name or a path; case-insensitive on the extension. Unknown extensions get
// kUnknownFileType, which browsers do not run or show inline (the service also sends nosniff).
std::string_view contentTypeFor(std::string_view fileName);

}  // namespace rankd
