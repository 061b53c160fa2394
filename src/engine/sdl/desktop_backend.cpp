/*
 * Builds the window, its renderer and the desktop ports in the constructor, then runs the frame
 * loop one turn at a time. A constructor step that fails leaves its text in error_ and returns, so
 * the members set up after it stay empty. Each turn drains the SDL events into the engine and the
 * touch list, settles size and visibility, and only then steps and draws. Engine time is SDL's
 * tick count minus startTicks_; moving startTicks_ forward by the hidden span makes that time
 * stand still while the window is unseen.
 */
#include "engine/sdl/desktop_backend.h"

#include <ctime>

#include "engine/engine.h"
#include "engine/sdl/curl_http.h"
#include "engine/sdl/desktop_system.h"
#include "engine/sdl/disk_files.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/sdl/window_renderer.h"
#include "engine/time/frame_pacer.h"

namespace engine {

namespace {
// How long a hidden window waits for an event before looking again.
constexpr int kHiddenWaitMs = 250;
constexpr unsigned long long kFrameReportMs = 1000;
}  // namespace

DesktopBackend::DesktopBackend(Options options, Console& console) {
    const SystemInfo& info = options.system;
    const BackendFolders& folders = options.folders;
    content_ = options.content;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        return;
    }
    SdlWindow::Options windowOptions;
    windowOptions.aspectWidth = info.pixelWidth;
    windowOptions.aspectHeight = info.pixelHeight;
    windowOptions.iconFile = options.iconFile;
    windowOptions.title = info.appName;
    window_ = std::make_unique<SdlWindow>(windowOptions);
    if (!window_->ok()) {
        error_ = window_->error();
        return;
    }
    WindowRenderer chosen = createWindowRenderer(window_->native());
    sdlRenderer_ = chosen.renderer;
    rendererNote_ = chosen.why;
    window_->watchCovering();
    if (!sdlRenderer_) {
        error_ = std::string("cannot create a renderer: ") + SDL_GetError();
        return;
    }
    SDL_RendererInfo rendererInfo{};
    SDL_GetRendererInfo(sdlRenderer_, &rendererInfo);
    // The flag is read from the renderer that was really created, so the pacer knows whether
    // presenting already waits for the display.
    pacer_ = std::make_unique<FramePacer>((rendererInfo.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    // Only the content's width and height are carried over; the area is fitted again to the
    // renderer's real output size.
    content_ = ContentArea::letterbox(content_.width, content_.height, ow, oh);
    startTicks_ = SDL_GetTicks64();

    ports_.system = std::make_unique<DesktopSystem>(info);
    ports_.files = std::make_unique<DiskFiles>(folders.resources, folders.documents, folders.temporary);
    ports_.http = std::make_unique<CurlHttp>();
    auto renderer = std::make_unique<SdlRenderer>(sdlRenderer_, content_, folders.resources, console);
    // A plain pointer for rendererName; ports_ owns the object, so it is valid only until ports_
    // is cleared.
    renderer_ = renderer.get();
    ports_.renderer = std::move(renderer);
    ports_.audio = std::make_unique<MixerAudio>(folders.resources, console, info.appName);
    // The desktop camera: a webcam frame, else a picture file the user picks.
    CameraCapture::Options camera = options.camera.value_or(CameraCapture::Options{});
    // A temporary folder given in the camera options is kept; only an empty one is filled in.
    if (camera.temporaryDir.empty()) camera.temporaryDir = folders.temporary;
    ports_.camera = std::make_unique<CameraCapture>(console, std::move(camera));
}

DesktopBackend::~DesktopBackend() {
    ports_ = {};  // the renderer's textures go before the SDL renderer, the SDL renderer before the window
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    window_.reset();
}

std::string DesktopBackend::rendererName() const { return renderer_ ? renderer_->driverName() : "none"; }

bool DesktopBackend::pump(Engine& engine, std::vector<TouchEvent>& touches, double& now) {
    bool running = true;
    reportFrames();
    // This is the visibility found at the end of an earlier turn. Waiting with a null event leaves
    // the arriving event in the queue, so the loop below still receives it; a timeout ends the
    // turn with `now` and `touches` unchanged.
    if (!windowVisible_) {
        // Nobody sees the window: wait for it to come back without stepping or drawing.
        if (SDL_WaitEventTimeout(nullptr, kHiddenWaitMs) == 0) return true;
    }
    bool resized = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (window_->handle(ev)) {
            // Only noted here: a drag can queue many size events, and the engine is resized once
            // after all of them are read.
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
            continue;
        }
        if (ev.type == SDL_QUIT) {
            running = false;
        } else if (const BackKey back = backKeyFromSdl(ev); back != BackKey::None) {
            // Only the device's back key can close the program, and only while nothing has taken
            // it; the request still goes to the engine in either case.
            if (back == BackKey::DeviceBack && !engine.system.backTaken()) running = false;
            engine.system.requestBack();
        } else if (auto touch = pointer_.touch(ev, window_->native(), engine.content)) {
            touches.push_back(*touch);
        } else if (auto key = keyFromSdl(ev)) {
            engine.input.dispatchKey(*key);
        }
    }
    int ow = 0, oh = 0;
    // The order of the conditions matters: the engine takes the new size first, and the listener
    // hears of it only when resize returned true.
    if (resized && SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh) == 0 && engine.resize(ow, oh) &&
        listener.resized)
        listener.resized(engine.content);
    // Compared after the queue is empty, so a hide and a return within one turn cancel out.
    if (window_->visible() != windowVisible_) visibilityChanged(engine);
    if (!windowVisible_) return running;
    if (engine.input.wantsText != textInputOn_) {
        textInputOn_ = engine.input.wantsText;
        if (textInputOn_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    now = static_cast<double>(SDL_GetTicks64() - startTicks_);
    engine.step(now, touches);
    // Reached only on turns that step; touches gathered in a turn that ends hidden stay in the
    // caller's list.
    touches.clear();
    engine.draw();
    ++framesDrawn_;
    // The pacer works on raw SDL ticks, not on engine time, which is why visibilityChanged
    // restarts it with raw ticks as well.
    double sleepMs = pacer_->afterPresent(static_cast<double>(SDL_GetTicks64()));
    if (sleepMs >= 1) SDL_Delay(static_cast<Uint32>(sleepMs));
    return running;
}

void DesktopBackend::reportFrames() {
    if (!listener.framesReport) return;
    unsigned long long nowTicks = SDL_GetTicks64();
    // With the last report at 5000, a turn at 5999 reports nothing and one at 6000 does. The next
    // second counts from the turn that reported, so a late turn is not made up for.
    if (nowTicks < lastReportTicks_ + kFrameReportMs) return;
    lastReportTicks_ = nowTicks;
    double cpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    listener.framesReport(framesDrawn_, cpuMs, nowTicks, windowVisible_);
}

void DesktopBackend::visibilityChanged(Engine& engine) {
    windowVisible_ = window_->visible();
    unsigned long long nowTicks = SDL_GetTicks64();
    if (!windowVisible_) {
        // As a phone does with an app in the background: the music pauses and the app's clock stops.
        hiddenSinceTicks_ = nowTicks;
        // Only music that was playing is paused and remembered, so music already paused stays
        // paused when the window returns.
        if (engine.audio.busy(kMusicChannel) && !engine.audio.paused(kMusicChannel)) {
            engine.audio.pause(kMusicChannel);
            musicPausedByWindow_ = true;
        }
    } else {
        // Example: start 1000, hidden at 5000 (engine time 4000), seen again at 9000. The start
        // becomes 5000, so engine time goes on from 4000.
        startTicks_ += nowTicks - hiddenSinceTicks_;
        pacer_->restart(static_cast<double>(nowTicks));
        if (musicPausedByWindow_) engine.audio.resume(kMusicChannel);
        musicPausedByWindow_ = false;
    }
    if (listener.visibilityChanged) listener.visibilityChanged(windowVisible_);
}

}  // namespace engine
