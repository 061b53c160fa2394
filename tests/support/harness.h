#pragma once
// Boots the whole app headless in a fresh documents folder, drives it with touches at content coordinates
// through the real hit testing, advances the virtual clock frame by frame, and reads back the display tree,
// console lines, sounds and HTTP requests.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"
#include "engine/headless/fakes.h"
#include "engine/headless/recording_audio.h"
#include "engine/headless/recording_files.h"

namespace wordlark::testing {

struct HarnessOptions {
    std::string lang = "en-US";
    std::string model = "Desktop";
    int pixelWidth = 640, pixelHeight = 1024;
    std::string platform = "desktop";
    std::optional<int> apiLevel;
    std::uint64_t seed = 1;
    bool fakeHttp = true;
    std::string rankingUrl = "http://127.0.0.1:9/";
    std::string documentsDir;  // empty: a fresh temporary folder
    std::string resourceDir;   // empty: the repository's assets/
    bool start = true;         // run the start-up at once
    bool echoConsole = false;
    bool audioMixSupported = false;
    bool speakQuizWords = true;
    // The grown-up's answer recorded beforehand (Settings::consent): tests that reach the ranking service
    // start with the board and the photo agreed; "" starts as a new device does, with nothing agreed.
    std::string consent = "board";
    bool consentPhoto = true;
    // The desktop camera with these helper programs instead of the fake one.
    std::optional<engine::CameraCapture::Options> desktopCamera;
    bool mixerAudio = false;  // the real mixer on SDL's audio driver (audio() is then unavailable)
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Platform& platform() { return *platform_; }
    App& app() { return platform_->app(); }
    engine::Engine& eng() { return platform_->engine(); }
    void start() {
        platform_->start();
        frames(1);
    }

    static constexpr double kFrameMs = 1000.0 / 60.0;
    // Runs frames until exactly `ms` more virtual milliseconds have passed.
    void advance(double ms);
    void frames(int n);
    double now() const { return platform_->now(); }

    void press(float x, float y);
    void move(float x, float y);
    void release(float x, float y);
    void cancel(float x, float y);
    // Press, one frame, release, one frame.
    void tap(float x, float y);
    // Press at the start, moves over `ms` in frames, release at the end.
    void drag(float x1, float y1, float x2, float y2, double ms = 200);
    void key(const std::string& name);
    void text(const std::string& utf8);
    // The platform's Back (a browser's Back, Android's back key), then one frame.
    void back();
    // Whether the screen shown now takes Back (else the platform would leave the app).
    bool backTaken() { return eng().system.backTaken(); }

    // Display tree queries (whole stage). Visible: the object and all its groups are shown.
    std::vector<engine::DisplayObject*> findPictures(const std::string& picture, bool visibleOnly = true);
    engine::DisplayObject* findPicture(const std::string& picture, bool visibleOnly = true);
    std::vector<engine::Text*> findTexts(const std::string& text, bool visibleOnly = true);
    engine::Text* findText(const std::string& text, bool visibleOnly = true);
    std::vector<engine::Text*> allTexts(bool visibleOnly = true);
    bool shows(const std::string& picture) { return findPicture(picture) != nullptr; }
    // Centre of an object in content units.
    engine::Vec2 centre(const engine::DisplayObject& o) const;
    // Taps the centre of the first visible object showing `picture`; false when there is none.
    bool tapPicture(const std::string& picture);

    const std::vector<std::string>& console() { return eng().console.lines(); }
    bool consoleHas(const std::string& line) { return eng().console.contains(line); }
    size_t consoleCount(const std::string& line);
    bool consoleHasPrefix(const std::string& prefix);
    void clearConsole() { eng().console.clear(); }

    engine::RecordingAudio& audio() { return *platform_->recordingAudio(); }
    engine::MixerAudio* mixer() { return platform_->mixerAudio(); }
    std::vector<std::string> sounds(size_t from = 0) { return audio().playedFiles(from); }
    size_t soundMark() { return audio().events().size(); }
    engine::FakeHttp& http() { return *platform_->fakeHttp(); }
    engine::FakeAds& ads() { return *platform_->fakeAds(); }
    engine::FakeCamera& camera() { return *platform_->fakeCamera(); }
    engine::RecordingFiles& files() { return *platform_->recordingFiles(); }

    std::string scene() { return eng().scenes.currentName(); }
    // Waits (advancing time) until the current scene is `name` and no transition runs.
    bool waitForScene(const std::string& name, double maxMs = 2000);
    bool shot(const std::string& path) { return platform_->screenshot(path); }
    // The app's documents folder: the current child's folder once the app has started (the children's
    // folders live in familyRoot()); before that, the folder the app is started with.
    std::string documents() const;
    const std::string& familyRoot() const { return documents_; }
    const std::string& temporary() const { return temporary_; }
    std::string resources() const;
    static std::string sourceDir();

private:
    void touch(engine::TouchPhase phase, float x, float y);
    HarnessOptions options_;
    std::string root_, documents_, temporary_;
    bool ownsRoot_ = false;
    float downX_ = 0, downY_ = 0;
    std::unique_ptr<Platform> platform_;
};

// A fresh temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace wordlark::testing
