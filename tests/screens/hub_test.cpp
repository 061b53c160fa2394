// The quiz hub: layout, the draggable category pictures and their snap, the quiz they open, the fish, the
// water effect, the layers above the screen, the service requests and the way out.
#include <gtest/gtest.h>

#include <cmath>

#include "app/player_session.h"
#include "net/ranking_client.h"
#include "screens/hub/fish_tank.h"
#include "screens/hub_fixture.h"

namespace wordlark::testing {
namespace {

constexpr const char* kHub = "scr_voc_olympic";
constexpr float kPictureY = 380;

// Stands in for the quiz screen and keeps the parameters it was opened with.
class QuizProbe : public engine::Scene {
public:
    QuizProbe(engine::Engine& e, std::vector<nlohmann::json>* opened) : engine::Scene(e), opened_(opened) {}
    void create(const engine::SceneParams& params) override { opened_->push_back(params); }

private:
    std::vector<nlohmann::json>* opened_;
};

class HubTest : public ::testing::Test {
protected:
    HubTest() : app_(files()) {
        h().eng().scenes.registerScene("scr_match_photo", [this](engine::Engine& e) {
            return std::make_unique<QuizProbe>(e, &quizzes_);
        });
    }
    static PlayerFiles files() {
        PlayerFiles f;
        f.ranking = rankingRows(12);
        return f;
    }
    Harness& h() { return app_.h(); }
    void openHub() { ASSERT_TRUE(app_.open(kHub)); }

    engine::DisplayObject& picture(int id) {
        static engine::Group missing;  // keeps a failed look-up from crashing the rest of the test
        auto* p = h().findPicture("menu_images/" + std::to_string(id) + ".png", false);
        EXPECT_NE(p, nullptr) << "picture " << id;
        return p ? *p : missing;
    }
    std::array<float, 3> pictureXs() { return {picture(1).x, picture(2).x, picture(3).x}; }

    // The fish bodies, in creation order.
    std::vector<engine::DisplayObject*> fish() {
        std::vector<engine::DisplayObject*> out;
        for (auto* red : h().findPictures(FishTank::kRedPicture, false)) out.push_back(red->parent());
        return out;
    }

