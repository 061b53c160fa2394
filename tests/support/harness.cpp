/*
 * Turns HarnessOptions into a running Platform and then plays its user. Touches all pass through
 * touch, which spends one frame on each event, so a gesture also moves the virtual clock. The
 * picture and text queries walk the stage from its root and hand back pointers into the live
 * display tree. tapPicture joins the two halves: it finds an object, converts its centre to
 * content coordinates and taps there.
 */
#include "support/harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/widgets/image_button.h"

namespace wordlark::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "wordlark-test-XXXXXX").string();
    // mkdtemp rewrites the X's in place, so it needs the writable buffer of tmpl; path_ copies the
    // result before tmpl goes.
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The fallback /tmp was not made by this object and must never be removed. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    if (path_ != "/tmp") fs::remove_all(path_, ec);
}

std::string Harness::sourceDir() { return WORDLARK_SOURCE_DIR; }

std::string Harness::resources() const {
    return options_.resourceDir.empty() ? sourceDir() + "/assets" : options_.resourceDir;
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    std::string tmpl = (fs::temp_directory_path() / "wordlark-harness-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    root_ = made ? made : "/tmp/wordlark-harness";
    // Only a folder that mkdtemp made is deleted by the destructor; the fixed fallback path is
    // left in place.
    ownsRoot_ = made != nullptr;
    // A folder given by the test is used as it stands and is not part of root_, so its contents
    // outlive this harness and a second one can open them.
    documents_ = options_.documentsDir.empty() ? root_ + "/documents" : options_.documentsDir;
    temporary_ = root_ + "/temporary";
    PlatformOptions po;
    po.headless = true;
    po.system.platform = options_.platform;
    po.system.androidApiLevel = options_.apiLevel;
    po.system.model = options_.model;
    po.system.pixelWidth = options_.pixelWidth;
    po.system.pixelHeight = options_.pixelHeight;
    po.system.languagePreference = options_.lang;
    po.system.audioMixModeSupported = options_.audioMixSupported;
    po.settings.rankingUrl = options_.rankingUrl;
    po.settings.documentsDir = documents_;
    po.settings.temporaryDir = temporary_;
    po.settings.resourceDir = resources();
    po.settings.speakQuizWords = options_.speakQuizWords;
    po.settings.consent = options_.consent;
    po.settings.consentPhoto = options_.consentPhoto;
    po.fakeHttp = options_.fakeHttp;
    po.fakeAds = true;
    po.fakeCamera = !options_.desktopCamera;
    po.desktopCamera = options_.desktopCamera;
    po.mixerAudio = options_.mixerAudio;
    po.seed = options_.seed;
    po.echoConsole = options_.echoConsole;
    platform_ = std::make_unique<Platform>(po);
    // With start off, or a platform that is not ok, no frame has run when the constructor returns.
    if (options_.start && platform_->ok()) start();
}

std::string Harness::documents() const {
    if (!platform_ || !platform_->ok()) return documents_;
    return platform_->engine().files.dir(engine::Folder::Documents);
}

Harness::~Harness() {
    // Members are destroyed only after this body, so without the explicit reset the folders would
    // be removed while the platform still exists.
    platform_.reset();
    std::error_code ec;
    if (ownsRoot_) fs::remove_all(root_, ec);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) platform_->frame(kFrameMs);
}

// Whole frames first, then one shorter frame for the remainder: 40 ms is two frames (33.33 ms) and
// a rest of 6.67 ms. The 1e-6 absorbs rounding, so 100 ms comes out as six frames and no sliver of
// a seventh.
void Harness::advance(double ms) {
    double target = now() + ms;
    while (now() + kFrameMs <= target + 1e-6) platform_->frame(kFrameMs);
    double rest = target - now();
    if (rest > 1e-6) platform_->frame(rest);
}

// Every event carries the point of the latest press, so a move or release still tells where its
// gesture began.
void Harness::touch(engine::TouchPhase phase, float x, float y) {
    if (phase == engine::TouchPhase::Began) {
        downX_ = x;
        downY_ = y;
    }
    platform_->frame(kFrameMs, {{phase, x, y, downX_, downY_, 0}});
}

void Harness::press(float x, float y) { touch(engine::TouchPhase::Began, x, y); }
void Harness::move(float x, float y) { touch(engine::TouchPhase::Moved, x, y); }
void Harness::release(float x, float y) { touch(engine::TouchPhase::Ended, x, y); }
void Harness::cancel(float x, float y) { touch(engine::TouchPhase::Cancelled, x, y); }

