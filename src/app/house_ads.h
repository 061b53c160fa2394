#pragma once
// The advertising provider of the windowed program. No advert network is reached: it serves the app's own
// child-safe house adverts from the resource folder, drawn into the stage's advert layer over every screen.
//
// - banner: "ads/banner.png", 320 x 50, centred at the top (or the bottom) of the content area; its
//   "Play" takes the banner away;
// - interstitial: "ads/interstitial.png", 300 x 440, centred on a dimmed full-screen backdrop that
//   swallows every touch, with a close cross "ads/close.png", 40 x 40, in its top right corner on a
//   64 x 64 target; its "Play now" closes it too.
//
// Every part of an advert drawn as a button does something, and nothing leads out of the app: both
// buttons take the child back to the game.
//
// Requests complete a few frames later, like a network's would: the events "init", "loaded", "failed"
// (the advert's picture is missing), "shown" and "closed" are queued and delivered one frame step at a
// time by poll(), on the event thread. Nothing is requested or shown before init(). In test mode every
// advert carries a small "Test advert" label. A shown interstitial is used up: request another.
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/ports/ads.h"

namespace wordlark {

class HouseAds : public engine::Ads {
public:
    static constexpr int kLoadFrames = 3;  // frame steps from a request to its "loaded" event

    // The engine is built after its ports, so the provider learns where to draw afterwards.
    void attach(engine::Engine& eng);

    void init(const std::string& appId, bool testMode, Handler handler) override;
    void load(const std::string& kind, const std::string& unitId) override;
    bool isLoaded(const std::string& kind) const override;
    void show(const std::string& kind, const std::string& position = "top") override;
    void hide(const std::string& kind) override;
    void poll() override;

    bool initialised() const { return initialised_; }
    bool bannerShowing() const { return !banner_.expired(); }
    bool interstitialShowing() const { return !interstitial_.expired(); }
    // Closes the interstitial as its close button does (the "closed" event follows at the next poll).
    void closeInterstitial();
    // Takes the banner away as its "Play" does (the "closed" event follows at the next poll).
    void closeBanner();

private:
    void showBanner(const std::string& position);
    void showInterstitial();
    void addTestLabel(engine::Group& parent, float x, float y);
    bool picturesPresent(const std::string& kind);

    engine::Engine* eng_ = nullptr;
    Handler handler_;
    bool initialised_ = false;
    bool testMode_ = false;
    std::map<std::string, int> pending_;  // kind -> frame steps left
    std::map<std::string, bool> loaded_;
    std::deque<engine::AdEvent> events_;
    std::weak_ptr<engine::Group> banner_, interstitial_;
    bool closeRequested_ = false;
    bool bannerCloseRequested_ = false;
};

}  // namespace wordlark
