#include "app/platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/content_size.h"
#include "app/house_ads.h"
#include "app/trace.h"
#include "engine/headless/fakes.h"
#include "engine/headless/headless_backend.h"
#include "engine/sdl/desktop_backend.h"

namespace wordlark {

namespace {
// The window's icon, from the resource folder.
constexpr const char* kWindowIcon = "images/face_happy.png";

// Folders given relative to where the program started are made whole: a picture saved into one (the
// player's photo) is drawn by its path, and a relative path would be looked for among the resources.
std::string absolute(const std::string& dir) {
    std::error_code ec;
    auto whole = std::filesystem::absolute(dir, ec);
    return ec ? dir : whole.lexically_normal().string();
}
}  // namespace

std::string findResourceDir(const std::string& setting, const std::string& argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!setting.empty()) return setting;
    std::vector<fs::path> candidates;
    if (!argv0.empty()) {
        fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
        candidates.push_back(exe.parent_path() / "assets");
        candidates.push_back(exe.parent_path().parent_path() / "assets");
    }
#ifdef WORDLARK_SOURCE_DIR
    candidates.push_back(fs::path(WORDLARK_SOURCE_DIR) / "assets");
#endif
    candidates.push_back(fs::current_path(ec) / "assets");
    for (const auto& c : candidates)
        if (fs::is_regular_file(c / "animals.json", ec)) return c.string();
    return candidates.empty() ? "assets" : candidates.back().string();
}

Platform::Platform(PlatformOptions options)
    : options_(std::move(options)), console_([echo = options_.echoConsole](std::string_view line) {
          if (!echo) return;
          std::fwrite(line.data(), 1, line.size(), stdout);
          std::fputc('\n', stdout);
          std::fflush(stdout);
      }) {
    const auto& info = options_.system;
    const auto& st = options_.settings;
    // The logical screen comes from the device, whatever window shows it.
    ContentSize cs = contentSizeFor(info.model, info.pixelWidth, info.pixelHeight);
    engine::ContentArea content = engine::ContentArea::letterbox(
        static_cast<float>(cs.width), static_cast<float>(cs.height), info.pixelWidth, info.pixelHeight);
    engine::BackendFolders folders{
        st.resourceDir.empty() ? findResourceDir("", "") : st.resourceDir,
        absolute(st.documentsDir.empty() ? Settings::defaultDocumentsDir() : st.documentsDir),
        absolute(st.temporaryDir.empty() ? Settings::defaultTemporaryDir() : st.temporaryDir)};
    if (options_.backend == "headless") {
        auto headless = std::make_unique<engine::HeadlessBackend>(
            engine::HeadlessBackend::Options{info, content, folders, [this] { return now_; },
                                             options_.fakeHttp, options_.fakeAds, options_.fakeCamera,
                                             options_.desktopCamera, options_.mixerAudio},
            console_);
        headless_ = headless.get();
        backend_ = std::move(headless);
        // A scripted run can hand the headless camera a picture to "take".
        const char* picture = std::getenv("WORDLARK_CAMERA_PICTURE");
        if (headless_->fakeCamera() && picture && *picture) headless_->fakeCamera()->nextPicture = picture;
    } else if (options_.backend == "desktop") {
        auto desktop = std::make_unique<engine::DesktopBackend>(
            engine::DesktopBackend::Options{info, content, folders, folders.resources + "/" + kWindowIcon,
                                            options_.desktopCamera},
            console_);
        desktop_ = desktop.get();
        backend_ = std::move(desktop);
    } else {
        error_ = "no backend named " + options_.backend;
        return;
    }
    if (!backend_->ok()) {
        error_ = backend_->error();
        return;
    }
    engine::PortOwners& ports = backend_->ports();
    engine::Audio* audio = ports.audio.get();
    engine::Http* http = ports.http.get();
    if (!options_.traceFile.empty()) {
        trace_ = std::make_unique<TraceWriter>(options_.traceFile, [this] { return now_; });
        tracedAudio_ = std::make_unique<TracingAudio>(*audio, *trace_);
        tracedHttp_ = std::make_unique<TracingHttp>(*http, *trace_);
        audio = tracedAudio_.get();
        http = tracedHttp_.get();
    }
    http->setTimeoutMs(st.networkTimeoutMs);
    engine::Ads* ads = ports.ads.get();
    HouseAds* houseAds = nullptr;
    if (!ads) {
        auto house = std::make_unique<HouseAds>();
        houseAds = house.get();
        ads = house.get();
        houseAds_ = std::move(house);
    }
    engine_ = std::make_unique<engine::Engine>(
        engine::Ports{*ports.renderer, *audio, *http, *ports.camera, *ads, *ports.system, *ports.files},
        backend_->content(), console_);
    if (houseAds) houseAds->attach(*engine_);
    if (trace_) traceStart();
    app_ = std::make_unique<App>(*engine_, options_.settings);
    app_->fixedSeed = options_.seed;
    if (trace_) {
        app_->onAdEvent = [this](const engine::AdEvent& e) {
            trace_->write({{"type", "ad"}, {"phase", e.phase}, {"kind", e.kind}});
        };
    }
    if (desktop_) watchWindow(*desktop_);
}

