#include "engine/sdl/window_renderer.h"

#include <SDL_opengl.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace engine {

bool isCpuRasteriser(const std::string& name) {
    static constexpr std::array<const char*, 4> kRasterisers{"llvmpipe", "softpipe", "Software Rasterizer",
                                                             "SWR"};
    for (const char* r : kRasterisers)
        if (name.find(r) != std::string::npos) return true;
    return false;
}

namespace {
// Mesa's CPU rasteriser spreads each frame over one thread per core. For a 2D scene at 60 frames a second
// the hand-overs between those threads cost more processor time than they save (about a quarter of the GL
// renderer's time on the main menu), and one rasteriser thread keeps the pace. The setting is read when
// the renderer's OpenGL context is made, so it is in the environment for that moment only; a value the
// user set stays as it is.
constexpr const char* kRasteriserThreads = "LP_NUM_THREADS";
constexpr const char* kOneRasteriserThread = "1";

class RasteriserThreadsWhileCreating {
public:
    RasteriserThreadsWhileCreating() : ours_(std::getenv(kRasteriserThreads) == nullptr) {
        if (ours_) setenv(kRasteriserThreads, kOneRasteriserThread, 0);
    }
    ~RasteriserThreadsWhileCreating() {
        if (ours_) unsetenv(kRasteriserThreads);
    }
    RasteriserThreadsWhileCreating(const RasteriserThreadsWhileCreating&) = delete;
    RasteriserThreadsWhileCreating& operator=(const RasteriserThreadsWhileCreating&) = delete;

private:
    bool ours_;
};

// The OpenGL renderer's name, asked of the context SDL's GL renderer made current.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    using GetString = const GLubyte* (*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}
}  // namespace

WindowRenderer createWindowRenderer(SDL_Window* window) {
    WindowRenderer out;
    const char* forced = std::getenv("SDL_RENDER_DRIVER");
    // SDL turns off batching where a driver is named (SDL_RENDER_DRIVER), for programs that mix their own
    // OpenGL calls with its; ours are all SDL's, so draws are batched with any driver (fewer hand-overs to
    // OpenGL: a millisecond of the menu's frame on a CPU rasteriser). SDL_RENDER_BATCHING still decides.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    {
        RasteriserThreadsWhileCreating threads;
        // The 2D renderer tests no depth and no stencil. Without those buffers Mesa's CPU rasteriser takes
        // its fast paths for plain copies (the still layers of still_layers.h).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        out.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (out.renderer && !(forced && *forced)) {
        std::string gl = glRendererName(out.renderer);
        if (isCpuRasteriser(gl)) {
            SDL_DestroyRenderer(out.renderer);
            out.renderer = nullptr;
            out.why = "OpenGL is a CPU rasteriser here (" + gl + "): drawing with the software renderer";
        }
    }
    if (!out.renderer) out.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return out;
}

}  // namespace engine
