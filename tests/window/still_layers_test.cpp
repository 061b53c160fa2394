// The OpenGL renderer of a real window on a virtual display (Xvfb, Mesa's CPU rasteriser) copies a frame's
// unchanging first layers from a texture it drew them into once. The frames must be the very pixels it
// draws without that texture: letterbox bars, blended and additive pictures over the still ones, and a
// still layer that moves, or a screen that starts without an opaque background, must not show an old
// texture.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/console.h"
#include "engine/content_area.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/window_renderer.h"
#include "support/picture_pixels.h"

extern char** environ;

// SDL's video on X11 opens a D-Bus connection, whose library keeps a buffer it never lets go.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

namespace fs = std::filesystem;
using engine::BlendMode;
using engine::Vertex;
using wordlark::testing::PicturePixels;

// A window of 240 x 300 pixels for 100 x 160 content units: 1.875 pixels a unit, bars left and right.
constexpr int kWindowW = 240, kWindowH = 300;
constexpr float kContentW = 100, kContentH = 160;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One frame of the scene: what changes from frame to frame is said by `frame`.
struct SceneFrame {
    int frame;
    bool backgroundFirst = true;  // false: the frame starts with a half transparent picture
    float logoY = 20;             // the still picture on the background
};

class StillLayersInWindow : public ::testing::Test {
protected:
    // One virtual display and one window for the suite: SDL's video, once opened, stays till the process
    // ends (Mesa's driver and the D-Bus library keep allocations of their own that they would leave behind
    // once unloaded or let go).
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("wordlark_still_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Xvfb picks a free display number and writes it out.
        const std::string displayFile = (dir_ / "display").string();
        std::vector<std::string> argv{"Xvfb", "-displayfd", "1",         "-screen",
                                      "0",    "640x480x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, displayFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&xvfb_, args[0], &actions, nullptr, args.data(), environ) != 0) xvfb_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (xvfb_ <= 0) return problem("Xvfb cannot be started");
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (slurp(displayFile).find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string number = slurp(displayFile);
        if (number.find('\n') == std::string::npos) return problem("Xvfb did not start");
        setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "opengl", 1);  // kept even where OpenGL is a CPU rasteriser
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return problem(SDL_GetError());
        window_ = SDL_CreateWindow("still layers", 0, 0, kWindowW, kWindowH, SDL_WINDOW_SHOWN);
        if (!window_) return problem(SDL_GetError());
        sdl_ = engine::createWindowRenderer(window_).renderer;
        unsetenv("SDL_RENDER_DRIVER");
        if (!sdl_) return problem(SDL_GetError());
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl_, &info);
        if (std::string(info.name) != "opengl") skip_ = std::string("no OpenGL renderer here: ") + info.name;
    }
    static void TearDownTestSuite() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    static void problem(const std::string& what) { problem_ = what; }

    void SetUp() override {
        ASSERT_TRUE(problem_.empty()) << problem_;
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        renderer_ = std::make_unique<engine::SdlRenderer>(
            sdl_, engine::ContentArea::letterbox(kContentW, kContentH, kWindowW, kWindowH),
            WORDLARK_SOURCE_DIR "/assets", console_);
    }
    void TearDown() override { renderer_.reset(); }

    void quad(const std::string& picture, float x, float y, float w, float h, float a, BlendMode blend) {
        const engine::Texture* t = renderer_->picture(picture);
        ASSERT_NE(t, nullptr) << picture;
        Vertex v[4] = {{x, y, 0, 0, 1, 1, 1, a},
                       {x + w, y, 1, 0, 1, 1, 1, a},
                       {x + w, y + h, 1, 1, 1, 1, 1, a},
                       {x, y + h, 0, 1, 1, 1, 1, a}};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(t, v, idx, blend);
    }

