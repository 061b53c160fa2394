/*
 * Builds the application around the engine, runs its start-up, and carries the current child's
 * settings into the language, the adverts and the loaded data. Start-up fills the shared values
 * step by step, and later steps read what earlier ones stored, so their order matters. The same
 * loading and applying of settings serves both the start and a change of child. The engine holds
 * callbacks into this object for Back, touches, the clock and adverts, so the engine must outlive
 * it, and the destructor ends the screens before the members go.
 */
#include "app/app.h"

#include <ctime>

#include "app/bitmap_fonts.h"
#include "app/content_size.h"
#include "app/font_table.h"
#include "app/language.h"
#include "app/loading.h"
#include "app/player_session.h"
#include "app/screen_registry.h"
#include "gesture/lib_gesture.h"
#include "net/ranking_client.h"

namespace wordlark {

namespace {
constexpr double kLearningSaveEveryMs = 1000;
}  // namespace

// Members are built in the order the class declares them, not the order listed here: the client
// comes before the session that refers to it, and is destroyed after it.
App::App(engine::Engine& engine, Settings settings)
    : util(engine.files, engine.console),
      engine_(engine),
      settings_(std::move(settings)),
      family_(engine.files, engine.console),
      ranking_(std::make_unique<RankingClient>(engine.http, engine.console, engine.files, engine.system,
                                               settings_.rankingUrl)),
      session_(std::make_unique<PlayerSession>(*this, *ranking_)),
      learning_(engine.console) {
    engine_.renderer.setFonts(wordlarkFontTable());
    registerScreens(*this);
    // Both callbacks look the button up afresh, so Back follows the screen shown at that moment.
    // The second one tests for null again because the screen may have changed since the first was
    // asked.
    engine_.back.taken = [this] { return shownHomeAction() != nullptr; };
    engine_.back.act = [this] {
        const HomeAction* home = shownHomeAction();
        if (!home) return;
        std::function<void()> act = home->act;  // the action may make screens, and with them home buttons
        act();
    };
}

App::~App() {
    // The Back callbacks capture this object, so they are dropped before anything they look at is
    // taken down.
    engine_.back = {};
    // Screens hold the app: they end before it does.
    engine_.scenes.destroyAll();
    // Closed after the screens are gone, since they report to this record. The touch listener is
    // removed next, while the recogniser it calls still exists.
    learning_.close();
    if (gestureListener_) engine_.input.removeUnconsumedListener(gestureListener_);
}

void App::seedRandom() {
    // The clock counts whole seconds, so two runs started within the same second get the same
    // seed.
    engine_.rng.seed(fixedSeed ? *fixedSeed : static_cast<std::uint64_t>(std::time(nullptr)));
}

// The start-up in its fixed order. The content size was fixed before the engine was built (the renderer
// needs it), and the particle systems print no diagnostics unless a test asks them to.
void App::startup() {
    startupBeforeMenu();
    openMainMenu();
}

// The settings are read in the shared-record step but applied only near the end: applying them
// needs the device language and the advert ids, which the platform and language steps set in
// between.
void App::startupBeforeMenu() {
    engine_.system.hideStatusBar();
    resetSharedRecord();
    registerBitmapFonts(*this);
    setApplicationValues();
    loadSharedSounds();
    emptyPlayerRecords();
    applyPlatformSettings();
    setSystemBars();
    useAmbientAudioWhereSupported();
    chooseInterfaceLanguage();
    applyChildSettings();
    // What the screens reported reaches the learning record's file once a second.
    engine_.clock.every(
        kLearningSaveEveryMs, 0, [this] { learning_.save(); }, this);
}

bool App::loadAheadStep() {
    // The call that runs the last piece still returns true; the next one returns false. With three
    // pieces, calls one to three return true and the fourth false. The counter is not reset, so
    // the pieces run ahead once in the life of the app.
    if (loadedPieces_ >= kLoadingPieces) return false;
    runLoadingPiece(*this, loadedPieces_++);
    loadedAhead_ = loadedPieces_ == kLoadingPieces;
    return true;
}

void App::openMainMenu() {
    // The main menu, without a transition.
    engine_.scenes.gotoScene("scene_play");
    // If the menu did not take the flag while it was being opened, it is dropped here, so that a
    // menu opened later does its own loading.
    loadedAhead_ = false;
}

bool App::takeLoadedAhead() {
    bool ahead = loadedAhead_;
    loadedAhead_ = false;
    return ahead;
}

void App::resetSharedRecord() {
    myapp.db.close();
    myapp.adProvider = &engine_.ads;
    // Saves that an earlier run did not finish left their temporary files behind; then the children's
    // folders (a device from before several children has its child moved into the first one).
    removeInterruptedSaves(*this);
    // Opening the family points the documents folder at the current child's folder. The clean-up
    // therefore runs on both sides of it, and the settings are read only afterwards.
    family_.open();
    removeInterruptedSaves(*this);
    loadChildSettings();
}

void App::loadChildSettings() {
    auto text = engine_.files.read(kChildSettingsFile, engine::Folder::Documents);
    if (!text) {
        childSettings_ = ChildSettings{};
        return;
    }
    // Parsing without exceptions turns broken text into a discarded value, which is not an object
    // and so takes the set-aside branch below. Valid JSON of another kind, such as a list, goes
    // the same way.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    std::string problems;
    childSettings_ = ChildSettings::fromJson(j, &problems);
    if (!j.is_object()) {
        // Kept aside, not overwritten by the next save.
        std::string aside =
            engine_.files.setAside(kChildSettingsFile, engine::Folder::Documents,
                                   ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))));
        console().line(std::string(kChildSettingsFile) + " of the child is not a JSON object; " +
                       (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                       "; using defaults");
    } else if (!problems.empty())
        console().line(std::string(kChildSettingsFile) + " of the child has unusable values (" + problems +
                       "); those keep their defaults");
}

