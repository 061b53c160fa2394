#pragma once
// The composition root: builds the backends (a real window, or headless with a virtual clock), the engine
// and the app, and runs frames. Both the program and the test harness start the app through it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "engine/engine.h"
#include "engine/ports/system.h"
#include "engine/sdl/camera_capture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {
class RecordingAudio;
class FakeHttp;
class FakeAds;
class FakeCamera;
class RecordingFiles;
class SdlRenderer;
class MixerAudio;
class SdlWindow;
class FramePacer;
}  // namespace engine

namespace wordlark {

class TraceWriter;

struct PlatformOptions {
    bool headless = true;
    engine::SystemInfo system;
    Settings settings;
    bool fakeHttp = false;   // headless only: requests wait for the test to answer them
    bool fakeAds = true;     // the recording advert provider instead of the house adverts
    bool fakeCamera = true;  // a camera that returns the picture it is given
    // Without the fake camera: the desktop camera's helper programs, when not its defaults (tests).
    std::optional<engine::CameraCapture::Options> desktopCamera;
    bool mixerAudio =
        false;  // headless only: the SDL mixer on SDL's audio driver instead of the recording audio
    std::optional<std::uint64_t> seed;
    std::string traceFile;
    bool echoConsole = true;  // console lines to standard output
};

class Platform {
public:
    explicit Platform(PlatformOptions options);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    engine::Engine& engine() { return *engine_; }
    App& app() { return *app_; }
    void start();  // the app's start-up

    // One frame of `dtMs` virtual milliseconds (headless) with touches delivered first.
    void frame(double dtMs, const std::vector<engine::TouchEvent>& touches = {});
    double now() const { return now_; }
    void key(const engine::KeyEvent& e);
    bool screenshot(const std::string& path);
    void draw();

    // Windowed: polls SDL events, runs a real-time frame, draws, and sleeps to the next frame where the
    // display does not pace it. While nobody can see the window it neither steps nor draws, and the music
    // pauses until the window is back. False when the window was closed.
    bool pumpWindow(std::vector<engine::TouchEvent>& extraTouches);
    unsigned long long framesDrawn() const { return framesDrawn_; }
    std::string rendererName() const;

    engine::RecordingAudio* recordingAudio() { return recordingAudio_.get(); }
    engine::MixerAudio* mixerAudio() { return mixerAudio_; }
    engine::FakeHttp* fakeHttp() { return fakeHttp_.get(); }
    engine::FakeAds* fakeAds() { return fakeAds_.get(); }
    engine::FakeCamera* fakeCamera() { return fakeCamera_.get(); }
    engine::FixedSystem& system() { return *system_; }
    engine::Files& files() { return *files_; }
    engine::RecordingFiles* recordingFiles() { return recordingFiles_; }  // headless only
    TraceWriter* trace() { return trace_.get(); }
    const PlatformOptions& options() const { return options_; }

private:
    PlatformOptions options_;
    std::string error_;
    double now_ = 0;
    void fitContentToWindow();
    void reportFrames();
    void windowVisibilityChanged();

    std::unique_ptr<engine::SdlWindow> window_;
    std::unique_ptr<engine::FramePacer> pacer_;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::string rendererNote_;
    SDL_Surface* surface_ = nullptr;
    unsigned long long startTicks_ = 0;
    unsigned long long hiddenSinceTicks_ = 0;
    unsigned long long framesDrawn_ = 0;
    unsigned long long lastReportTicks_ = 0;
    bool windowVisible_ = true;
    bool musicPausedByWindow_ = false;
    std::unique_ptr<engine::Console> relay_;
    std::unique_ptr<engine::FixedSystem> system_;
    std::unique_ptr<engine::Files> files_;
    engine::RecordingFiles* recordingFiles_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::Audio> audio_;
    std::unique_ptr<engine::RecordingAudio> recordingAudio_;
    engine::MixerAudio* mixerAudio_ = nullptr;  // in audio_, when the mixer plays
    std::unique_ptr<engine::Http> http_;
    std::unique_ptr<engine::FakeHttp> fakeHttp_;
    std::unique_ptr<engine::Ads> ads_;
    std::unique_ptr<engine::FakeAds> fakeAds_;
    std::unique_ptr<engine::Camera> camera_;
    std::unique_ptr<engine::FakeCamera> fakeCamera_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<engine::Audio> tracedAudio_;
    std::unique_ptr<engine::Http> tracedHttp_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<App> app_;
    bool mouseDown_ = false;
    float downX_ = 0, downY_ = 0;
    bool textInputOn_ = false;
};

// Where the shipped resource folder is: the setting, else next to the program, else the source tree.
std::string findResourceDir(const std::string& setting, const std::string& argv0);

}  // namespace wordlark