void Harness::tap(float x, float y) {
    press(x, y);
    release(x, y);
}

// The time is rounded up to whole frames: 200 ms gives 12 moves, and press and release add a frame
// each. Even 0 ms makes one move, and the last move always has p = 1, the end point.
void Harness::drag(float x1, float y1, float x2, float y2, double ms) {
    press(x1, y1);
    int steps = std::max(1, static_cast<int>(std::ceil(ms / kFrameMs)));
    for (int i = 1; i <= steps; ++i) {
        float p = static_cast<float>(i) / static_cast<float>(steps);
        move(x1 + (x2 - x1) * p, y1 + (y2 - y1) * p);
    }
    release(x2, y2);
}

// Neither key nor text runs a frame, unlike touches and back.
void Harness::key(const std::string& name) { platform_->key({engine::KeyEvent::Kind::Down, name, ""}); }
void Harness::text(const std::string& utf8) { platform_->key({engine::KeyEvent::Kind::Text, "", utf8}); }
void Harness::back() {
    eng().system.requestBack();
    frames(1);
}

namespace {

const std::string* pictureOf(const engine::DisplayObject& o) {
    if (auto* img = dynamic_cast<const engine::Image*>(&o)) return &img->picture();
    return nullptr;
}

}  // namespace

// The order is that of the tree walk, and findPicture takes the first. Look objects up again after
// running frames, as the tree may have changed.
std::vector<engine::DisplayObject*> Harness::findPictures(const std::string& picture, bool visibleOnly) {
    std::vector<engine::DisplayObject*> out;
    eng().stage.root->forEach([&](engine::DisplayObject& o) {
        const std::string* p = pictureOf(o);
        if (p && *p == picture && (!visibleOnly || o.effectivelyVisible())) out.push_back(&o);
    });
    return out;
}

engine::DisplayObject* Harness::findPicture(const std::string& picture, bool visibleOnly) {
    auto all = findPictures(picture, visibleOnly);
    return all.empty() ? nullptr : all.front();
}

std::vector<engine::Text*> Harness::allTexts(bool visibleOnly) {
    std::vector<engine::Text*> out;
    eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (auto* t = dynamic_cast<engine::Text*>(&o))
            if (!visibleOnly || o.effectivelyVisible()) out.push_back(t);
    });
    return out;
}

std::vector<engine::Text*> Harness::findTexts(const std::string& text, bool visibleOnly) {
    std::vector<engine::Text*> out;
    for (auto* t : allTexts(visibleOnly))
        if (t->text() == text) out.push_back(t);
    return out;
}

engine::Text* Harness::findText(const std::string& text, bool visibleOnly) {
    auto all = findTexts(text, visibleOnly);
    return all.empty() ? nullptr : all.front();
}

// The local origin lies at the anchor, so the centre is offset by (0.5 - anchor) times the size:
// at width 100, anchor 0 gives 50, anchor 0.5 gives 0 and anchor 1 gives -50.
engine::Vec2 Harness::centre(const engine::DisplayObject& o) const {
    engine::Affine m = o.worldTransform();
    float cx = (0.5f - o.anchor.x) * o.width, cy = (0.5f - o.anchor.y) * o.height;
    return m.apply({cx, cy});
}

// True means that the tap was sent, not that this object received it.
bool Harness::tapPicture(const std::string& picture) {
    auto* o = findPicture(picture);
    if (!o) return false;
    auto c = centre(*o);
    tap(c.x, c.y);
    return true;
}

size_t Harness::consoleCount(const std::string& line) {
    size_t n = 0;
    for (const auto& l : console()) n += l == line;
    return n;
}

bool Harness::consoleHasPrefix(const std::string& prefix) {
    // rfind with position 0 can match only at the start of the line.
    for (const auto& l : console())
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

bool Harness::waitForScene(const std::string& name, double maxMs) {
    double end = now() + maxMs;
    while (now() < end) {
        if (scene() == name && !eng().scenes.transitioning()) return true;
        frames(1);
    }
    // Looks once more because the last frame may both finish the transition and reach the time
    // limit; with maxMs 0 this is the only look.
    return scene() == name && !eng().scenes.transitioning();
}

}  // namespace wordlark::testing
