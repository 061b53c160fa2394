// Rotated pictures on SDL's software renderer at high pixel factors: a swaying card picture of a big
// screen is drawn whole, where SDL's own triangle code would leave it out or read outside its texture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/software_triangles.h"
#include "support/harness.h"
#include "support/picture_pixels.h"

namespace {

using engine::ContentArea;
using engine::Vertex;
using wordlark::testing::PicturePixels;
using wordlark::testing::Rgba;
using wordlark::testing::TempDir;

// A card picture: 180 content units a side, its "@4x" file 720 pixels a side.
constexpr float kSide = 180;
constexpr int kTexels = 720;
constexpr float kContent = 200;  // content units a side of the (square) screen

// The four corners of a `kSide` square centred on the screen, turned by `degrees`.
std::vector<Vertex> turnedSquare(float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a),
                h = kSide / 2;
    const float corner[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}},
                uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vertex> v;
    for (int i = 0; i < 4; ++i)
        v.push_back({kContent / 2 + corner[i][0] * c - corner[i][1] * s,
                     kContent / 2 + corner[i][0] * s + corner[i][1] * c, uv[i][0], uv[i][1], 1, 1, 1, 1});
    return v;
}

class SoftwareTriangles : public ::testing::Test {
protected:
    // A software renderer on a surface of `pixelsPerUnit` pixels a content unit, its pictures under
    // `resources` (the temporary folder, which holds an opaque red picture, when empty).
    void open(int pixelsPerUnit, std::string resources = {}) {
        const int px = static_cast<int>(kContent) * pixelsPerUnit;
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, px, px, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr);
        SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, kTexels, kTexels, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(red, nullptr);
        SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 220, 30, 30, 255));
        ASSERT_EQ(IMG_SavePNG(red, (dir_.path() + "/red@4x.png").c_str()), 0);
        SDL_FreeSurface(red);
        if (resources.empty()) resources = dir_.path();
        renderer_ = std::make_unique<engine::SdlRenderer>(
            sdl_, ContentArea::letterbox(kContent, kContent, px, px), resources, console_);
    }
    void TearDown() override {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        sdl_ = nullptr;
        surface_ = nullptr;
    }
    // One frame on a white screen with `picture` turned by `degrees`, shot into the temporary folder.
    PicturePixels shoot(const std::string& picture, float degrees) {
        renderer_->beginFrame({1, 1, 1, 1});
        const engine::Texture* t = renderer_->picture(picture);
        EXPECT_NE(t, nullptr);
        const std::vector<Vertex> v = turnedSquare(degrees);
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(t, v, idx, engine::BlendMode::Normal);
        const std::string path = dir_.path() + "/shot.png";
        EXPECT_TRUE(renderer_->savePng(path));
        return PicturePixels::read(path);
    }

    TempDir dir_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    engine::Console console_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

struct Turn {
    int pixelsPerUnit;
    float degrees;
};

TEST_F(SoftwareTriangles, ATurnedPictureIsDrawnWholeAtEveryPixelFactor) {
    // 4 pixels a unit stayed within SDL's integers; from 5 the picture vanished or crashed the program.
    for (Turn c : {Turn{4, 12}, Turn{5, 12}, Turn{5, -12}, Turn{5, 1}, Turn{6, 45}, Turn{8, 7}}) {
        SCOPED_TRACE(std::to_string(c.pixelsPerUnit) + " px a unit, " + std::to_string(c.degrees) +
                     " degrees");
        TearDown();
        open(c.pixelsPerUnit);
        const PicturePixels shot = shoot("red.png", c.degrees);
        ASSERT_GT(shot.width(), 0);
        const int k = c.pixelsPerUnit, centre = static_cast<int>(kContent) * k / 2;
        // Inside the circle the turned square always covers: red throughout, no crack along a split.
        const int inner = static_cast<int>(kSide / 2 * 0.68f) * k;
        EXPECT_EQ(shot.countUnlike({220, 30, 30, 255}, centre - inner, centre - inner, centre + inner,
                                   centre + inner),
                  0);
        // Outside the square's reach, the screen's white: the picture was turned, not stretched.
        const int edge = static_cast<int>((kContent - kSide * std::sqrt(2.0f)) / 2 * 0.5f) * k;
        EXPECT_EQ(shot.countUnlike({255, 255, 255, 255}, 0, 0, edge + 1, edge + 1), 0);
    }
}

