#pragma once
// The desktop window: opened at the largest size of the device's shape that fits the desktop, resizable
// and maximisable, F11 for full screen, with the app's icon. It tells whether anybody can see it (shown,
// not minimised, not covered by other windows), so the frame loop can stop drawing in the background.
#include <SDL.h>

#include <string>

namespace engine {

class SdlWindow {
public:
    struct Options {
        std::string title;
        int aspectWidth = 640, aspectHeight = 1024;  // the device's shape in portrait
        std::string iconFile;                        // a PNG; no icon when empty or unreadable
    };
    explicit SdlWindow(const Options& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    SDL_Window* native() const { return window_; }

    // Feeds one SDL event; true when it was a window event (visibility, size, full screen key).
    bool handle(const SDL_Event& event);
    bool visible() const { return shown_ && !minimised_ && !covered_; }
    void toggleFullscreen();
    bool fullscreen() const;

    // Asks the display server to tell when other windows cover this one. Call it once the renderer exists:
    // SDL may make the window anew for an OpenGL renderer, and the new one would not ask.
    void watchCovering();

    // Largest w x h of the shape aw:ah inside the usable desktop, leaving room for the title bar.
    static SDL_Point fitToDesktop(int aw, int ah, SDL_Rect usable);

private:
    SDL_Window* window_ = nullptr;
    std::string error_;
    bool shown_ = true, minimised_ = false, covered_ = false;
    int windowedW_ = 0, windowedH_ = 0;  // the size to go back to after full screen
};

}  // namespace engine
