/*
 * Wires the SDL, network, file, advert and camera backends to one engine, builds the app on it,
 * and drives the frames. The constructor works bottom up: drawing target, files, audio and http,
 * optional trace wrappers, engine, app. On a display or renderer failure it stops early with
 * error_ set and no engine or app, so ok() must be checked before any other call. Headless runs
 * advance the clock now_ through frame(), while a window's pumpWindow() derives it from SDL ticks,
 * gathers input, steps, draws and sleeps. Visibility changes shift the tick base, so hidden time
 * does not count.
 */
#include "app/platform.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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
#include "engine/sdl/sdl_window.h"
#include "engine/sdl/window_renderer.h"
#include "engine/time/frame_pacer.h"

namespace wordlark {

namespace {
// The window's icon, from the resource folder.
constexpr const char* kWindowIcon = "images/face_happy.png";
// How long a hidden window waits for an event before looking again.
constexpr int kHiddenWaitMs = 250;
// Shortest gap between two "frames" entries in the trace.
constexpr unsigned long long kFrameReportMs = 1000;
}  // namespace

// A setting is returned as given, without a look at the disk. Otherwise the first candidate
// holding animals.json wins, so an unrelated folder called assets is passed over.
std::string findResourceDir(const std::string& setting, const std::string& argv0) {
    namespace fs = std::filesystem;
    // The filesystem calls below take this error code, so a path that cannot be resolved is
    // reported here instead of thrown.
    std::error_code ec;
    if (!setting.empty()) return setting;
    std::vector<fs::path> candidates;
    if (!argv0.empty()) {
        // For a program at /opt/lark/bin/game the candidates are /opt/lark/bin/assets and then
        // /opt/lark/assets, which covers a program kept in a subfolder of its install.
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
    // With no match the last candidate, the one under the working directory, is returned
    // unchecked. The caller gets a path in either case and finds out about missing files when it
    // opens them.
    return candidates.empty() ? "assets" : candidates.back().string();
}

// Members are created in dependency order, because later ones hold references or raw pointers to
// earlier ones. Each early return leaves engine_ and app_ null.
Platform::Platform(PlatformOptions options) : options_(std::move(options)) {
    auto& info = options_.system;
    const auto& st = options_.settings;
    // The logical screen comes from the device, whatever window shows it.
    ContentSize cs = contentSizeFor(info.model, info.pixelWidth, info.pixelHeight);
    // This fit to the device's own pixel size is final for a headless run. A window replaces it
    // below, once the real output size is known.
    engine::ContentArea content = engine::ContentArea::letterbox(
        static_cast<float>(cs.width), static_cast<float>(cs.height), info.pixelWidth, info.pixelHeight);
    // No program path is known here, so the search covers just the source tree, when its path was
    // built in, and the working directory.
    std::string resources = st.resourceDir.empty() ? findResourceDir("", "") : st.resourceDir;
    if (options_.headless) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error_ = std::string("no display: ") + SDL_GetError();
            return;
        }
        engine::SdlWindow::Options windowOptions;
        windowOptions.aspectWidth = info.pixelWidth;
        windowOptions.aspectHeight = info.pixelHeight;
        windowOptions.iconFile = resources + "/" + kWindowIcon;
        window_ = std::make_unique<engine::SdlWindow>(windowOptions);
        if (!window_->ok()) {
            error_ = window_->error();
            return;
        }
        // The reason that comes with the chosen renderer is kept for the trace's start entry, next
        // to the renderer's name.
        engine::WindowRenderer chosen = engine::createWindowRenderer(window_->native());
        sdlRenderer_ = chosen.renderer;
        rendererNote_ = chosen.why;
        window_->watchCovering();
        if (!sdlRenderer_) {
            error_ = std::string("cannot create a renderer: ") + SDL_GetError();
            return;
        }
        SDL_RendererInfo rendererInfo{};
        SDL_GetRendererInfo(sdlRenderer_, &rendererInfo);
        // The pacer is told whether presenting already waits for the display, since that decides
        // how much sleeping is left for pumpWindow to do.
        pacer_ = std::make_unique<engine::FramePacer>((rendererInfo.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
        // The logical width and height stay those of the device; just the pixels they map to
        // change. The renderer's output size is used because it can differ from the window's size
        // on a high-density display.
        content = engine::ContentArea::letterbox(content.width, content.height, ow, oh);
        // Zero point of the windowed clock. windowVisibilityChanged moves it forward by the length
        // of each hidden spell.
        startTicks_ = SDL_GetTicks64();
    }
    if (options_.headless) {
        // The software renderer draws into this surface, so the surface must outlive it; the
        // destructor frees them in that order.
        surface_ =
            SDL_CreateRGBSurfaceWithFormat(0, info.pixelWidth, info.pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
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
    // Folders given relative to where the program started are made whole here: a picture saved into one
    // (the player's photo) is drawn by its path, and a relative path would be looked for among the resources.
    std::error_code absoluteError;
    // Falls back to the folder as given when it cannot be made absolute, so a failure here does
    // not stop the start-up.
    auto absolute = [&absoluteError](const std::string& dir) {
        auto whole = std::filesystem::absolute(dir, absoluteError);
        return absoluteError ? dir : whole.lexically_normal().string();
    };
    std::string documents =
        absolute(st.documentsDir.empty() ? Settings::defaultDocumentsDir() : st.documentsDir);
    std::string temporary =
        absolute(st.temporaryDir.empty() ? Settings::defaultTemporaryDir() : st.temporaryDir);
    system_ = std::make_unique<engine::DesktopSystem>(info);
    if (options_.headless) {
        auto recording = std::make_unique<engine::RecordingFiles>(resources, documents, temporary);
        // A raw view of the object that files_ owns, taken before the move because the recording
        // type is no longer visible through files_.
        recordingFiles_ = recording.get();
        files_ = std::move(recording);
    } else {
        files_ = std::make_unique<engine::DiskFiles>(resources, documents, temporary);
    }

    // Reads now_ through this at each call, so recordings and trace entries carry the platform's
    // clock, virtual or real, and not the moment of construction.
    auto clock = [this] { return now_; };
    // This condition and the one that creates the mixer below are exact opposites, so one of the
    // two audio backends exists and the audio pointer is set before it is dereferenced.
    if (options_.headless && !options_.mixerAudio) {
        recordingAudio_ = std::make_unique<engine::RecordingAudio>(clock, resources);
    }
    if (options_.fakeHttp)
        fakeHttp_ = std::make_unique<engine::FakeHttp>();
    else
        http_ = std::make_unique<engine::CurlHttp>();
    if (options_.fakeAds) fakeAds_ = std::make_unique<engine::FakeAds>();
    if (options_.fakeCamera) {
        fakeCamera_ = std::make_unique<engine::FakeCamera>();
        // A scripted run can hand the headless camera a picture to "take".
        if (const char* picture = std::getenv("WORDLARK_CAMERA_PICTURE"); picture && *picture)
            fakeCamera_->nextPicture = picture;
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
    // A headless run has no window to present to; its picture is read back through savePng.
    renderer_->present = !options_.headless;
    if (!options_.headless || options_.mixerAudio) {
        auto mixer = std::make_unique<engine::MixerAudio>(resources, *relay_);
        mixerAudio_ = mixer.get();
        audio_ = std::move(mixer);
        audio = audio_.get();
    }
    // The wrappers hold references to the real ports and take their place in the local pointers,
    // so what the engine does with sound and network passes through the trace. The wrapped objects
    // stay owned by their own members.
    if (trace_) {
        tracedAudio_ = std::make_unique<TracingAudio>(*audio, *trace_);
        tracedHttp_ = std::make_unique<TracingHttp>(*http, *trace_);
        audio = tracedAudio_.get();
        http = tracedHttp_.get();
    }
    // Set on whichever object the engine will be given, after the choice between fake, real and
    // traced is settled.
    http->setTimeoutMs(st.networkTimeoutMs);
    engine::Ads* ads = fakeAds_.get();
    HouseAds* houseAds = nullptr;
    if (!ads) {
        // The house adverts need the engine, and the engine needs an advert port to be built. The
        // raw pointer is kept so that attach can close the circle once the engine exists.
        auto house = std::make_unique<HouseAds>();
        houseAds = house.get();
        ads_ = std::move(house);
        ads = ads_.get();
    }
    engine::Camera* camera = fakeCamera_.get();
    if (!camera) {
        // The desktop camera: a webcam frame, else a picture file the user picks.
        engine::CameraCapture::Options cameraOptions =
            options_.desktopCamera.value_or(engine::CameraCapture::Options{});
        // A folder set in the options wins; an empty one gets the same temporary folder as the
        // file port.
        if (cameraOptions.temporaryDir.empty()) cameraOptions.temporaryDir = temporary;
        camera_ = std::make_unique<engine::CameraCapture>(*relay_, std::move(cameraOptions));
        camera = camera_.get();
    }
    // The ports are handed over as references, so this object must keep their owners alive for as
    // long as the engine lives.
    engine_ = std::make_unique<engine::Engine>(
        engine::Ports{*renderer_, *audio, *http, *camera, *ads, *system_, *files_}, content);
    if (houseAds) houseAds->attach(*engine_);
    bool echo = options_.echoConsole;
    // The flag is captured by value. Each line is flushed at once, so a process reading the output
    // sees it without delay.
    engine_->console.setSink([echo](std::string_view line) {
        if (echo) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
    });
    // From here on relay lines go straight to the engine's console. The loop after it replays
    // those logged while the renderer, mixer and camera were being made, which would otherwise not
    // appear there.
    relay_->setSink([this](std::string_view line) { engine_->console.line(line); });
    for (const auto& l : relay_->lines()) engine_->console.line(l);
    if (trace_) {
        trace_->write({{"type", "start"},
                       {"width", content.width},
                       {"height", content.height},
                       {"scale", content.scale},
                       {"suffix", content.suffix},
                       {"pixel_width", info.pixelWidth},
                       {"pixel_height", info.pixelHeight},
                       {"output_width", content.pixelWidth},
                       {"output_height", content.pixelHeight},
                       {"renderer", rendererName()},
                       {"renderer_note", rendererNote_}});
        // Installed before the app is built, so scene events raised from its construction onwards
        // reach the trace.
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

// Takes things down from the top: the app uses the engine, the engine uses the renderer and audio
// ports, and the SDL renderer must go before the surface or window it draws on. The null checks
// cover a constructor that returned early.
Platform::~Platform() {
    app_.reset();
    engine_.reset();
    renderer_.reset();
    audio_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
    window_.reset();
}

void Platform::start() { app_->startup(); }

// Steps without drawing, so a test can run many frames cheaply and call draw or screenshot when it
// needs a picture. Three calls with 16 move the clock from 0 to 48.
void Platform::frame(double dtMs, const std::vector<engine::TouchEvent>& touches) {
    now_ += dtMs;
    engine_->step(now_, touches);
}

void Platform::key(const engine::KeyEvent& e) { engine_->input.dispatchKey(e); }

void Platform::draw() { engine_->draw(); }

// Draws the present state first, without a step, so the saved picture does not depend on whether a
// frame was drawn earlier. The result is that of savePng.
bool Platform::screenshot(const std::string& path) {
    engine_->draw();
    return renderer_->savePng(path);
}

// The order within a turn matters: events, then a new size, then visibility, then one step and one
// draw. Touches already in the vector are delivered along with those from the mouse, and the
// vector is emptied after the step. In a hidden turn it is left as it is.
bool Platform::pumpWindow(std::vector<engine::TouchEvent>& touches) {
    SDL_Event ev;
    const auto& c = engine_->content;
    // Mouse positions come in window units, while the content area works in output pixels. With a
    // window 400 wide and an output of 800, a click at 100 scales by 2 to pixel 200 before
    // toContentX maps it.
    auto toTouch = [&](engine::TouchPhase phase, int px, int py) {
        float sx = 1, sy = 1;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_->native(), &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(c.pixelWidth) / ww;
            sy = static_cast<float>(c.pixelHeight) / wh;
        }
        engine::TouchEvent t;
        t.phase = phase;
        t.x = c.toContentX(px * sx);
        t.y = c.toContentY(py * sy);
        // The press point is remembered so that later moves and the release carry it as their
        // start. A drag from x 10 to x 15 reports xStart 10 throughout.
        if (phase == engine::TouchPhase::Began) {
            downX_ = t.x;
            downY_ = t.y;
        }
        t.xStart = downX_;
        t.yStart = downY_;
        touches.push_back(t);
    };
    bool running = true;
    // Called ahead of the hidden-window return, so the trace keeps reporting while nothing is
    // drawn.
    reportFrames();
    if (!windowVisible_) {
        // Nobody sees the window: wait for it to come back without stepping or drawing.
        if (SDL_WaitEventTimeout(nullptr, kHiddenWaitMs) == 0) return true;
    }
    bool resized = false;
    while (SDL_PollEvent(&ev)) {
        // The window sees each event first, and one it takes goes no further. A change of size is
        // just noted, so a burst of them during a drag leads to one refit after the loop.
        if (window_->handle(ev)) {
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
            continue;
        }
        switch (ev.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    toTouch(engine::TouchPhase::Began, ev.button.x, ev.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion counts as a touch just while the left button is held, since a finger has
                // no hover.
                if (mouseDown_) toTouch(engine::TouchPhase::Moved, ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    toTouch(engine::TouchPhase::Ended, ev.button.x, ev.button.y);
                }
                break;
            case SDL_KEYDOWN: {
                // Escape, and an Android device's back key, are the platform's Back; at a screen that
                // does not take it, the back key leaves the app as a phone's does.
                if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
                    // An untaken back key ends the loop after this turn, while Escape does not.
                    // The request is passed on in both cases.
                    if (ev.key.keysym.sym == SDLK_AC_BACK && !system_->backTaken()) running = false;
                    system_->requestBack();
                    break;
                }
                engine::KeyEvent k;
                k.kind = engine::KeyEvent::Kind::Down;
                SDL_Keycode code = ev.key.keysym.sym;
                // Works on the key code, so a letter arrives in lower case whatever the shift
                // state; SDLK_c gives 'a' + 2, "c". Typed characters come separately as text
                // events.
                if (code >= SDLK_a && code <= SDLK_z)
                    k.key = std::string(1, static_cast<char>('a' + (code - SDLK_a)));
                else if (code == SDLK_RETURN || code == SDLK_KP_ENTER)
                    k.key = "Return";
                else if (code == SDLK_BACKSPACE)
                    k.key = "Backspace";
                else if (code == SDLK_LEFT)
                    k.key = "Left";
                else if (code == SDLK_RIGHT)
                    k.key = "Right";
                else if (code == SDLK_HOME)
                    k.key = "Home";
                else if (code == SDLK_END)
                    k.key = "End";
                else if (code == SDLK_DELETE)
                    k.key = "Delete";
                // Replaces the "a" set above, so Ctrl+A is delivered as a single SelectAll.
                if ((ev.key.keysym.mod & KMOD_CTRL) && code == SDLK_a) k.key = "SelectAll";
                // A key without a name here is dropped.
                if (!k.key.empty()) key(k);
                break;
            }
            case SDL_TEXTINPUT:
                key({engine::KeyEvent::Kind::Text, "", ev.text.text});
                break;
            case SDL_TEXTEDITING:
                key({engine::KeyEvent::Kind::Composition, "", ev.edit.text});
                break;
            default:
                break;
        }
    }
    // Done before the step and draw, so this frame already uses the new area.
    if (resized) fitContentToWindow();
    if (window_->visible() != windowVisible_) windowVisibilityChanged();
    // The turn that hides the window ends here too, but a quit picked up in it is still returned.
    if (!windowVisible_) return running;
    // SDL is told just when the wish changes, not on each frame.
    if (engine_->input.wantsText != textInputOn_) {
        textInputOn_ = engine_->input.wantsText;
        if (textInputOn_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    now_ = static_cast<double>(SDL_GetTicks64() - startTicks_);
    engine_->step(now_, touches);
    touches.clear();
    engine_->draw();
    ++framesDrawn_;
    // Measured after the draw. A wait under one millisecond is skipped, as the cast would make it
    // 0; 5.7 becomes 5.
    double sleepMs = pacer_->afterPresent(static_cast<double>(SDL_GetTicks64()));
    if (sleepMs >= 1) SDL_Delay(static_cast<Uint32>(sleepMs));
    return running;
}

// Returns "none" instead of failing when there is no renderer or SDL cannot describe it, so it is
// usable for logging at any point.
std::string Platform::rendererName() const {
    SDL_RendererInfo rendererInfo{};
    if (!sdlRenderer_ || SDL_GetRendererInfo(sdlRenderer_, &rendererInfo) != 0 || !rendererInfo.name)
        return "none";
    return rendererInfo.name;
}

// Once a second, the frames drawn so far and the processor time used (all threads), for the window
// benchmarks.
void Platform::reportFrames() {
    if (!trace_) return;
    unsigned long long nowTicks = SDL_GetTicks64();
    // With the last entry at 5000, the next is written by the first turn at 6000 or later, so the
    // spacing is at least the interval, not exact.
    if (nowTicks < lastReportTicks_ + kFrameReportMs) return;
    lastReportTicks_ = nowTicks;
    double cpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    trace_->write({{"type", "frames"},
                   {"drawn", framesDrawn_},
                   {"cpu_ms", cpuMs},
                   {"real_ms", nowTicks},
                   {"visible", windowVisible_}});
}

void Platform::fitContentToWindow() {
    int ow = 0, oh = 0;
    // A failed query or an empty output, as a window with no area may give, keeps the old area and
    // avoids a fit to zero pixels.
    if (SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    const auto& old = engine_->content;
    if (ow == old.pixelWidth && oh == old.pixelHeight) return;
    // The logical size is carried over, so layouts stay valid and just scale and offsets change.
    // The renderer and the engine must both get the new area, or touches and drawing would
    // disagree.
    engine::ContentArea area = engine::ContentArea::letterbox(old.width, old.height, ow, oh);
    renderer_->setContentArea(area);
    engine_->content = area;
    if (trace_)
        trace_->write({{"type", "window"},
                       {"event", "resized"},
                       {"output_width", ow},
                       {"output_height", oh},
                       {"scale", area.scale},
                       {"suffix", area.suffix},
                       {"frames", framesDrawn_}});
}

// Runs on a change of visibility, not on each turn. pumpWindow calls it when the window's state
// differs from windowVisible_.
void Platform::windowVisibilityChanged() {
    windowVisible_ = window_->visible();
    unsigned long long nowTicks = SDL_GetTicks64();
    if (!windowVisible_) {
        // As a phone does with an app in the background: the music pauses and the app's clock stops.
        hiddenSinceTicks_ = nowTicks;
        // A hidden app may be ended without a word: what the child did is written now.
        if (app_) app_->learning().save();
        // Music that was already paused is left alone and not marked, so coming back does not
        // start something the app had stopped.
        if (engine_->audio.busy(engine::kMusicChannel) && !engine_->audio.paused(engine::kMusicChannel)) {
            engine_->audio.pause(engine::kMusicChannel);
            musicPausedByWindow_ = true;
        }
    } else {
        // With a start at 1000, hidden at 5000 and shown at 8000, the start becomes 4000. The
        // clock then resumes at 8000 - 4000 = 4000, the value it had when hidden, and the engine
        // sees no jump.
        startTicks_ += nowTicks - hiddenSinceTicks_;
        // Without this the pacer would count the hidden spell as part of a frame.
        pacer_->restart(static_cast<double>(nowTicks));
        if (musicPausedByWindow_) engine_->audio.resume(engine::kMusicChannel);
        musicPausedByWindow_ = false;
    }
    if (trace_)
        trace_->write(
            {{"type", "window"}, {"event", windowVisible_ ? "shown" : "hidden"}, {"frames", framesDrawn_}});
}

}  // namespace wordlark
