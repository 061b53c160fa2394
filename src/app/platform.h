#pragma once
// The composition root: picks a backend by name (the desktop's window, or headless with a virtual clock),
// makes the engine on its ports and the app on the engine, and runs frames. Both the program and the test
// harness start the app through it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_name.h"
#include "app/settings.h"
#include "engine/engine.h"
#include "engine/ports/system.h"
#include "engine/sdl/camera_capture.h"

namespace engine {
class Backend;
class DesktopBackend;
class HeadlessBackend;
class RecordingAudio;
class FakeHttp;
class FakeAds;
class FakeCamera;
class RecordingFiles;
class MixerAudio;
}  // namespace engine

namespace wordlark {

class TraceWriter;

struct PlatformOptions {
    std::string backend = "headless";  // "headless" or "desktop"
    engine::SystemInfo system = wordlarkSystemInfo();
    Settings settings;
    bool fakeHttp = false;   // headless only: requests wait for the test to answer them
    bool fakeAds = true;     // headless only: the recording advert provider instead of the house adverts
    bool fakeCamera = true;  // headless only: a camera that returns the picture it is given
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

    // Windowed: one turn of the window's frame loop (see DesktopBackend::pump). False when the window was
    // closed.
    bool pumpWindow(std::vector<engine::TouchEvent>& extraTouches);

    // The headless backend's stand-ins; nullptr where the real port was chosen or the window shows the app.
    engine::RecordingAudio* recordingAudio();
    engine::MixerAudio* mixerAudio();
    engine::FakeHttp* fakeHttp();
    engine::FakeAds* fakeAds();
    engine::FakeCamera* fakeCamera();
    engine::RecordingFiles* recordingFiles();
    engine::FixedSystem& system();
    engine::Files& files() { return engine_->files; }
    TraceWriter* trace() { return trace_.get(); }
    const PlatformOptions& options() const { return options_; }

private:
    void traceStart();
    void watchWindow(engine::DesktopBackend& desktop);

    PlatformOptions options_;
    std::string error_;
    double now_ = 0;
    engine::Console console_;
    std::unique_ptr<engine::Backend> backend_;
    engine::HeadlessBackend* headless_ = nullptr;
    engine::DesktopBackend* desktop_ = nullptr;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<engine::Audio> tracedAudio_;
    std::unique_ptr<engine::Http> tracedHttp_;
    std::unique_ptr<engine::Ads> houseAds_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<App> app_;
};

// Where the shipped resource folder is: the setting, else next to the program, else the source tree.
std::string findResourceDir(const std::string& setting, const std::string& argv0);

}  // namespace wordlark
