#pragma once
// The logical screen: content units scaled uniformly to fit the pixels (letterbox), centred, and the
// picture variant that the pixel factor asks for.
#include <algorithm>
#include <string>

namespace engine {

struct ContentArea {
    float width = 320, height = 512;  // content units
    int pixelWidth = 640, pixelHeight = 1024;
    float scale = 2;                 // pixels per content unit
    float offsetX = 0, offsetY = 0;  // pixels of the bars left and top
    std::string suffix = "@2x";      // "", "@2x" or "@4x"

    static ContentArea letterbox(float w, float h, int pw, int ph) {
        ContentArea c;
        c.width = w;
        c.height = h;
        c.pixelWidth = pw;
        c.pixelHeight = ph;
        c.scale = std::min(pw / w, ph / h);
        c.offsetX = (pw - w * c.scale) / 2;
        c.offsetY = (ph - h * c.scale) / 2;
        c.suffix = c.scale >= 3 ? "@4x" : c.scale >= 1.5f ? "@2x" : "";
        return c;
    }
    // Pixel position to content units.
    float toContentX(float px) const { return (px - offsetX) / scale; }
    float toContentY(float py) const { return (py - offsetY) / scale; }
};

}  // namespace engine
