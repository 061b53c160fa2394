#pragma once
// Chooses the renderer of the desktop window. A graphics card's OpenGL (or another accelerated driver)
// where there is one; SDL's software renderer where the only OpenGL is a CPU rasteriser (a virtual machine,
// a school laptop without a driver, a virtual display), because there the software renderer draws the same
// frames for about half the processor time. SDL_RENDER_DRIVER, when set, decides instead.
#include <SDL.h>

#include <string>

namespace engine {

struct WindowRenderer {
    SDL_Renderer* renderer = nullptr;
    std::string why;  // empty, or a note on why the software renderer was taken
};

WindowRenderer createWindowRenderer(SDL_Window* window);

// True for the names Mesa and others give their CPU rasterisers ("llvmpipe (LLVM 15.0.6, 256 bits)", ...).
bool isCpuRasteriser(const std::string& glRendererName);

}  // namespace engine
