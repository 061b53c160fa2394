/*
 * Decodes UTF-8 one code point at a time and stops at the first malformed sequence or refused
 * character. The lead byte sets the length and the smallest value allowed, the continuation bytes
 * fill in the rest, and the finished code point is checked last. Empty text passes.
 */
#include "protocol/utf8_text.h"

#include <cstdint>

namespace rankd {
namespace {

bool isRefusedCodePoint(std::uint32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return true;       // C0 controls and DEL
    if (cp >= 0x80 && cp <= 0x9F) return true;      // C1 controls
    if (cp == 0x2028 || cp == 0x2029) return true;  // line and paragraph separators
    if (cp >= 0x202A && cp <= 0x202E) return true;  // bidirectional embeddings, overrides
    if (cp >= 0x2066 && cp <= 0x2069) return true;  // bidirectional isolates
    return false;
}

}  // namespace

bool isDisplayableUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        std::size_t length = 0;
        // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80
        // decodes to 0, which is below 0x80.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            // A continuation byte in lead position, or a lead of 0xF8 and above.
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (isRefusedCodePoint(cp)) return false;
        i += length;
    }
    return true;
}

}  // namespace rankd
