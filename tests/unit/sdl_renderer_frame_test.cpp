// The SDL renderer's frame: the content's colour inside, black bars outside, and pictures without a
// transparent pixel drawn without blending only where that cannot show (full opacity).
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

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
        renderer_ = std::make_unique<engine::SdlRenderer>(sdl_, content_, WORDLARK_SOURCE_DIR "/assets", console_);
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
        Vertex v[4] = {{0, 0, 0, 0, 1, 1, 1, a}, {50, 0, 1, 0, 1, 1, 1, a}, {50, 80, 1, 1, 1, 1, 1, a}, {0, 80, 0, 1, 1, 1, 1, a}};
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

}  // namespace
