#pragma once
// Structural check of an uploaded photo: a JPEG file whose markers chain from SOI to EOI.
#include <cstddef>
#include <string_view>

namespace rankd {

inline constexpr std::size_t kMaxJpegSide = 8192;  // pixels, width and height alike

// True when `bytes` is one JPEG image: SOI first; a chain of well-formed marker segments with exactly
// one frame header (1, 3 or 4 components, sides 1 to kMaxJpegSide); at least one scan after it; EOI as
// the very last two bytes. Pixel data is not decoded.
bool isWellFormedJpeg(std::string_view bytes);

}  // namespace rankd
