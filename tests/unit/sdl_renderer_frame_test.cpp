// The SDL renderer's frame: the content's colour inside, black bars outside, and pictures without a
// transparent pixel drawn without blending only where that cannot show (full opacity).
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>

#include "engine/sdl/sdl_renderer.h"

namespace {

using engine::ContentArea;
using engine::Vertex;

struct Rgb {
    int r, g, b;
};

class RendererFrame : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr);
        // 50 x 80 content units in 100 x 100 pixels: 1.25 pixels a unit, bars left and right.
        content_ = ContentArea::letterbox(50, 80, 100, 100);
        renderer_ =
            std::make_unique<engine::SdlRenderer>(sdl_, content_, WORDLARK_SOURCE_DIR "/assets", console_);
    }
    void TearDown() override {
        renderer_.reset();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    Rgb pixel(int x, int y) {
        SDL_RenderFlush(sdl_);
        const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // The picture over the whole content area at opacity `a`.
    void drawWhole(const std::string& picture, float a) {
        const engine::Texture* t = renderer_->picture(picture);
        ASSERT_NE(t, nullptr);
        Vertex v[4] = {{0, 0, 0, 0, 1, 1, 1, a},
                       {50, 0, 1, 0, 1, 1, 1, a},
                       {50, 80, 1, 1, 1, 1, 1, a},
                       {0, 80, 0, 1, 1, 1, 1, a}};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(t, v, idx, engine::BlendMode::Normal);
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    ContentArea content_;
    engine::Console console_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

TEST_F(RendererFrame, ClearsTheContentInItsColourAndTheBarsBlack) {
    renderer_->beginFrame({1, 1, 1, 1});
    renderer_->endFrame();
    for (int x : {0, 17, 82, 99}) {
        Rgb bar = pixel(x, 50);
        EXPECT_EQ(bar.r + bar.g + bar.b, 0) << x;
    }
    for (int x : {20, 50, 80}) {
        Rgb inside = pixel(x, 50);
        EXPECT_EQ(inside.r + inside.g + inside.b, 3 * 255) << x;
    }
}

TEST_F(RendererFrame, AnOpaquePictureStillFadesAndATransparentOneStillShowsWhatIsBelow) {
    renderer_->beginFrame({0, 0, 0, 1});
    drawWhole("images/bg_star.jpg", 1);
    Rgb full = pixel(50, 50);
    ASSERT_GT(full.r + full.g + full.b, 150) << "the picture is too dark to tell a blend";
    renderer_->beginFrame({0, 0, 0, 1});
    drawWhole("images/bg_star.jpg", 0.5f);
    Rgb half = pixel(50, 50);
    // Half way between the picture and the black below it.
    EXPECT_NEAR(half.r, full.r / 2, 3);
    EXPECT_NEAR(half.g, full.g / 2, 3);
    EXPECT_NEAR(half.b, full.b / 2, 3);

    // A bubble is transparent in its corners: the white shows through there.
    renderer_->beginFrame({1, 1, 1, 1});
    drawWhole("images/bubble.png", 1);
    Rgb corner = pixel(20, 1);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
}

// The frame is cleared at its first draw: a frame that draws only part of the content area, or nothing at
// all, shows the clear colour around it and never the last frame's pixels.
TEST_F(RendererFrame, WhatTheFirstDrawLeavesShowsTheClearColourNotTheLastFrame) {
    renderer_->beginFrame({1, 1, 1, 1});
    drawWhole("images/bg_star.jpg", 1);
    renderer_->endFrame();
    renderer_->beginFrame({0, 0, 0, 1});
    const engine::Texture* t = renderer_->picture("images/bg_star.jpg");
    ASSERT_NE(t, nullptr);
    Vertex left[4] = {{0, 0, 0, 0, 1, 1, 1, 1},
                      {25, 0, 1, 0, 1, 1, 1, 1},
                      {25, 80, 1, 1, 1, 1, 1, 1},
                      {0, 80, 0, 1, 1, 1, 1, 1}};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer_->drawTriangles(t, left, idx, engine::BlendMode::Normal);
    renderer_->endFrame();
    Rgb right = pixel(70, 50);
    EXPECT_EQ(right.r + right.g + right.b, 0);

    renderer_->beginFrame({1, 1, 1, 1});
    renderer_->endFrame();
    renderer_->beginFrame({0, 0, 0, 1});
    renderer_->endFrame();
    Rgb empty = pixel(50, 50);
    EXPECT_EQ(empty.r + empty.g + empty.b, 0);
}

// Where the first draw of a frame is an opaque picture holding every pixel centre of the content area, the
// content needs no clear; anything less than the whole area, or not a plain rectangle, does.
TEST(CoversRectangle, OnlyARectangleHoldingEveryPixelCentreOfTheArea) {
    const SDL_Rect area{0, 0, 603, 964};
    const int halves[6] = {0, 1, 2, 0, 2, 3};
    const int overlapping[6] = {0, 1, 2,
                                0, 1, 3};  // both hold the top edge: the bottom-left corner is left out
    auto quad = [](float x0, float y0, float x1, float y1) {
        std::array<SDL_Vertex, 4> v{};
        v[0].position = {x0, y0}, v[1].position = {x1, y0}, v[2].position = {x1, y1},
        v[3].position = {x0, y1};
        return v;
    };
    struct Case {
        const char* what;
        std::array<SDL_Vertex, 4> v;
        const int* indices;
        bool covers;
    };
    auto tilted = quad(-10, -10, 620, 980);
    tilted[1].position.x += 3;
    const Case cases[] = {
        {"the content area exactly", quad(0, 0, 603, 964), halves, true},
        {"a picture larger than the area", quad(-37.7f, -54.6f, 640.6f, 1018.2f), halves, true},
        {"a quarter pixel short of the edge: the last centres still inside", quad(0.25f, 0, 602.75f, 964),
         halves, true},
        {"the last column's centre outside", quad(0, 0, 602.4f, 964), halves, false},
        {"the first row's centre outside", quad(0, 0.6f, 603, 964), halves, false},
        {"half the area", quad(0, 0, 301, 964), halves, false},
        {"not a rectangle", tilted, halves, false},
        {"two triangles that overlap and leave a corner", quad(0, 0, 603, 964), overlapping, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::coversRectangle(c.v, std::span<const int>(c.indices, 6), area), c.covers) << c.what;
    const auto whole = quad(0, 0, 603, 964);
    EXPECT_FALSE(engine::coversRectangle(std::span<const SDL_Vertex>(whole.data(), 3),
                                         std::span<const int>(halves, 3), area))
        << "one triangle";
    const int outOfRange[6] = {0, 1, 2, 0, 2, 4};
    EXPECT_FALSE(engine::coversRectangle(whole, outOfRange, area)) << "an index past the vertices";
}

}  // namespace
