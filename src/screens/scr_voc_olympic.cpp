// The quiz hub: the ranking board above, three draggable category pictures that start a quiz, five fish
// swimming over everything, a water effect on top, the player's standing on the bottom bar, and Home.
// Beside the pictures, a badge with a picture of each category starts the review round: the child's due
// words from all three.
#include <memory>

#include "app/app.h"
#include "app/category.h"
#include "app/player_session.h"
#include "app/translations.h"
#include "net/player_record.h"
#include "screens/badge_button.h"
#include "screens/home_button.h"
#include "screens/hub/category_carousel.h"
#include "screens/hub/fish_tank.h"
#include "screens/hub/player_status.h"
#include "screens/hub/ranking_board.h"
#include "screens/hub/water_effect.h"
#include "screens/parent/consent_step.h"
#include "screens/parent/parental_gate.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

constexpr const char* kSceneName = "scr_voc_olympic";
constexpr const char* kGrownUpsButtonName = "grown-ups";
constexpr double kQuizFadeMs = 250;
constexpr float kBarHeight = 50;
constexpr float kBarFromBottom = 20;
constexpr float kHomeX = 50, kHomeFromBottom = 70;
// The grown-ups' button: small, in the free water above the board, out of the way of the pictures.
constexpr float kGrownUpsWidth = 88, kGrownUpsHeight = 28, kGrownUpsFromRight = 52, kGrownUpsY = 24;
constexpr float kGrownUpsTextSize = 12;
// Above Home, left of the category pictures.
constexpr float kReviewX = 45, kReviewY = 340, kReviewSize = 64;
const BadgeLook& reviewLook() {
    static const BadgeLook look{{0.36f, 0.72f, 0.33f, 1},
                                {"images/animals/dog.png", "images/fruit/apple.png", "images/food/cake.png"},
                                kReviewSize};
    return look;
}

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
        review_ = newBadgeButton(app, view(), reviewLook(), kReviewX, kReviewY, [this] { openReview(); });
        review_->name = "review";
        eng.newImage(view(), "images/yellow_bar.png", W, kBarHeight, W / 2, H - kBarFromBottom);
        status_.build(view(), H - kBarFromBottom - 2);
        newHomeButton(app, view(), kHomeX, H - kHomeFromBottom, [this] { goHome(); });
        // The layers above the screen stay put while the screen slides or fades. The fish swim beneath the
        // ranking rows, so that no fish hides a rank, a name or a score, and beneath the grown-ups' button,
        // so that no fish takes a grown-up's tap; the grown-ups' check and the consent step lie above all.
        fish_ = eng.newGroup(*eng.stage.overlay);
        rows_ = eng.newGroup(*eng.stage.overlay);
        corner_ = eng.newGroup(*eng.stage.overlay);
        grownUps_ = eng.newGroup(*eng.stage.overlay);
    }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase != engine::Phase::Will) return;
        water_.start(app.W() * 0.5f, app.H() * 0.5f);
        tank_.create(*fish_);
        eng.clock.onFrame([this](double, double) { tank_.swim(); }, owner());
        board_.show(rows_);
        buildGrownUpsButton(app.W());
        status_.showSummary(levelSummary(app.myapp.gamelevel));
        showStanding();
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
        if (corner_) corner_->removeSelf();
        if (grownUps_) grownUps_->removeSelf();
    }

private:
    // Empties the layers and lets go of the session's notices; the swimming and the water end with the
    // screen's owner.
    void leave() {
        board_.hide();
        if (fish_) utility::CleanGroup(fish_.get());
        if (corner_) utility::CleanGroup(corner_.get());
        if (grownUps_) utility::CleanGroup(grownUps_.get());
        tank_.clear();
        auto& session = app.session();
        session.onRankingReplaced = nullptr;
        session.onRankAnswered = nullptr;
        session.onRankingUnreachable = nullptr;
    }

    // The session registers the player when needed, submits the score, then asks for the rank and the
    // list (before a grown-up agreed: only the list); the chain goes on, and the hub shows its answers,
    // only while the hub is shown.
    void talkToRankingService() {
        auto& session = app.session();
        session.onRankingReplaced = whileOwned([this] {
            board_.showOfflineNotice(false);
            board_.listReplaced();
        });
        // Without the service the board shows the list it has; when that is the shipped one, it says so.
        session.onRankingUnreachable =
            whileOwned([this] { board_.showOfflineNotice(!app.session().rankingFromService()); });
        session.onRankAnswered = whileOwned([this] { showStanding(); });
        session.refreshStanding(stillOwned());
    }

    void showStanding() {
        auto& session = app.session();
        if (session.sharesWithBoard())
            status_.showRank(session.player_rank_position);
        else
            status_.showOnDevice();
    }

    // A small button that leads a grown-up, through the check, to the consent step.
    void buildGrownUpsButton(float W) {
        const float x = W - kGrownUpsFromRight;
        auto button =
            eng.newRect(*corner_, x, kGrownUpsY, kGrownUpsWidth, kGrownUpsHeight, kGrownUpsHeight / 2);
        button->fill = {1, 1, 1, 0.85f};
        button->stroke = {0.2f, 0.35f, 0.6f, 1};
        button->strokeWidth = 2;
        button->name = kGrownUpsButtonName;
        auto label = eng.newText(*corner_, std::string(uiText("grown-ups", app.lang())), x, kGrownUpsY,
                                 app.boldFont(kGrownUpsTextSize), {0.15f, 0.25f, 0.5f, 1});
        if (label->width > kGrownUpsWidth - 12)
            label->xScale = label->yScale = (kGrownUpsWidth - 12) / label->width;
        button->onTouch = [this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) openGrownUps();
            return true;
        };
    }

    void openGrownUps() {
        if (!grownUps_ || grownUps_->numChildren() > 0) return;
        openParentalGate(app, *grownUps_, whileOwned([this] {
                             openConsentStep(app, *grownUps_, whileOwned([this](ConsentAnswer answer) {
                                                 consentGiven(answer);
                                             }));
                         }));
    }

    // The grown-up answered: on the board the hub's talk with the service starts now; kept on the device,
    // the standing says so.
    void consentGiven(ConsentAnswer answer) {
        showStanding();
        if (answer == ConsentAnswer::Board) talkToRankingService();
    }

    void openQuiz(int id) {
        const auto& all = categoryDescriptors();
        const CategoryDescriptor& d = id == 1 ? all[0] : id == 2 ? all[1] : all[2];
        eng.scenes.gotoScene("scr_match_photo", {engine::Transition::CrossFade, kQuizFadeMs, toParams(d)});
    }

    void openReview() {
        eng.scenes.gotoScene("scr_match_photo",
                             {engine::Transition::CrossFade, kQuizFadeMs, nlohmann::json{{"review", true}}});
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
    engine::GroupPtr rows_, fish_, corner_, grownUps_;
    std::shared_ptr<engine::ImageButton> review_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_voc_olympic(App& app) {
    return std::make_unique<scr_voc_olympic>(app);
}

}  // namespace wordlark
