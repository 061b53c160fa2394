#pragma once
// The application object: owns the shared state record, the application-wide values, the settings and
// the app's modules, and runs the start-up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/child_settings.h"
#include "app/family.h"
#include "app/myapp.h"
#include "app/settings.h"
#include "app/utility.h"
#include "engine/engine.h"
#include "engine/widgets/image_button.h"
#include "learning/record.h"

namespace wordlark {

namespace learning {
class ProgressReader;
}

class lib_gesture;
class PlayerSession;
class RankingClient;

class App {
public:
    App(engine::Engine& engine, Settings settings);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up, in its fixed order, ending at the main menu. `seed` fixes the random generator.
    void startup();
    // The same start in steps, for a host that gives each step a frame of its own (the web page, where
    // one long task holds up a slow phone): startupBeforeMenu(), then loadAheadStep() until it returns
    // false (the main menu's loading step, a piece a call), then openMainMenu(). Nothing else runs in
    // between: no engine step, so no touch, timer or save can come between the pieces.
    void startupBeforeMenu();
    bool loadAheadStep();
    void openMainMenu();
    // True once, for the main menu created right after its loading step was run ahead.
    bool takeLoadedAhead();

    engine::Engine& engine() { return engine_; }
    engine::Console& console() { return engine_.console; }
    const Settings& settings() const { return settings_; }
    const std::string& lang() const { return values.lang; }
    float W() const { return values.W_; }
    float H() const { return values.H_; }

    // Seeds the random generator: with the fixed seed when one was given, else the clock in whole seconds.
    void seedRandom();
    std::optional<std::uint64_t> fixedSeed;

    // The stroke recogniser; loading it (the first call) starts it listening to unconsumed touches.
    lib_gesture& gesture();
    bool gestureLoaded() const { return gesture_ != nullptr; }

    // Text style in a named font; Chinese characters use the face of the interface language.
    engine::TextStyle font(const std::string& name, float size) const;
    engine::TextStyle systemFont(float size) const { return font("system", size); }
    engine::TextStyle boldFont(float size) const { return font(myapp.fontBold, size); }

    // An image button placed and inserted into `parent`.
    std::shared_ptr<engine::ImageButton> newButton(engine::Group& parent, const std::string& picture,
                                                   const std::string& pressed, float w, float h, float x,
                                                   float y,
                                                   std::function<void(engine::ImageButton&)> onRelease);

    // The platform's Back does what the home button of the screen shown now does, when that button is
    // shown; on a screen without one (the main menu) Back is the platform's. Every home button is
    // registered here as it is made (newHomeButton), and forgotten with it.
    void addHomeAction(const std::shared_ptr<engine::DisplayObject>& button, std::function<void()> act);

    // The ranking service client: the protocol only.
    RankingClient& ranking() { return *ranking_; }
    // The player session: the player record and what the service is asked about the player, for the run.
    PlayerSession& session() { return *session_; }
    const PlayerSession& session() const { return *session_; }

    // The current child's learning record, opened by the loading step beside the quiz database. The
    // screens report to it through its LearningEvents side; the review round, the sticker book and the
    // parent area read it through its ProgressReader side.
    learning::LearningRecord& learning() { return learning_; }
    // The children of this device; the documents folder is the current child's folder.
    Family& family() { return family_; }
    // Makes `child` the one who plays: the documents folder points at their folder, their settings apply
    // and what the loading step builds is built again from their files.
    void switchChild(std::size_t child);
    // After a child was added or removed: the current child's settings and files, as at a switch.
    void reloadChild();

    // What the grown-ups set for the current child; saveChildSettings() keeps it and applies it at once.
    const ChildSettings& childSettings() const { return childSettings_; }
    void saveChildSettings(const ChildSettings& s);
    // Adverts run only when the deployment allows them and the grown-ups did not turn them off.
    bool advertsAllowed() const { return settings_.adsEnabled && childSettings_.adverts; }
    // The interface language the device's preference chose at start-up.
    const std::string& deviceLanguage() const { return deviceLang_; }

    // The current child's learning record, read side; nullptr while there is none.
    const learning::ProgressReader* progress() const;
    // Where progress() comes from; unset: the current child's learning record (tests put a table here).
    std::function<const learning::ProgressReader*()> progressSource;
    // Told after the documents folder points at another child's folder (a switch, an add or a removal),
    // once the loading step has run there: a module that keeps a file of the child open opens theirs.
    std::function<void()> onChildChanged;

    MyApp myapp;
    AppValues values;
    utility util;

    // Hook for modules that must be told about advert events (tests, traces).
    std::function<void(const engine::AdEvent&)> onAdEvent;

private:
    // The steps of start-up, in the order it takes them.
    void resetSharedRecord();
    void setApplicationValues();
    void loadSharedSounds();
    void emptyPlayerRecords();
    void applyPlatformSettings();
    void setSystemBars();
    void useAmbientAudioWhereSupported();
    void chooseInterfaceLanguage();
    void onAdvertEvent(const engine::AdEvent& e);
    struct HomeAction {
        std::weak_ptr<engine::DisplayObject> button;
        std::function<void()> act;
    };
    const HomeAction* shownHomeAction();
    std::vector<HomeAction> homeActions_;
    void loadChildSettings();
    void applyChildSettings();
    engine::Engine& engine_;
    Settings settings_;
    Family family_;
    ChildSettings childSettings_;
    std::string deviceLang_ = "en";
    bool adsStarted_ = false;
    bool adsHidden_ = false;
    std::unique_ptr<lib_gesture> gesture_;
    std::unique_ptr<RankingClient> ranking_;
    std::unique_ptr<PlayerSession> session_;
    learning::LearningRecord learning_;
    engine::ListenerId gestureListener_;
    int loadedPieces_ = 0;
    bool loadedAhead_ = false;
};

// Base of every screen: a scene that knows its app.
class AppScene : public engine::Scene {
public:
    explicit AppScene(App& a) : engine::Scene(a.engine()), app(a) {}
    App& app;
};

}  // namespace wordlark