    // Draws the frame and returns its pixels.
    PicturePixels draw(const SceneFrame& f) {
        renderer_->beginFrame({0.2f, 0.4f, 0.6f, 1});
        if (f.backgroundFirst)
            quad("images/bg.png", 0, 0, kContentW, kContentH, 1, BlendMode::Normal);
        else
            quad("images/bg.png", 0, 0, kContentW, kContentH, 0.5f, BlendMode::Normal);
        quad("images/logo_en.png", 10, f.logoY, 80, 26, 1, BlendMode::Normal);
        // What moves each frame: a bubble drawn additively and a button drawn with blending.
        quad("images/bubble.png", 5.0f + 7.3f * static_cast<float>(f.frame), 60, 40, 40, 0.8f,
             BlendMode::Additive);
        quad("button/btn_animal.png", 30, 100.0f + 1.7f * static_cast<float>(f.frame), 40, 40, 1,
             BlendMode::Normal);
        const std::string png = (dir_ / ("frame" + std::to_string(f.frame) + ".png")).string();
        EXPECT_TRUE(renderer_->savePng(png));
        renderer_->endFrame();
        return PicturePixels::read(png);
    }

    // Pixels that differ between two frames.
    static int differing(const PicturePixels& a, const PicturePixels& b) {
        if (a.width() != b.width() || a.height() != b.height()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                auto p = a.at(x, y), q = b.at(x, y);
                n += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        return n;
    }

    static inline fs::path dir_;
    static inline pid_t xvfb_ = -1;
    static inline SDL_Window* window_ = nullptr;
    static inline SDL_Renderer* sdl_ = nullptr;
    static inline std::string problem_, skip_;
    engine::Console console_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

TEST_F(StillLayersInWindow, CopiedLayersGiveTheSamePixelsAsLayersDrawnEachFrame) {
    // The background and the logo stay for a while, then the logo moves, then a frame starts without an
    // opaque background, then it is all still again.
    std::vector<SceneFrame> frames;
    for (int i = 0; i < 14; ++i) {
        SceneFrame f{i};
        if (i >= 5) f.logoY = 30;
        if (i == 9) f.backgroundFirst = false;
        frames.push_back(f);
    }
    std::vector<PicturePixels> cached;
    std::vector<int> copied;
    for (const SceneFrame& f : frames) {
        cached.push_back(draw(f));
        copied.push_back(renderer_->stillLayersCopied());
    }
    renderer_->cacheStillLayers(false);
    for (size_t i = 0; i < frames.size(); ++i) {
        PicturePixels drawn = draw(frames[i]);
        ASSERT_GT(drawn.width(), 0);
        EXPECT_EQ(differing(cached[i], drawn), 0) << "frame " << i;
    }
    // The background and the logo came from the texture once they had been the same for a while, and
    // not while the logo had just moved or the frame started half transparent.
    EXPECT_EQ(copied[3], 2);
    EXPECT_EQ(copied[5], 0);
    EXPECT_EQ(copied[8], 2);
    EXPECT_EQ(copied[9], 0);
    EXPECT_EQ(copied[13], 2);
    // What moves is drawn each frame: the frames differ.
    EXPECT_GT(differing(cached[12], cached[13]), 0);
}

}  // namespace

TEST_F(StillLayersInWindow, PicturesDrawnAsTheirOutlinesGiveTheSamePixels) {
    // The bubble and the button have transparent corners, which their outlines leave out. The
    // rasteriser's texture coordinates come from the triangles' corners, which are other ones for the
    // outline: a pixel whose filtering falls right between two levels may come out one level apart
    // (a few in a hundred thousand), never more.
    renderer_->cacheStillLayers(false);
    std::vector<PicturePixels> outlined;
    for (int i = 0; i < 6; ++i) outlined.push_back(draw({i}));
    renderer_->fitToOutlines(false);
    int apart = 0, pixels = 0;
    for (int i = 0; i < 6; ++i) {
        const PicturePixels whole = draw({i});
        const PicturePixels& fitted = outlined[static_cast<size_t>(i)];
        ASSERT_EQ(whole.width(), fitted.width());
        ASSERT_EQ(whole.height(), fitted.height());
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const int d = whole.at(x, y).distance(fitted.at(x, y));
                ASSERT_LE(d, 1) << "frame " << i << " at " << x << "," << y;
                apart += d;
                ++pixels;
            }
    }
    EXPECT_LE(apart * 10000, pixels) << apart << " of " << pixels << " pixels one level apart";
}
