#include "app/house_ads.h"

#include <vector>

#include "engine/widgets/image_button.h"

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
constexpr float kCloseInset = 4;  // from the advert's top and right edges
constexpr engine::Color kBackdropColour{0, 0, 0, 1};
constexpr float kBackdropAlpha = 0.6f;

constexpr const char* kTestLabel = "Test advert";
constexpr float kTestLabelSize = 9;
constexpr float kTestLabelPadX = 4, kTestLabelPadY = 2;
constexpr engine::Color kTestLabelBack{0.15f, 0.15f, 0.15f, 0.75f};

bool knownKind(const std::string& kind) { return kind == kBanner || kind == kInterstitial; }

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
    if (kind == kBanner) showBanner(position);
    else showInterstitial();
    events_.push_back({"shown", kind});
}

void HouseAds::closeInterstitial() {
    if (interstitialShowing()) closeRequested_ = true;
}

void HouseAds::poll() {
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
    std::vector<const char*> pictures = kind == kBanner ? std::vector<const char*>{kBannerPicture}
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
        // What the child sees is what takes the touch; a house banner leads nowhere.
        picture->onTouch = [](const engine::TouchEvent&) { return true; };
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
    auto picture = eng_->newImage(*layer, kInterstitialPicture, kInterstitialWidth, kInterstitialHeight, W / 2, H / 2);
    picture->onTouch = [](const engine::TouchEvent&) { return true; };
    float left = W / 2 - kInterstitialWidth / 2, right = W / 2 + kInterstitialWidth / 2, top = H / 2 - kInterstitialHeight / 2;
    if (testMode_) addTestLabel(*layer, left, top);
    engine::ImageButton::Options o;
    o.picture = kClosePicture;
    o.width = kCloseSize;
    o.height = kCloseSize;
    o.onRelease = [this](engine::ImageButton&) { closeInterstitial(); };
    auto close = std::make_shared<engine::ImageButton>(eng_->renderer, eng_->input, std::move(o));
    close->x = right - kCloseInset - kCloseSize / 2;
    close->y = top + kCloseInset + kCloseSize / 2;
    close->name = "close advert";
    layer->insertObject(close);
    interstitial_ = layer;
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
