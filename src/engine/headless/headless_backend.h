#pragma once
// The headless backend: SDL's software renderer on an offscreen surface of the device's pixel size, files
// on disk that record what was asked to persist, the device's fixed answers, and by choice the stand-ins
// a test answers (requests, adverts, the camera) or the real ones, the recording audio or the mixer on
// SDL's audio driver. Time is the program's: nothing here reads a clock.
#include <SDL.h>

#include <functional>
#include <optional>

#include "engine/backend.h"
#include "engine/console.h"
#include "engine/sdl/camera_capture.h"

namespace engine {

class RecordingAudio;
class MixerAudio;
class FakeHttp;
class FakeAds;
class FakeCamera;
class RecordingFiles;

class HeadlessBackend : public Backend {
public:
    struct Options {
        SystemInfo system;
        ContentArea content;  // at the device's pixel size, which the offscreen surface takes
        BackendFolders folders;
        std::function<double()> clock;  // the run's virtual milliseconds, for the recording audio
        bool fakeHttp = false;          // requests wait for the test to answer them
        bool fakeAds = true;            // adverts a test answers; without them the program brings its own
        bool fakeCamera = true;         // a camera that returns the picture it is given
        // Without the fake camera: the desktop camera's helper programs, when not its defaults.
        std::optional<CameraCapture::Options> desktopCamera;
        bool mixerAudio = false;  // the SDL mixer on SDL's audio driver instead of the recording audio
    };
    HeadlessBackend(Options options, Console& console);
    ~HeadlessBackend() override;

    std::string rendererName() const override;

    // The stand-ins, each nullptr where the real port was chosen.
    RecordingAudio* recordingAudio() { return recordingAudio_; }
    MixerAudio* mixerAudio() { return mixerAudio_; }
    FakeHttp* fakeHttp() { return fakeHttp_; }
    FakeAds* fakeAds() { return fakeAds_; }
    FakeCamera* fakeCamera() { return fakeCamera_; }
    RecordingFiles& files() { return *files_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    RecordingAudio* recordingAudio_ = nullptr;
    MixerAudio* mixerAudio_ = nullptr;
    FakeHttp* fakeHttp_ = nullptr;
    FakeAds* fakeAds_ = nullptr;
    FakeCamera* fakeCamera_ = nullptr;
    RecordingFiles* files_ = nullptr;
};

}  // namespace engine
