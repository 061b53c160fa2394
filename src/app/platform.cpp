#include "app/platform.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/content_size.h"
#include "app/house_ads.h"
#include "app/trace.h"
#include "engine/headless/fakes.h"
#include "engine/headless/recording_audio.h"
#include "engine/headless/recording_files.h"
#include "engine/sdl/camera_capture.h"
#include "engine/sdl/curl_http.h"
#include "engine/sdl/desktop_system.h"
#include "engine/sdl/disk_files.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_renderer.h"

namespace wordlark {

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

Platform::Platform(PlatformOptions options) : options_(std::move(options)) {
    auto& info = options_.system;
    const auto& st = options_.settings;
    if (options_.headless) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error_ = std::string("no display: ") + SDL_GetError();
            return;
        }
        // The window: the device's pixel size, shrunk to fit the desktop.
        SDL_Rect usable{0, 0, 1280, 1000};
        SDL_GetDisplayUsableBounds(0, &usable);
        int w = info.pixelWidth, h = info.pixelHeight;
        double fit = std::min(1.0, std::min((usable.w - 40) / static_cast<double>(w), (usable.h - 60) / static_cast<double>(h)));
        w = std::max(160, static_cast<int>(w * fit));
        h = std::max(256, static_cast<int>(h * fit));
        window_ = SDL_CreateWindow("Wordlark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error_ = std::string("cannot open a window: ") + SDL_GetError();
            return;
        }
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_) {
            error_ = std::string("cannot create a renderer: ") + SDL_GetError();
            return;
        }
        int ow = w, oh = h;
        SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
        info.pixelWidth = ow;
        info.pixelHeight = oh;
        startTicks_ = SDL_GetTicks64();
    }
    ContentSize cs = contentSizeFor(info.model, info.pixelWidth, info.pixelHeight);
    engine::ContentArea content = engine::ContentArea::letterbox(static_cast<float>(cs.width), static_cast<float>(cs.height),
                                                                  info.pixelWidth, info.pixelHeight);
    if (options_.headless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, info.pixelWidth, info.pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface_) {
            error_ = std::string("cannot create the offscreen surface: ") + SDL_GetError();
            return;
        }
        sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sdlRenderer_) {
            error_ = std::string("cannot create the software renderer: ") + SDL_GetError();
            return;
        }
    }
    std::string resources = st.resourceDir.empty() ? findResourceDir("", "") : st.resourceDir;
    std::string documents = st.documentsDir.empty() ? Settings::defaultDocumentsDir() : st.documentsDir;
    std::string temporary = st.temporaryDir.empty() ? Settings::defaultTemporaryDir() : st.temporaryDir;
    system_ = std::make_unique<engine::DesktopSystem>(info);
    if (options_.headless) {
        auto recording = std::make_unique<engine::RecordingFiles>(resources, documents, temporary);
        recordingFiles_ = recording.get();
        files_ = std::move(recording);
    } else {
        files_ = std::make_unique<engine::DiskFiles>(resources, documents, temporary);
    }

    auto clock = [this] { return now_; };
    if (options_.headless) {
        recordingAudio_ = std::make_unique<engine::RecordingAudio>(clock, resources);
    }
    if (options_.fakeHttp) fakeHttp_ = std::make_unique<engine::FakeHttp>();
    else http_ = std::make_unique<engine::CurlHttp>();
    if (options_.fakeAds) fakeAds_ = std::make_unique<engine::FakeAds>();
    if (options_.fakeCamera) {
        fakeCamera_ = std::make_unique<engine::FakeCamera>();
        // A scripted run can hand the headless camera a picture to "take".
        if (const char* picture = std::getenv("WORDLARK_CAMERA_PICTURE"); picture && *picture) fakeCamera_->nextPicture = picture;
    }

    engine::Audio* audio = recordingAudio_.get();
    engine::Http* http = fakeHttp_ ? static_cast<engine::Http*>(fakeHttp_.get()) : http_.get();
    if (!options_.traceFile.empty()) {
        trace_ = std::make_unique<TraceWriter>(options_.traceFile, clock);
    }

    // The renderer and the mixer report into a relay console that forwards to the engine's console, which
    // exists only once they do.
    relay_ = std::make_unique<engine::Console>();
    renderer_ = std::make_unique<engine::SdlRenderer>(sdlRenderer_, content, resources, *relay_);
    renderer_->present = !options_.headless;
    if (!options_.headless) {
        auto mixer = std::make_unique<engine::MixerAudio>(resources, *relay_);
        audio_ = std::move(mixer);
        audio = audio_.get();
    }
    if (trace_) {
        tracedAudio_ = std::make_unique<TracingAudio>(*audio, *trace_);
        tracedHttp_ = std::make_unique<TracingHttp>(*http, *trace_);
        audio = tracedAudio_.get();
        http = tracedHttp_.get();
    }
    http->setTimeoutMs(st.networkTimeoutMs);
    engine::Ads* ads = fakeAds_.get();
    HouseAds* houseAds = nullptr;
    if (!ads) {
        auto house = std::make_unique<HouseAds>();
        houseAds = house.get();
        ads_ = std::move(house);
        ads = ads_.get();
    }
    engine::Camera* camera = fakeCamera_.get();
    if (!camera) {
        // The desktop camera: a webcam frame, else a picture file the user picks.
        engine::CameraCapture::Options cameraOptions = options_.desktopCamera.value_or(engine::CameraCapture::Options{});
        if (cameraOptions.temporaryDir.empty()) cameraOptions.temporaryDir = temporary;
        camera_ = std::make_unique<engine::CameraCapture>(*relay_, std::move(cameraOptions));
        camera = camera_.get();
    }
    engine_ = std::make_unique<engine::Engine>(engine::Ports{*renderer_, *audio, *http, *camera, *ads, *system_, *files_}, content);
    if (houseAds) houseAds->attach(*engine_);
    bool echo = options_.echoConsole;
    engine_->console.setSink([echo](std::string_view line) {
        if (echo) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
    });
    relay_->setSink([this](std::string_view line) { engine_->console.line(line); });
    for (const auto& l : relay_->lines()) engine_->console.line(l);
    if (trace_) {
        trace_->write({{"type", "start"}, {"width", content.width}, {"height", content.height}, {"scale", content.scale},
                       {"suffix", content.suffix}, {"pixel_width", info.pixelWidth}, {"pixel_height", info.pixelHeight}});
        engine_->scenes.setEventListener([this](const std::string& scene, const std::string& ev) {
            trace_->write({{"type", "scene"}, {"scene", scene}, {"event", ev}});
        });
    }
    app_ = std::make_unique<App>(*engine_, options_.settings);
    app_->fixedSeed = options_.seed;
    if (trace_) {
        app_->onAdEvent = [this](const engine::AdEvent& e) {
            trace_->write({{"type", "ad"}, {"phase", e.phase}, {"kind", e.kind}});
        };
    }
}