TEST_F(SoftwareTriangles, TheDogCardPictureSwayingOnABigTablet) {
    // The animals' own "@4x" dog at the card viewer's size, 5 pixels a unit, at the sway's widest turn.
    open(5, WORDLARK_SOURCE_DIR "/assets");
    const PicturePixels shot = shoot("images/animals/dog.png", 12);
    ASSERT_GT(shot.width(), 0);
    // The dog's face fills the middle of its square: little of the white screen shows through there.
    int drawn = 0;
    for (int y = 300; y < 700; y += 20)
        for (int x = 300; x < 700; x += 20)
            drawn += shot.at(x, y).distance({255, 255, 255, 255}) > 24 ? 1 : 0;
    EXPECT_GT(drawn, 300);  // of 400 samples inside the picture
}

TEST(SoftwareTriangleSplit, BigTurnedTrianglesAreSplitUnderTheBudgetAndRectanglesStayWhole) {
    auto quad = [](float degrees, float side) {
        const float a = degrees * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a),
                    h = side / 2;
        const float corner[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}},
                    uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<SDL_Vertex> v;
        for (int i = 0; i < 4; ++i)
            v.push_back(
                {{2000 + corner[i][0] * c - corner[i][1] * s, 2000 + corner[i][0] * s + corner[i][1] * c},
                 {255, 255, 255, 255},
                 {uv[i][0], uv[i][1]}});
        return v;
    };
    const std::vector<int> idx{0, 1, 2, 0, 2, 3};
    std::vector<SDL_Vertex> outV;
    std::vector<int> outI;
    // A full-screen background, axis-aligned: SDL copies it as a rectangle, which has no such limit.
    EXPECT_FALSE(engine::splitForSoftware(quad(0, 3000), idx, 2048, outV, outI));
    // Behind a small triangle too, wherever it stands in the batch.
    std::vector<SDL_Vertex> behind = quad(0, 3000);
    behind.push_back({{10, 10}, {255, 255, 255, 255}, {0, 0}});
    behind.push_back({{15, 10}, {255, 255, 255, 255}, {1, 0}});
    behind.push_back({{10, 15}, {255, 255, 255, 255}, {0, 1}});
    EXPECT_FALSE(
        engine::splitForSoftware(behind, std::vector<int>{4, 5, 6, 0, 1, 2, 0, 2, 3}, 2048, outV, outI));
    // The same rectangle in another order of its corners is drawn as two triangles by SDL: split.
    EXPECT_TRUE(
        engine::splitForSoftware(quad(0, 3000), std::vector<int>{0, 1, 3, 1, 2, 3}, 2048, outV, outI));
    // A small turned picture passes as it is.
    EXPECT_FALSE(engine::splitForSoftware(quad(12, 100), idx, 720, outV, outI));
    // A big turned one is split, every piece under the budget, the same area covered.
    ASSERT_TRUE(engine::splitForSoftware(quad(12, 3000), idx, 2048, outV, outI));
    ASSERT_EQ(outI.size() % 3, 0u);
    double area = 0;
    for (size_t k = 0; k < outI.size(); k += 3) {
        const SDL_FPoint a = outV[static_cast<size_t>(outI[k])].position,
                         b = outV[static_cast<size_t>(outI[k + 1])].position,
                         c = outV[static_cast<size_t>(outI[k + 2])].position;
        const double cross = std::fabs(double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
        EXPECT_LE(cross * 2048, engine::kSoftwareTriangleBudget);
        area += cross / 2;
    }
    EXPECT_NEAR(area, 3000.0 * 3000.0, 3000.0 * 3000.0 * 1e-4);
}

}  // namespace
