#pragma once
// Finds faces installed on the system by their family names, through fontconfig. The configuration is
// loaded on the first search and released with the object.
#include <optional>
#include <string>

struct _FcConfig;

namespace engine {

struct SystemFontFile {
    std::string path;
    int index = 0;  // face within a collection file
};

class SystemFonts {
public:
    SystemFonts() = default;
    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    // The installed face whose family is `family` (compared without regard to case); nothing when the
    // system has no face of that family (fontconfig's nearest substitute is not taken for it).
    std::optional<SystemFontFile> find(const std::string& family);

private:
    _FcConfig* config_ = nullptr;
};

}  // namespace engine