Platform::~Platform() {
    app_.reset();
    engine_.reset();
    houseAds_.reset();
    tracedAudio_.reset();
    tracedHttp_.reset();
    backend_.reset();
}

void Platform::traceStart() {
    const engine::ContentArea& content = engine_->content;
    const auto& info = options_.system;
    trace_->write({{"type", "start"},
                   {"width", content.width},
                   {"height", content.height},
                   {"scale", content.scale},
                   {"suffix", content.suffix},
                   {"pixel_width", info.pixelWidth},
                   {"pixel_height", info.pixelHeight},
                   {"output_width", content.pixelWidth},
                   {"output_height", content.pixelHeight},
                   {"renderer", backend_->rendererName()},
                   {"renderer_note", backend_->rendererNote()}});
    engine_->scenes.setEventListener([this](const std::string& scene, const std::string& ev) {
        trace_->write({{"type", "scene"}, {"scene", scene}, {"event", ev}});
    });
}

void Platform::watchWindow(engine::DesktopBackend& desktop) {
    desktop.listener.visibilityChanged = [this, &desktop](bool visible) {
        // A hidden app may be ended without a word: what the child did is written now.
        if (!visible) app_->learning().save();
        if (trace_)
            trace_->write({{"type", "window"},
                           {"event", visible ? "shown" : "hidden"},
                           {"frames", desktop.framesDrawn()}});
    };
    if (!trace_) return;
    desktop.listener.resized = [this, &desktop](const engine::ContentArea& area) {
        trace_->write({{"type", "window"},
                       {"event", "resized"},
                       {"output_width", area.pixelWidth},
                       {"output_height", area.pixelHeight},
                       {"scale", area.scale},
                       {"suffix", area.suffix},
                       {"frames", desktop.framesDrawn()}});
    };
    // Once a second, for the window benchmarks.
    desktop.listener.framesReport = [this](unsigned long long frames, double cpuMs, unsigned long long realMs,
                                           bool visible) {
        trace_->write({{"type", "frames"},
                       {"drawn", frames},
                       {"cpu_ms", cpuMs},
                       {"real_ms", realMs},
                       {"visible", visible}});
    };
}

void Platform::start() { app_->startup(); }

void Platform::frame(double dtMs, const std::vector<engine::TouchEvent>& touches) {
    now_ += dtMs;
    engine_->step(now_, touches);
}

void Platform::key(const engine::KeyEvent& e) { engine_->input.dispatchKey(e); }

void Platform::draw() { engine_->draw(); }

bool Platform::screenshot(const std::string& path) {
    engine_->draw();
    return engine_->renderer.savePng(path);
}

bool Platform::pumpWindow(std::vector<engine::TouchEvent>& touches) {
    return desktop_ ? desktop_->pump(*engine_, touches, now_) : false;
}

engine::RecordingAudio* Platform::recordingAudio() {
    return headless_ ? headless_->recordingAudio() : nullptr;
}
engine::MixerAudio* Platform::mixerAudio() { return headless_ ? headless_->mixerAudio() : nullptr; }
engine::FakeHttp* Platform::fakeHttp() { return headless_ ? headless_->fakeHttp() : nullptr; }
engine::FakeAds* Platform::fakeAds() { return headless_ ? headless_->fakeAds() : nullptr; }
engine::FakeCamera* Platform::fakeCamera() { return headless_ ? headless_->fakeCamera() : nullptr; }
engine::RecordingFiles* Platform::recordingFiles() { return headless_ ? &headless_->files() : nullptr; }
engine::FixedSystem& Platform::system() { return *backend_->ports().system; }

}  // namespace wordlark
