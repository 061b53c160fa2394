/*
 * Looks up an installed face by family name through fontconfig. The request becomes a pattern,
 * fontconfig completes it and picks its nearest face, and that face is accepted only if it really
 * carries the requested family. The loaded configuration is shared by all searches of one object.
 */
#include "engine/sdl/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>

namespace engine {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

SystemFonts::~SystemFonts() {
    if (config_) FcConfigDestroy(config_);
}

std::optional<SystemFontFile> SystemFonts::find(const std::string& family) {
    if (family.empty()) return std::nullopt;
    // A failed load leaves the pointer null, so the next search tries again.
    if (!config_) config_ = FcInitLoadConfigAndFonts();
    if (!config_) return std::nullopt;
    Pattern wanted(FcPatternCreate());
    if (!wanted) return std::nullopt;
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config_, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config_, wanted.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    // The match is the nearest face fontconfig has; it counts only when one of its families is the one asked
    // for.
    bool same = false;
    FcChar8* name = nullptr;
    // A face may list several family names, so the index runs until fontconfig reports no more.
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) same = true;
    FcChar8* file = nullptr;
    if (!same || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    SystemFontFile found;
    // The string belongs to the matched pattern, so it is copied before that pattern is destroyed
    // on return.
    found.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    return found;
}

}  // namespace engine