void App::saveChildSettings(const ChildSettings& s) {
    childSettings_ = s;
    util.savedata(kChildSettingsFile, engine::Folder::Documents, s.toJson());
    applyChildSettings();
}

// The language and the adverts follow the settings at once; the music, the quiz clock and the spoken words
// are read by the screens when they start.
void App::applyChildSettings() {
    // Worked out from the device language each time, not from the language in use, so that a
    // choice the grown-ups take back can return to what the device asked for.
    const std::string lang = interfaceLanguage(childSettings_, deviceLang_);
    if (lang != values.lang) {
        values.lang = lang;
        console().line(" lang :\t" + values.lang + " (set by the grown-ups)");
    }
    // The two flags let the advert service be initialised once per run. Allowed, then off, then on
    // again gives init, hide, load; repeated calls with unchanged settings do nothing. A start
    // with adverts off leaves both flags false, and init waits until they are allowed.
    if (advertsAllowed() && !adsStarted_) {
        adsStarted_ = true;
        engine_.ads.init(myapp.appID, settings_.adsTestMode,
                         [this](const engine::AdEvent& e) { onAdvertEvent(e); });
    } else if (!advertsAllowed() && adsStarted_ && !adsHidden_) {
        adsHidden_ = true;
        engine_.ads.hide("banner");
    } else if (advertsAllowed() && adsHidden_) {
        // Back on: a banner is asked for again, and shown when it comes.
        adsHidden_ = false;
        engine_.ads.load("banner", values.bannerUnitID);
    }
}

void App::switchChild(std::size_t child) {
    // When the switch is refused, the current child's settings and data stay as they are.
    if (!family_.switchTo(child)) return;
    reloadChild();
}

void App::reloadChild() {
    removeInterruptedSaves(*this);
    loadChildSettings();
    // The settings are applied before the loading step, so it already runs with this child's
    // language. The callback comes last, when the new child's data is in place.
    applyChildSettings();
    // What the session learnt in this run belonged to the child before.
    session_->childChanged();
    runLoadingStep(*this);
    if (onChildChanged) onChildChanged();
}

const learning::ProgressReader* App::progress() const {
    // A source that is set decides alone: if it returns null, the app's own record is not used
    // instead.
    return progressSource ? progressSource() : &learning_;
}

void App::setApplicationValues() {
    values.W_ = engine_.content.width;
    values.H_ = engine_.content.height;
    // A starting value until the language step replaces it with the device's choice.
    values.lang = "en";
    values.animals_list = nlohmann::json::array();
}

// The three shared sounds, loaded whole.
void App::loadSharedSounds() {
    myapp.sounds.Music = engine_.audio.load("music/Day_With_Kate_060_sec_mp3.mp3");
    myapp.sounds.good = engine_.audio.load("music/claphand.mp3");
    myapp.sounds.bad = engine_.audio.load("music/bad.mp3");
}

// Empty records until the main menu loads the files.
void App::emptyPlayerRecords() {
    session_->adopt(nlohmann::json::object());
    myapp.gamelevel = nlohmann::json::object();
    myapp.ranking_data = nlohmann::json::object();
    myapp.img_index = 1;
}

