// The ranking board as a child sees it on a phone and a tablet, measured on the drawn pictures: each name
// and its country line inside their own row bar, the fish passing beneath the rows, and a board that says
// so when it shows the shipped example players because the ranking service cannot be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "app/player_session.h"
#include "app/translations.h"
#include "screens/hub/fish_tank.h"
#include "screens/hub/ranking_board.h"
#include "screens/hub_fixture.h"
#include "support/picture_pixels.h"

namespace wordlark::testing {
namespace {

constexpr const char* kHub = "scr_voc_olympic";
constexpr float kRowTop = 75, kRowStep = 22, kBarHalfHeight = 10;
constexpr float kBarBorder = 1.5f;  // the bar's white outline, inside its 20 units

struct Device {
    const char* name;
    HarnessOptions options;
};

const Device kDevices[] = {
    {"phone", {.pixelWidth = 540, .pixelHeight = 1200}},
    {"tablet", {.pixelWidth = 640, .pixelHeight = 1024}},
};

nlohmann::json shippedRanking() { return readJson(Harness::sourceDir() + "/assets/ranking_data.json"); }

// One folder a run: the pictures are read back, and other runs (other suites, other checkouts) may draw
// theirs at the same moment.
std::string shotPath(const std::string& name) {
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/wordlark_board-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

// The hub on one device with `ranking` as the list on file.
struct Hub {
    Hub(const Device& device, nlohmann::json ranking) : app(files(std::move(ranking)), device.options) {
        app.h().eng().scenes.registerScene(
            "scr_match_photo", [](engine::Engine& e) { return std::make_unique<engine::Scene>(e); });
        opened = app.open(kHub);
    }
    static PlayerFiles files(nlohmann::json ranking) {
        PlayerFiles f;
        f.ranking = std::move(ranking);
        return f;
    }
    Harness& h() { return app.h(); }

    // The picture as drawn now (the clock does not move between two of these).
    PicturePixels picture(const std::string& name) {
        const std::string path = shotPath(name);
        EXPECT_TRUE(h().shot(path));
        return PicturePixels::read(path);
    }
    // Content units to the picture's pixels (letterboxed and centred).
    float factor(const PicturePixels& p) {
        return std::min(p.width() / h().app().W(), p.height() / h().app().H());
    }
    engine::Vec2 offset(const PicturePixels& p) {
        const float f = factor(p);
        return {(p.width() - h().app().W() * f) / 2, (p.height() - h().app().H() * f) / 2};
    }
    struct Ink {
        bool any = false;
        float top = 0, bottom = 0;
        int pixels = 0;
    };
    // Where `a` and `b` differ, in content units, inside the content box [x0, x1) x [y0, y1).
    Ink difference(const PicturePixels& a, const PicturePixels& b, float x0, float y0, float x1, float y1) {
        const float f = factor(a);
        const engine::Vec2 o = offset(a);
        Ink ink;
        int top = 1 << 30, bottom = -1;
        for (int y = static_cast<int>(o.y + y0 * f); y < static_cast<int>(o.y + y1 * f); ++y)
            for (int x = static_cast<int>(o.x + x0 * f); x < static_cast<int>(o.x + x1 * f); ++x)
                if (a.at(x, y).distance(b.at(x, y)) > 24) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++ink.pixels;
                }
        if (bottom < 0) return ink;
        ink.any = true;
        ink.top = (static_cast<float>(top) - o.y) / f;
        ink.bottom = (static_cast<float>(bottom + 1) - o.y) / f;
        return ink;
    }
    // The rank numbers of the rows drawn, top to bottom.
    std::vector<int> ranks() {
        std::vector<std::pair<float, int>> found;
        for (auto* t : h().allTexts())
            if (t->x == h().app().W() / 2 - 135) found.emplace_back(t->y, std::stoi(t->text()));
        std::sort(found.begin(), found.end());
        std::vector<int> out;
        for (auto& [y, rank] : found) out.push_back(rank);
        return out;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    void hideFish() {
        for (auto* red : h().findPictures(FishTank::kRedPicture, false)) red->parent()->visible = false;
    }

    PlayerFilesApp app;
    bool opened = false;
};

}  // namespace

// Each of the ten rows of the shipped list (Latin, Greek accents, Chinese, Japanese, Korean names): the
// name and the "(country)" line under it are drawn inside the row's bar, within its white outline, and
// the name and its country line do not run into each other.
TEST(BoardInPlay, NamesAndCountryLinesStayInsideTheirRowBars) {
    const nlohmann::json list = shippedRanking();
    for (const auto& device : kDevices) {
        SCOPED_TRACE(device.name);
        Hub hub(device, list);
        ASSERT_TRUE(hub.opened);
        hub.hideFish();
        const float W = hub.h().app().W();
        const PicturePixels all = hub.picture(std::string("rows_") + device.name);
        for (int n = 1; n <= RankingBoard::kPageRows; ++n) {
            const nlohmann::json& row = list[static_cast<size_t>(n - 1)];
            const float y = kRowTop + kRowStep * static_cast<float>(n);
            const std::string name = RankingBoard::shownName(row.at("playername").get<std::string>());
            const std::string country = "(" + row.at("country_name").get<std::string>() + ")";
            SCOPED_TRACE("row " + std::to_string(n) + " " + name);
            auto ink = [&](const std::string& text) {
                engine::Text* t = hub.h().findText(text);
                EXPECT_NE(t, nullptr) << text;
                if (!t) return Hub::Ink{};
                t->visible = false;
                const PicturePixels without = hub.picture("without");
                t->visible = true;
                // The whole column's height around the row, so ink spilling onto a neighbour is seen too.
                return hub.difference(all, without, W / 2 - 150, y - 2 * kRowStep, W / 2 + 150,
                                      y + 2 * kRowStep);
            };
            const Hub::Ink nameInk = ink(name), countryInk = ink(country);
            ASSERT_TRUE(nameInk.any && countryInk.any);
            EXPECT_GE(nameInk.top, y - kBarHalfHeight + kBarBorder) << "the name reaches into the row above";
            EXPECT_LE(countryInk.bottom, y + kBarHalfHeight - kBarBorder)
                << "the country line is cut by the edge";
            engine::Text* nameText = hub.h().findText(name);
            engine::Text* countryText = hub.h().findText(country);
            EXPECT_LE(nameText->x + nameText->width * nameText->xScale / 2,
                      countryText->x - countryText->width * countryText->xScale / 2)
                << "the name runs into its country line";
        }
    }
}

// A fish that swims across the board passes beneath the rows: a row looks the same with a fish parked on its
// rank, name and score as without it, while over open water the fish is seen.
TEST(BoardInPlay, FishSwimBeneathTheRows) {
    for (const auto& device : kDevices) {
        SCOPED_TRACE(device.name);
        Hub hub(device, shippedRanking());
        ASSERT_TRUE(hub.opened);
        auto bodies = hub.h().findPictures(FishTank::kRedPicture, false);
        ASSERT_EQ(bodies.size(), static_cast<size_t>(FishTank::kFishCount));
        const float W = hub.h().app().W();
        const float y = kRowTop + kRowStep;  // row 1
        hub.hideFish();
        const PicturePixels without = hub.picture(std::string("nofish_") + device.name);
        engine::DisplayObject* fish = bodies.front()->parent();
        fish->visible = true;
        for (float x : {W / 2 - 115, W / 2 - 35, W / 2 + 115}) {  // rank, name, score
            fish->x = x;
            fish->y = y;
            const PicturePixels with = hub.picture(std::string("fish_") + device.name);
            const Hub::Ink seen = hub.difference(without, with, W / 2 - 148, y - kBarHalfHeight + 1,
                                                 W / 2 + 148, y + kBarHalfHeight - 1);
            EXPECT_EQ(seen.pixels, 0) << "a fish at x " << x << " is drawn over the row";
        }
        // Below the board the same fish is seen.
        fish->x = W - 40;
        fish->y = 330;
        const PicturePixels inWater = hub.picture(std::string("fish_water_") + device.name);
        EXPECT_GT(hub.difference(without, inWater, W - 70, 310, W - 10, 350).pixels, 100);
    }
}

// Without the service the board shows the shipped example players, and says so above the board, in the
// interface language, whole on the screen; a list from the service takes the notice away. While the list is
// on its way, and when the service answers, there is no notice.
TEST(BoardInPlay, TheShippedListSaysSoWhenTheServiceCannotBeReached) {
    const engine::HttpAnswer noNetwork{true, 0, "", "could not connect"};
    for (const auto& device : kDevices) {
        for (const char* lang : {"en-US", "zh-Hant-TW"}) {
            SCOPED_TRACE(std::string(device.name) + " " + lang);
            HarnessOptions options = device.options;
            options.lang = lang;
            Hub hub({device.name, options}, shippedRanking());
            ASSERT_TRUE(hub.opened);
            Harness& h = hub.h();
            const std::string notice(translate("Offline list", h.app().lang()));
            EXPECT_EQ(h.findText(notice), nullptr) << "nothing is known yet";
            // A new player: the registration and then the list find no service.
            ASSERT_TRUE(h.http().answer("flag=1", noNetwork));
            h.frames(2);
            ASSERT_TRUE(h.http().answer("ranking_all.php", noNetwork));
            h.frames(2);
            engine::Text* shown = h.findText(notice);
            ASSERT_NE(shown, nullptr);
            const engine::Vec2 c = h.centre(*shown);
            const float half = shown->width * shown->xScale / 2;
            EXPECT_GE(c.x - half, 0);
            EXPECT_LE(c.x + half, h.app().W());
            EXPECT_LT(c.y + shown->height / 2, 50) << "above the board, over none of its rows";
            EXPECT_EQ(hub.ranks(), Hub::range(1, 10)) << "the shipped list is still shown";
            hub.picture(std::string("offline_") + device.name + "_" + lang);

            // The service is back: its list replaces the shipped one and the notice goes.
            h.app().session().refreshStanding();
            ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "77", ""}));
            h.frames(2);
            ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
            h.frames(2);
            ASSERT_TRUE(h.http().answer("ranking_all.php", {false, 200, rankingRows(3).dump(), ""}));
            h.frames(2);
            EXPECT_EQ(h.findText(notice), nullptr);
            // A later failure leaves the service's list on the board, and no notice: it is not the shipped
            // one.
            h.app().session().refreshStanding();
            ASSERT_TRUE(h.http().answer("flag=3", noNetwork));
            h.frames(2);
            ASSERT_TRUE(h.http().answer("ranking_all.php", noNetwork));
            h.frames(2);
            EXPECT_EQ(h.findText(notice), nullptr);
        }
    }
}

}  // namespace wordlark::testing
