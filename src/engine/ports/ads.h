#pragma once
// The advertising port: initialise with an application id and an event handler, then request, test and
// show adverts of kind "banner" or "interstitial" for a unit id. Events carry a phase ("init", "loaded",
// "failed", "shown", "closed") and the kind.
#include <functional>
#include <string>

namespace engine {

struct AdEvent {
    std::string phase;
    std::string kind;
};

class Ads {
public:
    using Handler = std::function<void(const AdEvent&)>;
    virtual ~Ads() = default;
    virtual void init(const std::string& appId, bool testMode, Handler handler) = 0;
    virtual void load(const std::string& kind, const std::string& unitId) = 0;
    virtual bool isLoaded(const std::string& kind) const = 0;
    virtual void show(const std::string& kind, const std::string& position = "top") = 0;
    // Takes a shown advert of the kind off the screen (the grown-ups turned adverts off).
    virtual void hide(const std::string& /*kind*/) {}
    // Frame step: deliver pending events.
    virtual void poll() {}
};

}  // namespace engine