Platform::~Platform() {
    app_.reset();
    engine_.reset();
    renderer_.reset();
    audio_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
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
    return renderer_->savePng(path);
}

bool Platform::pumpWindow(std::vector<engine::TouchEvent>& touches) {
    SDL_Event ev;
    const auto& c = engine_->content;
    auto toTouch = [&](engine::TouchPhase phase, int px, int py) {
        float sx = 1, sy = 1;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(c.pixelWidth) / ww;
            sy = static_cast<float>(c.pixelHeight) / wh;
        }
        engine::TouchEvent t;
        t.phase = phase;
        t.x = c.toContentX(px * sx);
        t.y = c.toContentY(py * sy);
        if (phase == engine::TouchPhase::Began) {
            downX_ = t.x;
            downY_ = t.y;
        }
        t.xStart = downX_;
        t.yStart = downY_;
        touches.push_back(t);
    };
    bool running = true;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: running = false; break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    toTouch(engine::TouchPhase::Began, ev.button.x, ev.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) toTouch(engine::TouchPhase::Moved, ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    toTouch(engine::TouchPhase::Ended, ev.button.x, ev.button.y);
                }
                break;
            case SDL_KEYDOWN: {
                engine::KeyEvent k;
                k.kind = engine::KeyEvent::Kind::Down;
                SDL_Keycode code = ev.key.keysym.sym;
                if (code >= SDLK_a && code <= SDLK_z) k.key = std::string(1, static_cast<char>('a' + (code - SDLK_a)));
                else if (code == SDLK_RETURN || code == SDLK_KP_ENTER) k.key = "Return";
                else if (code == SDLK_BACKSPACE) k.key = "Backspace";
                else if (code == SDLK_LEFT) k.key = "Left";
                else if (code == SDLK_RIGHT) k.key = "Right";
                else if (code == SDLK_HOME) k.key = "Home";
                else if (code == SDLK_END) k.key = "End";
                else if (code == SDLK_DELETE) k.key = "Delete";
                else if (code == SDLK_ESCAPE) k.key = "Escape";
                if ((ev.key.keysym.mod & KMOD_CTRL) && code == SDLK_a) k.key = "SelectAll";
                if (!k.key.empty()) key(k);
                break;
            }
            case SDL_TEXTINPUT: key({engine::KeyEvent::Kind::Text, "", ev.text.text}); break;
            case SDL_TEXTEDITING: key({engine::KeyEvent::Kind::Composition, "", ev.edit.text}); break;
            default: break;
        }
    }
    if (engine_->input.wantsText != textInputOn_) {
        textInputOn_ = engine_->input.wantsText;
        if (textInputOn_) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    now_ = static_cast<double>(SDL_GetTicks64() - startTicks_);
    engine_->step(now_, touches);
    touches.clear();
    engine_->draw();
    return running;
}

}  // namespace wordlark
