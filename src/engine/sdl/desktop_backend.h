#pragma once
// The desktop backend: a window of the device's shape with the GPU's renderer (or SDL's software one where
// the only OpenGL is a CPU rasteriser), SDL_mixer, curl, files on disk, the desktop camera. Its frame loop
// runs on the real clock: it turns the window's mouse and keys into the engine's touches and keys, steps
// and draws, and sleeps to the next frame where the display does not pace it. While nobody can see the
// window it neither steps nor draws, and the music pauses until the window is back.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/console.h"
#include "engine/sdl/camera_capture.h"
#include "engine/sdl/sdl_input.h"

namespace engine {

class Engine;
class SdlWindow;
class SdlRenderer;
class FramePacer;

class DesktopBackend : public Backend {
public:
    struct Options {
        SystemInfo system;    // the device whose shape the window takes
        ContentArea content;  // the content units at the device's pixel size; letterboxed in the window
        BackendFolders folders;
        std::string iconFile;  // the window's icon, a PNG
        std::optional<CameraCapture::Options> camera;
    };
    // What the frame loop tells the program about the window.
    struct Listener {
        std::function<void(bool visible)> visibilityChanged;  // after the music paused or resumed
        std::function<void(const ContentArea&)> resized;      // after the engine took the new area
        // Once a second, when set: frames drawn so far, the processor time used (all threads) and the
        // real milliseconds since SDL started.
        std::function<void(unsigned long long frames, double cpuMs, unsigned long long realMs, bool visible)>
            framesReport;
    };
    DesktopBackend(Options options, Console& console);
    ~DesktopBackend() override;

    std::string rendererName() const override;
    std::string rendererNote() const override { return rendererNote_; }

    // One turn of the frame loop: the window's events, then (while the window is seen) one engine step at
    // the real clock with `touches` and the window's own, and one draw. `now` is set to the step's time.
    // False when the window was closed.
    bool pump(Engine& engine, std::vector<TouchEvent>& touches, double& now);
    unsigned long long framesDrawn() const { return framesDrawn_; }
    Listener listener;

private:
    void reportFrames();
    void visibilityChanged(Engine& engine);

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<FramePacer> pacer_;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SdlRenderer* renderer_ = nullptr;
    std::string rendererNote_;
    SdlPointer pointer_;
    unsigned long long startTicks_ = 0;
    unsigned long long hiddenSinceTicks_ = 0;
    unsigned long long framesDrawn_ = 0;
    unsigned long long lastReportTicks_ = 0;
    bool windowVisible_ = true;
    bool musicPausedByWindow_ = false;
    bool textInputOn_ = false;
};

}  // namespace engine
