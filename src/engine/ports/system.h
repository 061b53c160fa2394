#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "engine/content_area.h"

namespace engine {

// What the platform tells about itself.
struct SystemInfo {
    std::string platform = "desktop";  // "android", "ios", "desktop"
    std::optional<int> androidApiLevel;
    std::string model = "Desktop";
    int pixelWidth = 640, pixelHeight = 1024;  // portrait
    SafeInsets safeInsets;                     // pixels under a notch, rounded corners or a home indicator
    std::string appName;     // the program as its user knows it (window title, console hints)
    std::string deviceName;  // the name the device goes by
    std::string languagePreference = "en-US";
    std::string country = "US";
    bool audioMixModeSupported = false;
};

class System {
public:
    virtual ~System() = default;
    virtual const SystemInfo& info() const = 0;
    virtual void hideStatusBar() {}
    // "lowProfile" or "immersiveSticky"; no effect off Android.
    virtual void setSystemBarMode(const std::string&) {}
    virtual void setAmbientAudio() {}
    // Fills `out` with bytes from the platform's cryptographic random source; false when it has none.
    virtual bool randomBytes(unsigned char* out, std::size_t size) = 0;

    // The platform's Back (a browser's Back, Android's back key, Escape on a keyboard). The backend calls
    // requestBack() from wherever it hears one; the engine takes it in its next frame step and hands it
    // to the screen shown then. Several before one step count as one.
    void requestBack() { backRequested_ = true; }
    bool takeBackRequest() { return std::exchange(backRequested_, false); }
    // Whether the screen shown now takes Back. Where it does not, Back is the platform's own: a browser
    // goes back past the page, Android's back key leaves the app. The engine tells each change.
    virtual void setBackTaken(bool taken) { backTaken_ = taken; }
    bool backTaken() const { return backTaken_; }

private:
    bool backRequested_ = false;
    bool backTaken_ = false;
};

// The system port with fixed answers; the source of random bytes is the backend's.
class FixedSystem : public System {
public:
    explicit FixedSystem(SystemInfo info) : info_(std::move(info)) {}
    const SystemInfo& info() const override { return info_; }
    void setSystemBarMode(const std::string& mode) override { barMode = mode; }
    std::string barMode;

private:
    SystemInfo info_;
};

}  // namespace engine