    PlayerFilesApp app_;
    std::vector<nlohmann::json> quizzes_;
};

TEST_F(HubTest, BuildsTheScreenWithPicturesAtTheirPlacesAndTheLayersAboveIt) {
    openHub();
    const float W = h().app().W(), H = h().app().H();
    auto* background = h().findPicture("images/water.png");
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->width, W);
    EXPECT_FLOAT_EQ(background->height, H);
    EXPECT_EQ(pictureXs(), (std::array<float, 3>{140, 280, 420}));
    for (int id = 1; id <= 3; ++id) {
        EXPECT_FLOAT_EQ(picture(id).y, kPictureY);
        EXPECT_FLOAT_EQ(picture(id).width, 110);
        EXPECT_FLOAT_EQ(picture(id).height, 144);
        EXPECT_FLOAT_EQ(picture(id).alpha, 1);
        EXPECT_EQ(picture(id).number, id);
    }
    auto* bar = h().findPicture("images/yellow_bar.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->y, H - 20);
    auto* home = h().findPicture("button/btn_home.png");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(h().centre(*home).x, 50);
    EXPECT_EQ(h().centre(*home).y, H - 70);

    // Ranking rows and fish live in the overlay, which no screen transition moves.
    auto overlayHolds = [&](engine::DisplayObject* o) {
        for (auto* p = o->parent(); p; p = p->parent())
            if (p == h().eng().stage.overlay.get()) return true;
        return false;
    };
    auto fishBodies = fish();
    ASSERT_EQ(fishBodies.size(), 5u);
    for (auto* f : fishBodies) EXPECT_TRUE(overlayHolds(f));
    ASSERT_NE(h().findPicture("images/rank_4.png"), nullptr);
    EXPECT_TRUE(overlayHolds(h().findPicture("images/rank_4.png")));
}

TEST_F(HubTest, TheFirstReleaseEvenATapGlidesThePicturesTwentyRight) {
    openHub();
    h().tap(140, kPictureY);
    h().advance(100);
    // Half-way through the 200 ms glide.
    EXPECT_NEAR(picture(1).x, 150, 1.5);
    // The glide is over before the 250 ms cross-fade to the quiz, after which the hub goes.
    h().advance(110);
    ASSERT_TRUE(h().eng().scenes.transitioning());
    EXPECT_EQ(pictureXs(), (std::array<float, 3>{160, 300, 440}));
    EXPECT_FLOAT_EQ(picture(3).alpha, 0.3f);
    EXPECT_EQ(quizzes_.size(), 1u) << "the tap also opened the quiz";
}

TEST_F(HubTest, ReleaseCentresTheLastPictureInsideTheWindow) {
    struct Case {
        const char* what;
        float dragTo;                // picture 1 is dragged from 140 to here
        std::array<float, 3> at;     // after the glide
        std::array<float, 3> alpha;  // set by the window at the release, before the glide
    };
    const Case cases[] = {
        {"picture 1 alone in the window", 100, {160, 300, 440}, {1, 0.3f, 0.3f}},
        {"pictures 1 and 2 in the window: 2 wins", 60, {20, 160, 300}, {1, 1, 0.3f}},
        {"picture 2 alone", -40, {20, 160, 300}, {0.3f, 1, 0.3f}},
        {"pictures 2 and 3: 3 wins", -80, {-120, 20, 160}, {0.3f, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerFilesApp fresh(files());
        fresh.open(kHub);
        fresh.h().drag(140, kPictureY, c.dragTo, kPictureY, 200);
        fresh.h().advance(250);
        for (int id = 1; id <= 3; ++id) {
            auto* p = fresh.h().findPicture("menu_images/" + std::to_string(id) + ".png", false);
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(p->x, c.at[id - 1], 1e-3) << "picture " << id;
            EXPECT_FLOAT_EQ(p->alpha, c.alpha[id - 1]) << "picture " << id;
        }
    }
}

TEST_F(HubTest, DraggingMovesAllThreeTogetherAndDimsThoseOutsideTheWindow) {
    openHub();
    h().press(140, kPictureY);
    h().move(100, kPictureY);
    EXPECT_EQ(pictureXs(), (std::array<float, 3>{100, 240, 380}));
    EXPECT_FLOAT_EQ(picture(1).alpha, 1);
    EXPECT_FLOAT_EQ(picture(2).alpha, 0.3f);  // 240 is not strictly inside
    h().move(99, kPictureY + 40);             // sideways only
    EXPECT_FLOAT_EQ(picture(1).y, kPictureY);
    EXPECT_FLOAT_EQ(picture(2).alpha, 1);
    h().release(99, kPictureY + 40);
    EXPECT_TRUE(quizzes_.empty()) << "a drag is not a tap";
}

TEST_F(HubTest, AReleaseWithNoPictureInTheWindowRepeatsThePreviousSnap) {
    openHub();
    // Nothing inside and no earlier release: the pictures stay where they were left.
    h().drag(140, kPictureY, -300, kPictureY, 200);
    h().advance(250);
    EXPECT_EQ(pictureXs(), (std::array<float, 3>{-300, -160, -20}));

    // A snap of -60 (picture 1 at 100 glides to 160) is repeated by the next empty release.
    h().drag(-160, kPictureY, 140, kPictureY, 200);  // pictures at 0, 140, 280: picture 2 snaps by -20
    h().advance(250);
    EXPECT_EQ(pictureXs(), (std::array<float, 3>{20, 160, 300}));
    h().drag(160, kPictureY, 500, kPictureY, 200);  // 360, 500, 640: none inside, glide by +20 again
    h().advance(250);
    EXPECT_EQ(pictureXs(), (std::array<float, 3>{380, 520, 660}));
    EXPECT_TRUE(quizzes_.empty());
}

TEST_F(HubTest, ATapOpensTheQuizOfThatPictureEvenDuringTheGlide) {
    struct Case {
        int id;
        const char* cate_type;
        const char* home_screen;
        const char* image_path;
        const char* sound_path;
    };
    const Case cases[] = {
        {1, "animals", "scr_animals_list", "images/animals/", "english/animal/"},
        {2, "fruits", "scr_fruit_list", "images/fruit/", "english/fruit/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cate_type);
        PlayerFilesApp fresh(files());
        std::vector<nlohmann::json> opened;
        fresh.h().eng().scenes.registerScene(
            "scr_match_photo", [&](engine::Engine& e) { return std::make_unique<QuizProbe>(e, &opened); });
        fresh.open(kHub);
        // Start a glide, then tap the picture while it moves.
        fresh.h().drag(140, kPictureY, 100, kPictureY, 100);
        fresh.h().frames(2);
        auto* p = fresh.h().findPicture("menu_images/" + std::to_string(c.id) + ".png", false);
        ASSERT_NE(p, nullptr);
        ASSERT_GT(fresh.h().eng().tweens.count(), 0u) << "the glide runs";
        auto at = fresh.h().centre(*p);
        fresh.h().tap(at.x, at.y);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].value("cate_type", ""), c.cate_type);
        EXPECT_EQ(opened[0].value("home_screen", ""), c.home_screen);
        EXPECT_EQ(opened[0].value("image_path", ""), c.image_path);
        EXPECT_EQ(opened[0].value("sound_path", ""), c.sound_path);
        // A cross-fade of 250 ms.
        fresh.h().advance(200);
        EXPECT_TRUE(fresh.h().eng().scenes.transitioning());
        EXPECT_TRUE(fresh.h().waitForScene("scr_match_photo", 100));
    }
}

TEST_F(HubTest, PictureThreeOpensTheFoodQuiz) {
    openHub();
    h().drag(140, kPictureY, -80, kPictureY, 200);  // picture 3 comes to 160
    h().advance(250);
    h().tap(160, kPictureY);
    ASSERT_EQ(quizzes_.size(), 1u);
    EXPECT_EQ(quizzes_[0].value("cate_type", ""), "food");
    EXPECT_EQ(quizzes_[0].value("home_screen", ""), "scr_food_list");
}

TEST_F(HubTest, FishStartNearTheCentreSwimmingRight) {
    const float W = h().app().W(), H = h().app().H();
    h().eng().scenes.gotoScene(kHub, {engine::Transition::SlideLeft, 100, {}});
    auto bodies = fish();
    ASSERT_EQ(bodies.size(), 5u);
    std::vector<engine::Vec2> before;
    for (auto* f : bodies) {
        before.push_back({f->x, f->y});
        // Whole-number offsets from -100 to 100 around the centre.
        for (float offset : {f->x - W / 2, f->y - H / 2}) {
            EXPECT_LE(std::fabs(offset), 100);
            EXPECT_EQ(offset, std::round(offset));
        }
        auto* group = static_cast<engine::Group*>(f);
        ASSERT_EQ(group->numChildren(), 2u);
        EXPECT_TRUE(group->children()[0]->visible);   // red
        EXPECT_FALSE(group->children()[1]->visible);  // blue
    }
    h().frames(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const float dx = bodies[i]->x - before[i].x, dy = bodies[i]->y - before[i].y;
        EXPECT_GE(dx, 2);
        EXPECT_LE(dx, 5);
        EXPECT_LE(std::fabs(dy), 2);
    }
}

TEST_F(HubTest, FishBounceExactlyOntoTheEdgesAndFaceTheWayTheySwim) {
    openHub();
    const float W = h().app().W(), H = h().app().H();
    const float halfW = FishTank::kFishWidth / 2, halfH = FishTank::kFishHeight / 2;
    auto bodies = fish();
    ASSERT_EQ(bodies.size(), 5u);
    std::vector<engine::Vec2> last;
    for (auto* f : bodies) last.push_back({f->x, f->y});
    int horizontalBounces = 0, verticalBounces = 0;
    std::vector<float> speed(bodies.size(), 0);
    for (int frame = 0; frame < 1200; ++frame) {
        h().frames(1);
        for (size_t i = 0; i < bodies.size(); ++i) {
            auto* f = bodies[i];
            const float dx = f->x - last[i].x;
            const bool onLeft = f->x - halfW == 0, onRight = f->x + halfW == W;
            const bool onTop = f->y - halfH == 0, onBottom = f->y + halfH == H;
            // Never beyond an edge.
            ASSERT_GE(f->x - halfW, 0);
            ASSERT_LE(f->x + halfW, W);
            ASSERT_GE(f->y - halfH, 0);
            ASSERT_LE(f->y + halfH, H);
            if (speed[i] == 0) speed[i] = std::fabs(dx);
            if (onTop || onBottom) ++verticalBounces;
            if (onLeft || onRight) {
                ++horizontalBounces;
                // A step cut short by the edge is a bounce: the fish is turned in that very frame. (A full
                // step that ends exactly on the edge is no bounce; the next frame's step of 0 is.)
                const bool bounced = std::fabs(dx) < speed[i];
                if (bounced && onRight) {
                    EXPECT_LT(f->xScale, 0) << "fish " << i << " frame " << frame;
                }
                if (bounced && onLeft) {
                    EXPECT_GT(f->xScale, 0) << "fish " << i << " frame " << frame;
                }
            } else {
                EXPECT_FLOAT_EQ(std::fabs(dx), speed[i]) << "fish " << i << " frame " << frame;
                // Mirrored exactly while it swims left: from a bounce on the right until the one on the left.
                if (dx > 0) {
                    EXPECT_GT(f->xScale, 0) << "fish " << i << " frame " << frame;
                }
                if (dx < 0) {
                    EXPECT_LT(f->xScale, 0) << "fish " << i << " frame " << frame;
                }
            }
            EXPECT_FLOAT_EQ(f->yScale, 1) << "vertical bounces do not mirror";
            last[i] = {f->x, f->y};
        }
    }
    EXPECT_GT(horizontalBounces, 5);
    EXPECT_GT(verticalBounces, 0);
}

TEST_F(HubTest, ATappedFishTurnsBlueAndComesBackRedWithinTenSeconds) {
    openHub();
    auto* body = static_cast<engine::Group*>(fish()[0]);
    auto red = body->children()[0];
    auto blue = body->children()[1];
    // Park the fish over open water, where nothing below takes the touch.
    body->x = 150;
    body->y = 25;
    h().tap(150, 25);
    h().frames(1);
    EXPECT_TRUE(blue->visible);
    h().advance(600);
    EXPECT_FALSE(red->visible);
    EXPECT_TRUE(blue->visible);
    EXPECT_FLOAT_EQ(blue->alpha, 1);
    // Tapping the blue fish does nothing more.
    const auto tweens = h().eng().tweens.count();
    auto at = h().centre(*body);
    h().tap(at.x, at.y);
    EXPECT_EQ(h().eng().tweens.count(), tweens);
    h().advance(2300);  // 2.9 s after the tap: the earliest return is at 3 s
    EXPECT_FALSE(red->visible);
    h().advance(7800);  // 10.7 s: the return (at most 10 s + 0.5 s) is over
    EXPECT_TRUE(red->visible);
    EXPECT_FLOAT_EQ(red->alpha, 1);
    EXPECT_FALSE(blue->visible);
}

TEST_F(HubTest, TheWaterEffectLoopsFromTheCentreWhileTheHubIsShown) {
    openHub();
    auto& particles = h().eng().particles();
    ASSERT_TRUE(particles.hasEmitter("E1"));
    EXPECT_EQ(particles.position("E1").x, h().app().W() / 2);
    EXPECT_EQ(particles.position("E1").y, h().app().H() / 2);
    ASSERT_TRUE(particles.hasPreset("Rings"));
    ASSERT_TRUE(particles.hasPreset("Sparkles"));
    const auto& rings = *particles.preset("Rings");
    EXPECT_EQ(rings.pictures, std::vector<std::string>{"gfx_particles/water_ring.png"});
    EXPECT_EQ(rings.shape, engine::EmissionShape::Disc);
    EXPECT_EQ(rings.radius, 400);
    EXPECT_EQ(rings.blend, engine::BlendMode::Additive);
    EXPECT_FALSE(rings.addEmitterDirection);
    const auto& sparkles = *particles.preset("Sparkles");
    EXPECT_EQ(sparkles.pictures,
              (std::vector<std::string>{"gfx_particles/sparks1.png", "gfx_particles/water_bump.png",
                                        "gfx_particles/sparks1.png"}));
    EXPECT_EQ(sparkles.randomRotation, 360);
    EXPECT_EQ(sparkles.fadeOutDelay, 1000);
    EXPECT_EQ(sparkles.scaleOutDelay, 600);
}

TEST_F(HubTest, HomeGoesToTheMenuAndTheHubLeavesNothingBehind) {
    openHub();
    std::weak_ptr<engine::DisplayObject> fishLayer = fish()[0]->parent()->shared_from_this();
    ASSERT_TRUE(h().tapPicture("button/btn_home.png"));
    ASSERT_TRUE(h().waitForScene("scene_play"));
    h().frames(1);
    EXPECT_FALSE(h().eng().scenes.exists(kHub)) << "Home discards the hub itself";
    EXPECT_TRUE(fishLayer.expired() || fishLayer.lock()->isRemoved());
    EXPECT_EQ(h().findPicture(FishTank::kRedPicture, false), nullptr);
    EXPECT_EQ(h().findPicture("images/rank_4.png", false), nullptr);
    EXPECT_FALSE(h().app().session().onRankingReplaced);
    EXPECT_FALSE(h().app().session().onRankAnswered);
}

TEST_F(HubTest, LeavingForTheQuizDiscardsHiddenScreensAndEmptiesTheLayers) {
    openHub();
    const size_t framesWithHub = h().eng().clock.frameTaskCount();
    ASSERT_TRUE(h().eng().scenes.exists("scene_play"));
    h().tap(140, kPictureY);
    EXPECT_FALSE(h().eng().scenes.exists("scene_play")) << "hiding the hub removes the hidden menu";
    // The layers stay until the hub has been hidden, then they are empty.
    EXPECT_NE(h().findPicture(FishTank::kRedPicture), nullptr);
    ASSERT_TRUE(h().waitForScene("scr_match_photo"));
    EXPECT_EQ(h().findPicture(FishTank::kRedPicture, false), nullptr);
    EXPECT_EQ(h().findPicture("images/rank_4.png", false), nullptr);
    // The particles move on in the engine's own step; the hub's one frame task was the fish.
    EXPECT_LE(h().eng().clock.frameTaskCount() + 1, framesWithHub) << "the fish task is gone";
}

TEST_F(HubTest, TheBottomBarShowsTheLevelSummaryAndTheRank) {
    openHub();
    EXPECT_NE(h().findText("Level:1"), nullptr);
    EXPECT_NE(h().findText("Score:300"), nullptr);
    EXPECT_NE(h().findText("-"), nullptr) << "no rank yet";
    // The rank answered by the service.
    auto& session = h().app().session();
    session.player_rank_position = "42";
    ASSERT_TRUE(session.onRankAnswered);
    session.onRankAnswered();
    EXPECT_NE(h().findText("42"), nullptr);
    // An error page is no rank.
    session.player_rank_position = "<html>oops</html>";
    session.onRankAnswered();
    EXPECT_NE(h().findText("-"), nullptr);
}

// The service requests below go through the ranking client; they check the requests it sends.
TEST(HubServiceTest, ANewPlayerIsRegisteredAndOnlyThenAsksForTheStanding) {
    PlayerFiles files;
    PlayerFilesApp app(files);
    ASSERT_TRUE(app.open(kHub));
    auto& h = app.h();
    ASSERT_EQ(sentTo(h, "player_insert.php?flag=1").size(), 1u);
    EXPECT_TRUE(sentTo(h, "flag=3").empty()) << "no score without an id";
    EXPECT_TRUE(sentTo(h, "player_rank.php").empty());
    EXPECT_TRUE(sentTo(h, "ranking_all.php").empty());
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "77", ""}));
    h.frames(2);
    EXPECT_EQ(sentTo(h, "flag=3&total_score=300&level_reached=1&id=77").size(), 1u);
    EXPECT_TRUE(sentTo(h, "player_rank.php").empty()) << "the standing waits for the score's answer";
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(2);
    EXPECT_EQ(sentTo(h, "player_rank.php?&playerid=77").size(), 1u);
    EXPECT_EQ(sentTo(h, "ranking_all.php?").size(), 1u);
}

