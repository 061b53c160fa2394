#include "engine/sdl/sdl_window.h"

#include <SDL_image.h>
#include <SDL_syswm.h>

#include <algorithm>

namespace engine {

namespace {
// Room the desktop keeps for the window's frame and title bar.
constexpr int kFrameMarginX = 40;
constexpr int kFrameMarginY = 60;
// When the desktop cannot be asked.
constexpr SDL_Rect kDefaultDesktop{0, 0, 1280, 1024};
constexpr int kMinimumHeight = 256;
}  // namespace

SDL_Point SdlWindow::fitToDesktop(int aw, int ah, SDL_Rect usable) {
    if (aw <= 0 || ah <= 0) aw = 640, ah = 1024;
    double room = std::min((usable.w - kFrameMarginX) / static_cast<double>(aw),
                           (usable.h - kFrameMarginY) / static_cast<double>(ah));
    int h = std::max(kMinimumHeight, static_cast<int>(ah * room));
    int w = std::max(1, static_cast<int>(h * static_cast<double>(aw) / ah + 0.5));
    return {w, h};
}

SdlWindow::SdlWindow(const Options& options) {
    // A software renderer writes the window's pixels straight to the display server; SDL would otherwise
    // hand them through an OpenGL texture, which costs as much again where OpenGL is itself a CPU rasteriser.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable = kDefaultDesktop;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = kDefaultDesktop;
    SDL_Point size = fitToDesktop(options.aspectWidth, options.aspectHeight, usable);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    SDL_SetWindowMinimumSize(window_, size.x / 4, size.y / 4);
    if (!options.iconFile.empty()) {
        if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
}

SdlWindow::~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

// SDL tells about hiding and minimising but not about other windows covering ours; the X server does,
// once the window asks for visibility changes.
void SdlWindow::watchCovering() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
    XSelectInput(info.info.x11.display, info.info.x11.window,
                 attributes.your_event_mask | VisibilityChangeMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool SdlWindow::handle(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == SDL_GetWindowID(window_)) {
        switch (ev.window.event) {
            case SDL_WINDOWEVENT_HIDDEN:
                shown_ = false;
                break;
            case SDL_WINDOWEVENT_SHOWN:
                shown_ = true;
                covered_ = false;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised_ = false;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                covered_ = false;
                break;
            default:
                break;
        }
        return true;
    }
    if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && ev.key.repeat == 0) {
        toggleFullscreen();
        return true;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (ev.type == SDL_SYSWMEVENT && ev.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = ev.syswm.msg->msg.x11.event;
        if (x.type == VisibilityNotify) covered_ = x.xvisibility.state == VisibilityFullyObscured;
        return true;
    }
#endif
    return false;
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::toggleFullscreen() {
    if (!fullscreen()) {
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window_, 0);
    // Not every desktop (none without a window manager) gives the window its old size back by itself.
    if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
}

}  // namespace engine
