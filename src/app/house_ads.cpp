#include "app/house_ads.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace wordlark {

namespace {

constexpr const char* kBanner = "banner";
constexpr const char* kInterstitial = "interstitial";

constexpr const char* kBannerPicture = "ads/banner.png";
constexpr float kBannerWidth = 320, kBannerHeight = 50;

constexpr const char* kInterstitialPicture = "ads/interstitial.png";
constexpr float kInterstitialWidth = 300, kInterstitialHeight = 440;
constexpr const char* kClosePicture = "ads/close.png";
constexpr float kCloseSize = 40;
// The close cross takes touches on a square a child's finger hits, in the advert's top right corner.
constexpr float kCloseTarget = 64;

// The parts of the pictures that are drawn as buttons, as offsets from the picture's centre and sizes.
struct Spot {
    float dx, dy, w, h;
};
constexpr Spot kPlayNow{0, 175, 164, 50};    // "Play now" at the interstitial's foot
constexpr Spot kBannerPlay{130, 0, 60, 50};  // "Play" at the banner's right end, the banner's whole height
// While pressed, a button-like spot darkens a little.
constexpr engine::Color kPressedShade{0, 0, 0, 1};
constexpr float kPressedAlpha = 0.18f;
constexpr engine::Color kBackdropColour{0, 0, 0, 1};
constexpr float kBackdropAlpha = 0.6f;

constexpr const char* kTestLabel = "Test advert";
constexpr float kTestLabelSize = 9;
constexpr float kTestLabelPadX = 4, kTestLabelPadY = 2;
constexpr engine::Color kTestLabelBack{0.15f, 0.15f, 0.15f, 0.75f};

bool knownKind(const std::string& kind) { return kind == kBanner || kind == kInterstitial; }

// An invisible touch target over a part of an advert that looks like a button. It takes the touch that
// begins on it, darkens while the finger stays on it, and acts when that touch is released on it.
void addTarget(engine::Engine& eng, engine::Group& parent, float x, float y, float w, float h,
               std::function<void()> act) {
    auto target = eng.newRect(parent, x, y, w, h, std::min(w, h) / 2);
    target->fill = kPressedShade;
    target->alpha = 0;
    target->hitTestable = true;
    std::weak_ptr<engine::RectShape> weak = target;
    engine::Input& input = eng.input;
    target->onTouch = [&input, weak, act = std::move(act)](const engine::TouchEvent& e) {
        auto self = weak.lock();
        if (!self) return true;
        engine::Affine inv;
        bool inside = self->worldTransform().invert(inv) && self->containsLocal(inv.apply({e.x, e.y}));
        switch (e.phase) {
            case engine::TouchPhase::Began:
                input.setFocus(self.get(), e.id);
                self->alpha = kPressedAlpha;
                break;
            case engine::TouchPhase::Moved:
                if (input.focus(e.id) == self.get()) self->alpha = inside ? kPressedAlpha : 0;
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Cancelled: {
                bool took = input.focus(e.id) == self.get();
                if (took) input.setFocus(nullptr, e.id);
                self->alpha = 0;
                if (took && inside && e.phase == engine::TouchPhase::Ended) act();
                break;
            }
        }
        return true;
    };
}

}  // namespace

void HouseAds::attach(engine::Engine& eng) { eng_ = &eng; }

void HouseAds::init(const std::string&, bool testMode, Handler handler) {
    handler_ = std::move(handler);
    testMode_ = testMode;
    initialised_ = true;
    events_.push_back({"init", ""});
}

void HouseAds::load(const std::string& kind, const std::string&) {
    if (!initialised_) return;
    if (!knownKind(kind)) {
        if (eng_) eng_->console.line("house adverts: unknown advert kind " + kind);
        events_.push_back({"failed", kind});
        return;
    }
    pending_[kind] = kLoadFrames;
}

bool HouseAds::isLoaded(const std::string& kind) const {
    auto it = loaded_.find(kind);
    return it != loaded_.end() && it->second;
}

void HouseAds::show(const std::string& kind, const std::string& position) {
    if (!initialised_ || !eng_ || !isLoaded(kind)) return;
    if (kind == kBanner)
        showBanner(position);
    else
        showInterstitial();
    events_.push_back({"shown", kind});
}

void HouseAds::closeInterstitial() {
    if (interstitialShowing()) closeRequested_ = true;
}

void HouseAds::closeBanner() {
    if (bannerShowing()) bannerCloseRequested_ = true;
}

void HouseAds::hide(const std::string& kind) {
    if (kind == kBanner) closeBanner();
}