// Save on the profile, then straight to the hub while the registration is still out: the hub waits for
// that registration instead of sending its own with the device's defaults.
TEST(HubServiceTest, TheHubWaitsForTheProfilesRegistration) {
    PlayerFiles files;
    PlayerFilesApp app(files);
    auto& h = app.h();
    ASSERT_TRUE(app.open("scr_playerinfo"));
    h.tap(190, 180);  // the name field
    h.text("Zoe");
    h.tap(h.app().W() / 2 - 50, h.app().H() - 50);  // Save
    ASSERT_EQ(sentTo(h, "player_insert.php?flag=1").size(), 1u);
    ASSERT_TRUE(app.open(kHub));
    EXPECT_EQ(sentTo(h, "player_insert.php?flag=1").size(), 1u) << "one registration in flight";
    EXPECT_TRUE(sentTo(h, "flag=3").empty());
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "77", ""}));
    h.frames(2);
    const nlohmann::json record = readJson(app.documents() + "/playerinfo.json")[0];
    EXPECT_EQ(record.at("playername"), "Zoe") << "never back to the defaults";
    EXPECT_EQ(record.at("mysql_player_id"), 77);
    EXPECT_EQ(sentTo(h, "flag=3&total_score=300&level_reached=1&id=77").size(), 1u) << "then the hub's score";
    EXPECT_EQ(sentTo(h, "player_insert.php?flag=1").size(), 1u);
}

