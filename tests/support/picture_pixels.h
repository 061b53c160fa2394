#pragma once
// A PNG read back as RGBA pixels, so a picture test can say what it shows, not only that a file appeared.
#include <cstdint>
#include <string>
#include <vector>

namespace wordlark::testing {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    // The largest difference of one colour channel.
    int distance(const Rgba& o) const;
    int brightness() const { return r + g + b; }
};

class PicturePixels {
public:
    // Empty (width 0) when the file cannot be read as a picture.
    static PicturePixels read(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba at(int x, int y) const;
    // Pixels inside the box [x0, x1) x [y0, y1) (clipped to the picture) further than `tolerance` from
    // `colour` in some channel.
    int countUnlike(const Rgba& colour, int x0, int y0, int x1, int y1, int tolerance = 24) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace wordlark::testing
