/*
 * Builds the ports around a software SDL renderer that draws into an offscreen surface, so no
 * window is needed. Options choose between recording or fake ports and working ones for audio,
 * HTTP, ads and camera. The base class owns the ports, while this class keeps plain pointers to
 * the concrete ones and owns the surface and SDL renderer beneath them.
 */
#include "engine/headless/headless_backend.h"

#include "engine/headless/fakes.h"
#include "engine/headless/recording_audio.h"
#include "engine/headless/recording_files.h"
#include "engine/sdl/curl_http.h"
#include "engine/sdl/desktop_system.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_renderer.h"

namespace engine {

HeadlessBackend::HeadlessBackend(Options options, Console& console) {
    const SystemInfo& info = options.system;
    const BackendFolders& folders = options.folders;
    content_ = options.content;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, info.pixelWidth, info.pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
    // On either early return error_ is set and the ports stay empty, so check ok() before using
    // them.
    if (!surface_) {
        error_ = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return;
    }
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        error_ = std::string("cannot create the software renderer: ") + SDL_GetError();
        return;
    }
    ports_.system = std::make_unique<DesktopSystem>(info);
    auto files = std::make_unique<RecordingFiles>(folders.resources, folders.documents, folders.temporary);
    // The plain pointer is read before the move empties the unique_ptr; it stays valid as long as
    // the port does.
    files_ = files.get();
    ports_.files = std::move(files);
    if (!options.mixerAudio) {
        auto audio = std::make_unique<RecordingAudio>(options.clock, folders.resources);
        recordingAudio_ = audio.get();
        ports_.audio = std::move(audio);
    }
    if (options.fakeHttp) {
        auto http = std::make_unique<FakeHttp>();
        fakeHttp_ = http.get();
        ports_.http = std::move(http);
    } else {
        ports_.http = std::make_unique<CurlHttp>();
    }
    // Without fake ads this port stays empty, and the program has to supply one.
    if (options.fakeAds) {
        auto ads = std::make_unique<FakeAds>();
        fakeAds_ = ads.get();
        ports_.ads = std::move(ads);
    }
    if (options.fakeCamera) {
        auto camera = std::make_unique<FakeCamera>();
        fakeCamera_ = camera.get();
        ports_.camera = std::move(camera);
    }
    auto renderer = std::make_unique<SdlRenderer>(sdlRenderer_, content_, folders.resources, console);
    renderer->present = false;
    ports_.renderer = std::move(renderer);
    if (options.mixerAudio) {
        auto mixer = std::make_unique<MixerAudio>(folders.resources, console, options.system.appName);
        mixerAudio_ = mixer.get();
        ports_.audio = std::move(mixer);
    }
    if (!options.fakeCamera) {
        CameraCapture::Options camera = options.desktopCamera.value_or(CameraCapture::Options{});
        // A folder given in the camera options wins; the backend's temporary folder only fills an
        // empty one.
        if (camera.temporaryDir.empty()) camera.temporaryDir = folders.temporary;
        ports_.camera = std::make_unique<CameraCapture>(console, std::move(camera));
    }
}

// The base class would destroy ports_ only after this body, too late for the renderer, hence the
// explicit reset.
HeadlessBackend::~HeadlessBackend() {
    ports_ = {};  // the renderer's textures go before the SDL renderer
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::string HeadlessBackend::rendererName() const {
    // The cast relies on the constructor's SdlRenderer still being in the port. After a failed
    // construction the port is null and the name is "none".
    return ports_.renderer ? static_cast<const SdlRenderer&>(*ports_.renderer).driverName() : "none";
}

}  // namespace engine