TEST(HubServiceTest, AConnectedPlayerSendsTheScoreAndAsksForRankAndList) {
    PlayerFiles files;
    files.playerinfo = nlohmann::json::array({connectedRecord(31)});
    files.ranking = rankingRows(3);
    PlayerFilesApp app(files);
    ASSERT_TRUE(app.open(kHub));
    auto& h = app.h();
    EXPECT_TRUE(sentTo(h, "flag=1").empty()) << "a connected record is not registered again";
    EXPECT_EQ(sentTo(h, "flag=3&total_score=300&level_reached=1&id=31").size(), 1u);
    // The rank and the list would describe the time before the new score: they wait for its answer.
    EXPECT_TRUE(sentTo(h, "player_rank.php").empty());
    EXPECT_TRUE(sentTo(h, "ranking_all.php").empty());
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(2);
    EXPECT_EQ(sentTo(h, "player_rank.php?&playerid=31").size(), 1u);
    ASSERT_EQ(sentTo(h, "ranking_all.php?").size(), 1u);
    EXPECT_TRUE(sentTo(h, ".jpg").empty()) << "other players' photos are never fetched";
    ASSERT_TRUE(h.http().answer("player_rank.php", {false, 200, "5", ""}));
    h.frames(2);
    EXPECT_NE(h.findText("5"), nullptr);
}

