#pragma once
// Finds a face installed on the system by its family name, through fontconfig.
#include <optional>
#include <string>

namespace engine {

struct SystemFontFile {
    std::string path;
    int index = 0;  // face within a collection file
};

// The installed face whose family is `family` (compared without regard to case); nothing when the
// system has no face of that family (fontconfig's nearest substitute is not taken for it).
std::optional<SystemFontFile> findSystemFont(const std::string& family);

}  // namespace engine
