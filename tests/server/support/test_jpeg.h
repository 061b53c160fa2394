#pragma once
// Small JPEG files built byte by byte.
#include <cstdint>
#include <string>

namespace rankd::test {

// A complete baseline JPEG of one 8x8 block of mid-grey that any decoder reads. `width` and `height`
// only change the frame header, for tests of the header checks.
std::string greyJpeg(std::uint16_t width = 8, std::uint16_t height = 8);

}  // namespace rankd::test