// A score refused for its key (the key file is gone): never "saved!"; one new registration under the
// child's values, then the score again under the new id.
TEST(HubServiceTest, ARefusedKeyRegistersTheChildAgainAndResendsTheScore) {
    PlayerFiles files;
    files.playerinfo = nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)});
    PlayerFilesApp app(files);
    ASSERT_TRUE(app.open(kHub));
    auto& h = app.h();
    ASSERT_TRUE(h.http().answer("flag=3", {false, 403, "forbidden", ""}));
    h.frames(2);
    EXPECT_FALSE(h.consoleHas("saved!"));
    EXPECT_TRUE(
        h.consoleHas("the service refused the player key of player 31; registering the player again"));
    ASSERT_EQ(sentTo(h, "player_insert.php?flag=1&playername=TWlh&country=VFc%3D&age=7&gender=F").size(), 1u);
    EXPECT_TRUE(sentTo(h, "player_rank.php").empty());
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "32", ""}));
    h.frames(2);
    EXPECT_EQ(readJson(app.documents() + "/playerinfo.json")[0].at("mysql_player_id"), 32);
    ASSERT_EQ(sentTo(h, "flag=3&total_score=300&level_reached=1&id=32").size(), 1u);
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(2);
    EXPECT_TRUE(h.consoleHas("saved!"));
    EXPECT_EQ(sentTo(h, "player_rank.php?&playerid=32").size(), 1u);
    EXPECT_EQ(sentTo(h, "flag=1").size(), 1u) << "one new registration";
}

