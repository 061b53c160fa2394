#pragma once
// Which TrueType faces draw a text. The app fills the table and hands it to the renderer, which only
// follows it: the face of each font name the app uses (regular or bold), the Chinese face of each
// interface language, and a chain of further faces tried in order for characters those lack (other
// scripts, a full system face as the last resort).
#include <map>
#include <string>
#include <vector>

namespace engine {

// One face: a file of the resource folder ("fonts/bold.ttf", or an absolute path), or a face installed on
// the system, found by its family name ("Noto Sans CJK SC").
struct FontFace {
    std::string file;
    std::string family;
    int index = 0;             // face within a collection file
    std::string script;        // shaping script, ISO 15924 ("Arab"); empty: none
    bool rightToLeft = false;  // the script is written right to left
    std::string form;          // a Chinese face of the chain: used for texts of this Chinese form only

    static FontFace bundled(std::string file) { return FontFace{.file = std::move(file)}; }
    static FontFace system(std::string family) { return FontFace{.family = std::move(family)}; }
    bool isSystem() const { return file.empty() && !family.empty(); }
    bool empty() const { return file.empty() && family.empty(); }
    bool operator==(const FontFace&) const = default;
};

struct FontTable {
    FontFace regular;
    FontFace bold;
    std::vector<std::string> boldNames;    // font names drawn in the bold face
    std::vector<std::string> boldMarkers;  // a font name containing one of these is drawn bold
    std::map<std::string, FontFace> cjk;   // by the Chinese form of a text style ("zh-Hant", "zh-Hans")
    std::string defaultCjk;                // the form used for any other value
    std::vector<FontFace> fallbacks;       // tried in order after the text's own face and its Chinese face

    // The face of a font name: bold for the bold names and the names with a bold marker, else regular.
    const FontFace& faceFor(const std::string& fontName) const;
    // The Chinese face for a text style's Chinese form; an empty face when the table has none.
    const FontFace& cjkFor(const std::string& form) const;
    // Whether a face of the chain serves a text of the Chinese form `form` (faces without a form serve all).
    bool servesForm(const FontFace& face, const std::string& form) const;
    bool operator==(const FontTable&) const = default;
};

}  // namespace engine
