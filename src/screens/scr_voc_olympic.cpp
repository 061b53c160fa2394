// The quiz hub: the ranking board above, three draggable category pictures that start a quiz, five fish
// swimming over everything, a water effect on top, the player's standing on the bottom bar, and Home.
#include <memory>

#include "app/app.h"
#include "app/category.h"
#include "app/player_session.h"
#include "net/player_record.h"
#include "screens/home_button.h"
#include "screens/hub/category_carousel.h"
#include "screens/hub/fish_tank.h"
#include "screens/hub/player_status.h"
#include "screens/hub/ranking_board.h"
#include "screens/hub/water_effect.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

constexpr const char* kSceneName = "scr_voc_olympic";
constexpr double kQuizFadeMs = 250;
constexpr float kBarHeight = 50;
constexpr float kBarFromBottom = 20;
constexpr float kHomeX = 50, kHomeFromBottom = 70;

class scr_voc_olympic : public AppScene {
public:
    explicit scr_voc_olympic(App& a)
        : AppScene(a),
          board_(a),
          carousel_(a.engine(), owner()),
          tank_(a.engine(), owner(), 0, 0, a.W(), a.H()),
          water_(particles()),
          status_(a) {}

    // Build: background, board with its titles, category pictures, bottom bar with the standing, Home.
    void create(const engine::SceneParams&) override {
        app.seedRandom();
        const float W = app.W(), H = app.H();
        eng.newImage(view(), "images/water.png", W, H, W / 2, H / 2);
        board_.build(view());
        carousel_.build(view());
        carousel_.onTap = [this](int id) { openQuiz(id); };
        eng.newImage(view(), "images/yellow_bar.png", W, kBarHeight, W / 2, H - kBarFromBottom);
        status_.build(view(), H - kBarFromBottom - 2);
        newHomeButton(app, view(), kHomeX, H - kHomeFromBottom, [this] { goHome(); });
        // The layers above the screen stay put while the screen slides or fades. The fish swim beneath the
        // ranking rows, so that no fish hides a rank, a name or a score.
        fish_ = eng.newGroup(*eng.stage.overlay);
        rows_ = eng.newGroup(*eng.stage.overlay);
    }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase != engine::Phase::Will) return;
        water_.start(app.W() * 0.5f, app.H() * 0.5f);
        tank_.create(*fish_);
        eng.clock.onFrame([this](double, double) { tank_.swim(); }, owner());
        board_.show(rows_);
        status_.showSummary(levelSummary(app.myapp.gamelevel));
        status_.showRank(app.session().player_rank_position);
        talkToRankingService();
    }

    void hide(engine::Phase phase) override {
        if (phase == engine::Phase::Will)
            eng.scenes.removeHidden();
        else
            leave();
    }

    void destroy() override {
        leave();
        if (rows_) rows_->removeSelf();
        if (fish_) fish_->removeSelf();
    }

private:
    // Empties the layers and lets go of the session's notices; the swimming and the water end with the
    // screen's owner.
    void leave() {
        board_.hide();
        if (fish_) utility::CleanGroup(fish_.get());
        tank_.clear();
        auto& session = app.session();
        session.onRankingReplaced = nullptr;
        session.onRankAnswered = nullptr;
        session.onRankingUnreachable = nullptr;
    }

    // The session registers the player when needed, submits the score, then asks for the rank and the
    // list; the hub shows their answers while it is shown.
    void talkToRankingService() {
        auto& session = app.session();
        session.onRankingReplaced = whileOwned([this] {
            board_.showOfflineNotice(false);
            board_.listReplaced();
        });
        // Without the service the board shows the list it has; when that is the shipped one, it says so.
        session.onRankingUnreachable =
            whileOwned([this] { board_.showOfflineNotice(!app.session().rankingFromService()); });
        session.onRankAnswered = whileOwned([this] { status_.showRank(app.session().player_rank_position); });
        session.refreshStanding();
    }

    void openQuiz(int id) {
        const auto& all = categoryDescriptors();
        const CategoryDescriptor& d = id == 1 ? all[0] : id == 2 ? all[1] : all[2];
        eng.scenes.gotoScene("scr_match_photo", {engine::Transition::CrossFade, kQuizFadeMs, toParams(d)});
    }

    void goHome() {
        eng.scenes.gotoScene("scene_play", slideLeft());
        eng.scenes.removeScene(kSceneName);
    }

    RankingBoard board_;
    CategoryCarousel carousel_;
    FishTank tank_;
    WaterEffect water_;
    PlayerStatus status_;
    engine::GroupPtr rows_, fish_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_voc_olympic(App& app) {
    return std::make_unique<scr_voc_olympic>(app);
}

}  // namespace wordlark
