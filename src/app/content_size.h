#pragma once
// The device-dependent logical screen size, chosen once at start-up.
#include <string>

namespace wordlark {

struct ContentSize {
    int width, height;
};

// First matching row wins: iPad 360x480; iPhone/iPod taller than 960 pixels 320x568; other iP* 320x480;
// height/width above 1.72 320x570; anything else 320x512.
ContentSize contentSizeFor(const std::string& model, int pixelWidth, int pixelHeight);

}  // namespace wordlark
