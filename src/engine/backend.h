#pragma once
// A backend builds the engine's ports for one run and owns them: the desktop's window, a headless run on a
// virtual clock, the browser's page. A program picks one, hands its ports to the engine, and keeps it
// until the engine is gone.
#include <memory>
#include <string>

#include "engine/content_area.h"
#include "engine/ports/ads.h"
#include "engine/ports/audio.h"
#include "engine/ports/camera.h"
#include "engine/ports/files.h"
#include "engine/ports/http.h"
#include "engine/ports/renderer.h"
#include "engine/ports/system.h"

namespace engine {

// The ports a backend built, each with its owner. `ads` may stay empty: the program brings its own.
struct PortOwners {
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Http> http;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Ads> ads;
    std::unique_ptr<FixedSystem> system;
    std::unique_ptr<Files> files;
};

// Where a backend keeps the app's three folders, and what the device says of itself.
struct BackendFolders {
    std::string resources, documents, temporary;
};

class Backend {
public:
    virtual ~Backend() = default;
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // False when the backend could not be built; `error` says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The content area as the backend's output shows it.
    const ContentArea& content() const { return content_; }
    PortOwners& ports() { return ports_; }
    // What draws, for traces: a driver's name, and a note on why it was chosen.
    virtual std::string rendererName() const { return "none"; }
    virtual std::string rendererNote() const { return {}; }

protected:
    std::string error_;
    ContentArea content_;
    PortOwners ports_;
};

}  // namespace engine
