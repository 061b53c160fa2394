#pragma once
// The logical screen: content units scaled uniformly to fit the pixels (letterbox), centred, and the
// picture variant that the pixel factor asks for. Where the output reaches under a notch, rounded corners
// or a home indicator, the content is fitted and centred inside the safe part; the bars take the rest.
#include <algorithm>
#include <string>

namespace engine {

// Pixels at each edge of the output that the content keeps clear of.
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

struct ContentArea {
    float width = 320, height = 512;  // content units
    int pixelWidth = 640, pixelHeight = 1024;
    float scale = 2;                 // pixels per content unit
    float offsetX = 0, offsetY = 0;  // pixels of the bars left and top
    std::string suffix = "@2x";      // "", "@2x" or "@4x"
    SafeInsets safe;

    static ContentArea letterbox(float w, float h, int pw, int ph, SafeInsets safe = {}) {
        ContentArea c;
        c.width = w;
        c.height = h;
        c.pixelWidth = pw;
        c.pixelHeight = ph;
        // Insets that leave no room are ignored: a content area is never empty.
        const float sw = pw - safe.left - safe.right, sh = ph - safe.top - safe.bottom;
        if (sw < 1 || sh < 1 || safe.left < 0 || safe.top < 0 || safe.right < 0 || safe.bottom < 0) safe = {};
        c.safe = safe;
        const float fw = pw - safe.left - safe.right, fh = ph - safe.top - safe.bottom;
        c.scale = std::min(fw / w, fh / h);
        c.offsetX = safe.left + (fw - w * c.scale) / 2;
        c.offsetY = safe.top + (fh - h * c.scale) / 2;
        c.suffix = c.scale >= 3 ? "@4x" : c.scale >= 1.5f ? "@2x" : "";
        return c;
    }
    // Pixel position to content units.
    float toContentX(float px) const { return (px - offsetX) / scale; }
    float toContentY(float py) const { return (py - offsetY) / scale; }
};

}  // namespace engine