void HouseAds::poll() {
    if (bannerCloseRequested_) {
        bannerCloseRequested_ = false;
        if (auto g = banner_.lock()) {
            g->removeSelf();
            loaded_[kBanner] = false;  // used up, like a shown interstitial
            events_.push_back({"closed", kBanner});
        }
    }
    if (closeRequested_) {
        closeRequested_ = false;
        if (auto g = interstitial_.lock()) {
            g->removeSelf();
            events_.push_back({"closed", kInterstitial});
        }
    }
    std::vector<std::string> done;
    for (auto& [kind, left] : pending_)
        if (--left <= 0) done.push_back(kind);
    for (const auto& kind : done) {
        pending_.erase(kind);
        bool ok = picturesPresent(kind);
        loaded_[kind] = ok;
        events_.push_back({ok ? "loaded" : "failed", kind});
    }
    // Events raised by the handler itself wait for the next frame step.
    auto now = std::move(events_);
    events_.clear();
    for (const auto& e : now)
        if (handler_) handler_(e);
}

bool HouseAds::picturesPresent(const std::string& kind) {
    if (!eng_) return false;
    std::vector<const char*> pictures = kind == kBanner
                                            ? std::vector<const char*>{kBannerPicture}
                                            : std::vector<const char*>{kInterstitialPicture, kClosePicture};
    bool all = true;
    for (const char* p : pictures)
        if (!eng_->renderer.pictureExists(p)) {
            eng_->console.line(std::string("house adverts: missing picture ") + p);
            all = false;
        }
    return all;
}

void HouseAds::showBanner(const std::string& position) {
    const float W = eng_->content.width, H = eng_->content.height;
    auto banner = banner_.lock();
    if (!banner) {
        banner = std::make_shared<engine::Group>();
        eng_->stage.ads->insertAt(0, banner);  // below any interstitial
        auto picture = eng_->newImage(*banner, kBannerPicture, kBannerWidth, kBannerHeight, 0, 0);
        // What the child sees is what takes the touch; a house banner leads nowhere out of the app, and
        // its "Play" takes it away, back to the game.
        picture->onTouch = [](const engine::TouchEvent&) { return true; };
        addTarget(*eng_, *banner, kBannerPlay.dx, kBannerPlay.dy, kBannerPlay.w, kBannerPlay.h,
                  [this] { closeBanner(); });
        if (testMode_) addTestLabel(*banner, -kBannerWidth / 2, -kBannerHeight / 2);
        banner_ = banner;
    }
    banner->x = W / 2;
    banner->y = position == "bottom" ? H - kBannerHeight / 2 : kBannerHeight / 2;
}

void HouseAds::showInterstitial() {
    if (interstitialShowing()) return;
    loaded_[kInterstitial] = false;  // used up
    const float W = eng_->content.width, H = eng_->content.height;
    auto layer = eng_->newGroup(*eng_->stage.ads);
    auto backdrop = eng_->newRect(*layer, W / 2, H / 2, W, H);
    backdrop->fill = kBackdropColour;
    backdrop->alpha = kBackdropAlpha;
    backdrop->onTouch = [](const engine::TouchEvent&) { return true; };
    auto picture =
        eng_->newImage(*layer, kInterstitialPicture, kInterstitialWidth, kInterstitialHeight, W / 2, H / 2);
    picture->onTouch = [](const engine::TouchEvent&) { return true; };
    float left = W / 2 - kInterstitialWidth / 2, right = W / 2 + kInterstitialWidth / 2,
          top = H / 2 - kInterstitialHeight / 2;
    if (testMode_) addTestLabel(*layer, left, top);
    // Both of its buttons take the child back to the game: "Play now" and the close cross.
    addTarget(*eng_, *layer, W / 2 + kPlayNow.dx, H / 2 + kPlayNow.dy, kPlayNow.w, kPlayNow.h,
              [this] { closeInterstitial(); });
    const float closeX = right - kCloseTarget / 2, closeY = top + kCloseTarget / 2;
    auto cross = eng_->newImage(*layer, kClosePicture, kCloseSize, kCloseSize, closeX, closeY);
    cross->name = "close advert";
    addTarget(*eng_, *layer, closeX, closeY, kCloseTarget, kCloseTarget, [this] { closeInterstitial(); });
    interstitial_ = layer;
    // The keyboard, like the finger, reaches nothing under the advert while it shows.
    std::weak_ptr<engine::Group> shown = layer;
    eng_->input.keysHeld = [shown] { return !shown.expired(); };
}

void HouseAds::addTestLabel(engine::Group& parent, float left, float top) {
    engine::TextStyle style;
    style.size = kTestLabelSize;
    engine::Size s = eng_->renderer.measureText(style, kTestLabel);
    float w = s.w + 2 * kTestLabelPadX, h = s.h + 2 * kTestLabelPadY;
    auto back = eng_->newRect(parent, left + w / 2, top + h / 2, w, h, h / 2);
    back->fill = kTestLabelBack;
    eng_->newText(parent, kTestLabel, left + w / 2, top + h / 2, style, {1, 1, 1, 1});
}

}  // namespace wordlark