void App::applyPlatformSettings() {
    // Every platform that is not "android" takes the iOS ids, theme and sizes.
    const bool android = engine_.system.info().platform == "android";
    const AdIds& ids = android ? settings_.android : settings_.ios;
    myapp.theme = android ? "widget_theme_android" : "widget_theme_ios";
    myapp.fontBold = android ? "Droid Sans Bold" : "HelveticaNeue";
    myapp.inputFontSize = android ? 14 : 18;
    myapp.tHeight = android ? 40 : 30;
    myapp.appID = ids.appID;
    values.bannerUnitID = ids.bannerUnitID;
    myapp.interstitialUnitID = ids.interstitialUnitID;
}

void App::setSystemBars() {
    const auto& info = engine_.system.info();
    // Sticky immersive mode arrived with Android API level 19: level 18 gets "lowProfile", level
    // 19 and a platform that reports no level get "immersiveSticky".
    engine_.system.setSystemBarMode(info.androidApiLevel && *info.androidApiLevel < 19 ? "lowProfile"
                                                                                       : "immersiveSticky");
}

void App::useAmbientAudioWhereSupported() {
    if (!engine_.system.info().audioMixModeSupported) return;
    engine_.system.setAmbientAudio();
    console().line("audio mix mode ambient is supported");
}

void App::chooseInterfaceLanguage() {
    myapp.loc_lang = engine_.system.info().languagePreference;
    console().line(" loc_lang :\t" + myapp.loc_lang);
    // The device's choice is also kept apart, because the child settings may override the language
    // in use.
    values.lang = deviceLang_ = chooseLanguage(myapp.loc_lang);
    console().line(" lang :\t" + values.lang);
}

void App::onAdvertEvent(const engine::AdEvent& e) {
    if (onAdEvent) onAdEvent(e);
    if (e.phase == "init") {
        engine_.ads.load("banner", values.bannerUnitID);
        engine_.ads.load("interstitial", myapp.interstitialUnitID);
    } else if (e.phase == "loaded" && e.kind == "banner" && advertsAllowed()) {
        engine_.ads.show("banner", "top");
    }
}

lib_gesture& App::gesture() {
    if (!gesture_) {
        gesture_ = std::make_unique<lib_gesture>(engine_.console);
        // The listener is added together with the recogniser, so later calls do not register it
        // twice. Its id is kept for the destructor.
        gestureListener_ = engine_.input.addUnconsumedListener(
            [this](const engine::TouchEvent& e) { gesture_->Start(e.phase, e.x, e.y); });
    }
    return *gesture_;
}

engine::TextStyle App::font(const std::string& name, float size) const {
    engine::TextStyle s;
    s.font = name;
    s.size = size;
    s.cjk = chineseFormOf(values.lang);
    return s;
}

void App::addHomeAction(const std::shared_ptr<engine::DisplayObject>& button, std::function<void()> act) {
    // The button is held weakly, so being registered does not keep it alive after its screen is
    // gone.
    homeActions_.push_back({button, std::move(act)});
}

const App::HomeAction* App::shownHomeAction() {
    // Entries whose button has died are dropped first. This moves the rest, so a pointer returned
    // earlier is no longer valid after another call.
    std::erase_if(homeActions_, [](const HomeAction& h) { return h.button.expired(); });
    engine::Scene* shown = engine_.scenes.current();
    if (!shown) return nullptr;
    for (const HomeAction& h : homeActions_) {
        std::shared_ptr<engine::DisplayObject> button = h.button.lock();
        const engine::DisplayObject* o = button.get();
        bool visible = true;
        // Climbs from the button to the root of the shown screen. A button on another screen runs
        // out of parents and ends at null, so it is passed over; one hidden group on the way also
        // rules it out. The loop stops before the root itself, whose visibility is tested
        // separately below.
        for (; o && o != &shown->view(); o = o->parent()) visible = visible && o->visible;
        if (o && visible && shown->view().visible) return &h;
    }
    return nullptr;
}

std::shared_ptr<engine::ImageButton> App::newButton(engine::Group& parent, const std::string& picture,
                                                    const std::string& pressed, float w, float h, float x,
                                                    float y,
                                                    std::function<void(engine::ImageButton&)> onRelease) {
    engine::ImageButton::Options o;
    o.picture = picture;
    o.pressedPicture = pressed;
    o.width = w;
    o.height = h;
    o.onRelease = std::move(onRelease);
    auto b = std::make_shared<engine::ImageButton>(engine_.renderer, engine_.input, std::move(o));
    b->x = x;
    b->y = y;
    parent.insertObject(b);
    return b;
}

}  // namespace wordlark
