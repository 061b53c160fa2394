/*
 * Picks a face from the table's settings: bold or regular by font name, and a cjk face by form.
 * `servesForm` follows the same fallback to the default form as `cjkFor`, so the two must change
 * together.
 */
#include "engine/text/font_table.h"

#include <algorithm>

namespace engine {

const FontFace& FontTable::faceFor(const std::string& fontName) const {
    const bool named = std::find(boldNames.begin(), boldNames.end(), fontName) != boldNames.end();
    const bool marked = std::any_of(boldMarkers.begin(), boldMarkers.end(), [&](const std::string& marker) {
        // An empty marker would be found in every name and make all fonts bold.
        return !marker.empty() && fontName.find(marker) != std::string::npos;
    });
    return named || marked ? bold : regular;
}

const FontFace& FontTable::cjkFor(const std::string& form) const {
    // Static, so the returned reference stays valid when neither form has an entry.
    static const FontFace none;
    if (auto it = cjk.find(form); it != cjk.end()) return it->second;
    if (auto it = cjk.find(defaultCjk); it != cjk.end()) return it->second;
    return none;
}

bool FontTable::servesForm(const FontFace& face, const std::string& form) const {
    if (face.form.empty()) return true;
    return face.form == (cjk.count(form) ? form : defaultCjk);
}

}  // namespace engine