// A record marked connected without an id is registered once under its own values, then asks as usual.
TEST(HubServiceTest, AConnectedRecordWithoutIdIsRegisteredWithItsValues) {
    PlayerFiles files;
    files.playerinfo =
        nlohmann::json::array({{{"connected", true}, {"playername", "Mia"}, {"age", 7}, {"gender", "F"}}});
    PlayerFilesApp app(files);
    ASSERT_TRUE(app.open(kHub));
    auto& h = app.h();
    // "Mia" travels as "TWlh".
    ASSERT_EQ(sentTo(h, "player_insert.php?flag=1&playername=TWlh&country=VVM%3D&age=7&gender=F").size(), 1u);
    EXPECT_TRUE(h.consoleHas("the player record has no player id; registering Mia with its values"));
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "88", ""}));
    h.frames(2);
    const nlohmann::json record = readJson(app.documents() + "/playerinfo.json")[0];
    EXPECT_EQ(record.at("mysql_player_id"), 88);
    EXPECT_EQ(record.at("playername"), "Mia");
    EXPECT_EQ(record.at("age"), 7);
    EXPECT_EQ(record.at("gender"), "F");
    EXPECT_EQ(sentTo(h, "flag=3&total_score=300&level_reached=1&id=88").size(), 1u);
    EXPECT_EQ(sentTo(h, "flag=1").size(), 1u);
}

}  // namespace
}  // namespace wordlark::testing
