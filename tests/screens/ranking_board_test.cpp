// The ranking board on the quiz hub: titles, the rows of a page, medals, flags, icons, names, and paging
// by vertical swipes.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/player_session.h"
#include "net/ranking_client.h"
#include "screens/hub/ranking_board.h"
#include "screens/hub_fixture.h"

namespace wordlark::testing {
namespace {

// Feeds the hub a list of ranking rows as JSON, opens it, and reads the result back from the
// texts, pictures and console lines it produces. Board does the setup and turns page changes into
// drags, and its ranks() recovers the current page from the rank numbers on screen, so paging is
// checked without touching the board's own state. Rows stand 22 units apart from y = 97, which
// lets several checks find a row by position alone. Steps within a test share one page position
// and one console, so their order matters. The last test brings its new list in through the
// network client instead of calling the redraw hook by hand.
constexpr const char* kHub = "scr_voc_olympic";
constexpr float kRankX = 25;  // rank numbers stand 40 left of the flags (W = 320)

struct Board {
    explicit Board(nlohmann::json ranking, HarnessOptions options = {})
        : app(filesWith(std::move(ranking)), options) {
        // The name is bound to a bare engine::Scene before the hub opens, so these tests do not
        // depend on that screen's content.
        app.h().eng().scenes.registerScene(
            "scr_match_photo", [](engine::Engine& e) { return std::make_unique<engine::Scene>(e); });
        // The result is kept for the test to check, because gtest's ASSERT_ macros return from the
        // function and cannot be used in a constructor.
        opened = app.open(kHub);
    }
    // Static because the constructor calls it in its initialiser list, before app exists.
    static PlayerFiles filesWith(nlohmann::json ranking) {
        PlayerFiles f;
        f.ranking = std::move(ranking);
        return f;
    }
    Harness& h() { return app.h(); }

    // The rank numbers of the rows drawn, top to bottom.
    std::vector<int> ranks() {
        // Pairs hold y first, so sorting them puts the ranks in screen order whatever order
        // allTexts() gives. Any text at exactly x = 25 is taken for a rank number; one that does
        // not start with a number would make std::stoi throw.
        std::vector<std::pair<float, int>> found;
        for (auto* t : h().allTexts())
            if (t->x == kRankX) found.emplace_back(t->y, std::stoi(t->text()));
        std::sort(found.begin(), found.end());
        std::vector<int> out;
        for (auto& [y, rank] : found) out.push_back(rank);
        return out;
    }
    // Both ends are included: range(21, 25) gives five ranks.
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    // y grows downwards, so going from 250 to 150 moves the finger up, which asks for the next
    // page.
    void swipeUp() { h().drag(160, 250, 160, 150, 100); }
    void swipeDown() { h().drag(160, 150, 160, 250, 100); }

    PlayerFilesApp app;
    bool opened = false;
};

TEST(RankingBoardTest, ColumnTitlesStandAtTheirColumnsInTheInterfaceLanguage) {
    struct Case {
        const char* lang;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"en-US", {"Player", "Gender", "Age", "Score"}},
        {"zh-Hant-TW", {"姓名", "性別", "年齡", "總積分"}},
        {"zh-Hans-CN", {"姓名", "性別", "年龄", "总积分"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        HarnessOptions o;
        o.lang = c.lang;
        // The language is fixed when the app is built, so each case needs a new Board.
        Board b(rankingRows(3), o);
        ASSERT_TRUE(b.opened);
        // Runs parallel to titles: the i-th title must be centred on the i-th x. The rank and
        // country columns are missing here because they carry icons, checked below.
        const float xs[] = {125, 205, 235, 275};
        for (size_t i = 0; i < c.titles.size(); ++i) {
            auto* t = b.h().findText(c.titles[i]);
            ASSERT_NE(t, nullptr) << c.titles[i];
            EXPECT_FLOAT_EQ(t->x, xs[i]) << c.titles[i];
            EXPECT_FLOAT_EQ(t->y, 70);
        }
        auto* rankIcon = b.h().findPicture("images/rank_icon.png");
        ASSERT_NE(rankIcon, nullptr);
        EXPECT_FLOAT_EQ(rankIcon->x, 30);
        auto* countryIcon = b.h().findPicture("images/country_icon.png");
        ASSERT_NE(countryIcon, nullptr);
        EXPECT_FLOAT_EQ(countryIcon->x, 65);
        auto* background = b.h().findPicture("images/bg_rank.png");
        ASSERT_NE(background, nullptr);
        EXPECT_FLOAT_EQ(background->y, 180);
    }
}

TEST(RankingBoardTest, TwentyFiveRowsPageByTenAndBack) {
    Board b(rankingRows(25));
    ASSERT_TRUE(b.opened);
    EXPECT_TRUE(b.h().consoleHas("#myApp.ranking_data:25"));
    EXPECT_EQ(b.ranks(), Board::range(1, 10));
    struct Step {
        bool up;
        std::vector<int> shown;
        const char* line;  // console line of the swipe, or nullptr for none
    };
    // The steps run on one board, each starting from the page the last one left. A swipe down logs
    // the first rank of the page it goes to: from 21 to 25 it logs tmp:11.
    const Step steps[] = {
        {true, Board::range(11, 20), "move up"}, {true, Board::range(21, 25), "move up"},
        {true, Board::range(21, 25), "move up"},  // already at the end
        {false, Board::range(11, 20), "tmp:11"}, {false, Board::range(1, 10), "tmp:1"},
        {false, Board::range(1, 10), nullptr},  // on the first page nothing happens
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        // Without this, lines from the opening or an earlier step would satisfy the checks below.
        b.h().clearConsole();
        s.up ? b.swipeUp() : b.swipeDown();
        EXPECT_EQ(b.ranks(), s.shown);
        if (s.line) {
            EXPECT_TRUE(b.h().consoleHas(s.line));
        }
        // Can fail only in the step with no expected line, where a "tmp:" line would mean the
        // board had tried to page back from rank 1.
        EXPECT_FALSE(b.h().consoleHasPrefix("tmp:") && !s.line);
        EXPECT_TRUE(b.h().consoleHas("#myApp.ranking_data:25"))
            << "every finished swipe draws the page again";
    }
}

TEST(RankingBoardTest, AShortListStaysOnItsOnlyPage) {
    Board b(rankingRows(5));
    EXPECT_EQ(b.ranks(), Board::range(1, 5));
    b.swipeUp();
    // The swipe is recognised even though there is no second page to show.
    EXPECT_TRUE(b.h().consoleHas("move up"));
    EXPECT_EQ(b.ranks(), Board::range(1, 5));
}

TEST(RankingBoardTest, AnEmptyListDrawsNoRowsAndSwipesChangeNothing) {
    Board b(nlohmann::json::array());
    EXPECT_TRUE(b.h().consoleHas("#myApp.ranking_data:0"));
    EXPECT_TRUE(b.ranks().empty());
    b.swipeUp();
    b.swipeDown();
    EXPECT_TRUE(b.ranks().empty());
    // This picture is the bar drawn once for each row, so finding none confirms that no row was
    // drawn, not just that the numbers are missing.
    EXPECT_EQ(b.h().findPicture("images/rank_4.png"), nullptr);
}

TEST(RankingBoardTest, ATapOnTheBoardChangesNothingAndTheNextTouchReachesItsTarget) {
    Board b(rankingRows(25));
    b.h().clearConsole();
    b.h().tap(160, 200);
    EXPECT_FALSE(b.h().consoleHas("move up"));
    // No such line means the tap did not even redraw the page.
    EXPECT_FALSE(b.h().consoleHasPrefix("#myApp.ranking_data"));
    EXPECT_EQ(b.ranks(), Board::range(1, 10));
    // A swipe of a single unit counts; then a touch on Home reaches Home.
    b.h().drag(160, 200, 160, 199, 20);
    EXPECT_EQ(b.ranks(), Board::range(11, 20));
    // Follows a finished swipe on purpose: the board must not keep hold of the touch once the
    // finger is lifted.
    ASSERT_TRUE(b.h().tapPicture("button/btn_home.png"));
    EXPECT_TRUE(b.h().waitForScene("scene_play"));
}

TEST(RankingBoardTest, MedalsOnlyOnThePageThatStartsAtRankOne) {
    Board b(rankingRows(25));
    for (int medal = 1; medal <= 3; ++medal) {
        auto* m = b.h().findPicture("images/rank_" + std::to_string(medal) + ".png");
        ASSERT_NE(m, nullptr) << medal;
        // A medal shares the y of its row: 97, 119 and 141 for ranks 1 to 3.
        EXPECT_FLOAT_EQ(m->y, 75 + 22 * medal);
        EXPECT_FLOAT_EQ(m->width, 300);
    }
    // Ten bars for ten rows, so the medals come on top of the bars of the first three rows and do
    // not replace them.
    EXPECT_EQ(b.h().findPictures("images/rank_4.png").size(), 10u);
    b.swipeUp();
    for (int medal = 1; medal <= 3; ++medal)
        EXPECT_EQ(b.h().findPicture("images/rank_" + std::to_string(medal) + ".png"), nullptr);
    b.swipeDown();
    EXPECT_NE(b.h().findPicture("images/rank_1.png"), nullptr);
}

TEST(RankingBoardTest, RowsShowFlagCountryNameAgeScoreAndGenderIcon) {
    // Six rows at y = 97, 119, 141, 163, 185 and 207. They mix numbers with strings for age and
    // score and leave fields out, and a gap in one row must not stop the rows after it.
    nlohmann::json rows = nlohmann::json::array({
        {{"playername", "Ann"},
         {"country", "TW"},
         {"country_name", "Taiwan"},
         {"gender", "M"},
         {"age", 7},
         {"total_score", 900}},
        {{"playername", "Bo"},
         {"country", "JP"},
         {"gender", "F"},
         {"age", "8"},
         {"total_score", "800"}},                                             // no country name
        {{"playername", "Cy"}, {"country_name", "Nowhere"}, {"gender", ""}},  // no country
        {{"gender", "m"}},
        {{"gender", 1}},
        {{"playername", "Di"}},  // no gender: no icon
    });
    Board b(rows);
    auto& h = b.h();
    auto* flag = h.findPicture("country/TW.png");
    ASSERT_NE(flag, nullptr);
    EXPECT_FLOAT_EQ(flag->x, 65);
    EXPECT_FLOAT_EQ(flag->y, 97);
    EXPECT_FLOAT_EQ(flag->width, 20);
    EXPECT_FLOAT_EQ(flag->height, 17);
    // The name and its country line side by side on the row's middle, the pair centred on the player column.
    auto* countryName = h.findText("(Taiwan)");
    ASSERT_NE(countryName, nullptr);
    EXPECT_FLOAT_EQ(countryName->y, 98.5f);
    EXPECT_FLOAT_EQ(countryName->color.r, 1);
    EXPECT_NE(h.findPicture("country/JP.png"), nullptr) << "a flag without a country name";
    EXPECT_EQ(h.findText("(Nowhere)"), nullptr) << "no country name without a country";
    auto* name = h.findText("Ann");
    ASSERT_NE(name, nullptr);
    EXPECT_FLOAT_EQ(name->y, 97);
    EXPECT_FLOAT_EQ(name->color.r, 0);
    // A text's x is its middle, so its edges lie half a width to either side.
    const float nameLeft = name->x - name->width / 2, countryRight = countryName->x + countryName->width / 2;
    EXPECT_NEAR((nameLeft + countryRight) / 2, 125, 0.01f);
    // The gap between the end of the name and the start of the country line is 3 units.
    EXPECT_FLOAT_EQ(countryName->x - countryName->width / 2 - (name->x + name->width / 2), 3);
    EXPECT_FLOAT_EQ(h.findText("Bo")->x, 125) << "a name without a country line is centred alone";
    // Six rows give ranks 1 to 6, so an "8" can only be Bo's age, which came as a string.
    auto* age = h.findText("8");
    ASSERT_NE(age, nullptr);
    EXPECT_FLOAT_EQ(age->x, 235);
    auto* score = h.findText("900");
    ASSERT_NE(score, nullptr);
    EXPECT_FLOAT_EQ(score->x, 275);
    EXPECT_FLOAT_EQ(score->y, 96);
    EXPECT_FLOAT_EQ(score->color.r, 1);
    EXPECT_NE(h.findText("800"), nullptr);

    auto iconsAt = [&](const std::string& picture) {
        std::vector<float> ys;
        for (auto* o : h.findPictures(picture)) ys.push_back(o->y);
        std::sort(ys.begin(), ys.end());
        return ys;
    };
    EXPECT_EQ(iconsAt("images/boy.png"), std::vector<float>{97});
    // Only "M" gives the boy. "F" (119), the empty string (141), lowercase "m" (163) and the
    // number 1 (185) all give the girl, while the row without a gender, at 207, has no icon.
    EXPECT_EQ(iconsAt("images/girl.png"), (std::vector<float>{119, 141, 163, 185}));
    for (auto* icon : h.findPictures("images/girl.png")) EXPECT_FLOAT_EQ(icon->x, 205);
}

// Only a code of two letters names a flag: anything else from the list, a path above all, shows none.
TEST(RankingBoardTest, OnlyATwoLetterCodeNamesAFlag) {
    struct Case {
        const char* country;
        const char* flag;  // nullptr: no flag drawn
    };
    // "no" shows that lowercase is raised to match the file name. The last case is one accented
    // letter stored in two bytes, so a check on length alone would let it through. Eight cases fit
    // on the first page of ten, so no paging is needed.
    const Case cases[] = {
        {"TW", "country/TW.png"},
        {"no", "country/NO.png"},
        {"../images/water", nullptr},
        {"T/", nullptr},
        {"", nullptr},
        {"TWN", nullptr},
        {"1A", nullptr},
        {"\xC3\xA9", nullptr},
    };
    nlohmann::json rows = nlohmann::json::array();
    for (const Case& c : cases)
        rows.push_back({{"playername", "P"}, {"country", c.country}, {"country_name", "X"}});
    Board b(rows);
    ASSERT_TRUE(b.opened);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        const float y = 75 + 22 * static_cast<float>(++i);
        engine::DisplayObject* drawn = nullptr;
        // Searches by position and not by picture name, so a wrong picture in the flag's place is
        // found too.
        b.h().eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (o.x == 65 && o.y == y && o.kind() == std::string("image")) drawn = &o;
        });
        if (c.flag) {
            ASSERT_NE(drawn, nullptr);
            EXPECT_NE(b.h().findPicture(c.flag), nullptr);
        } else {
            EXPECT_EQ(drawn, nullptr);
        }
    }
    // This is the path the third case would give if its country were put unchecked between
    // "country/" and ".png".
    EXPECT_EQ(b.h().findPicture("country/../images/water.png", false), nullptr);
    EXPECT_EQ(b.h().findPictures("images/water.png").size(), 1u) << "the hub's own background only";
}

// Ages, scores and country names from the list stay inside their columns, however long.
TEST(RankingBoardTest, LongValuesStayInsideTheirColumns) {
    const std::string longText(200, '9');
    const nlohmann::json rows =
        nlohmann::json::array({{{"playername", "Mia"},
                                {"country", "TW"},
                                {"country_name", "The Republic of " + std::string(60, 'W')},
                                {"gender", "F"},
                                {"age", longText},
                                {"total_score", longText}},
                               {{"playername", "Leo"}, {"age", 7}, {"total_score", 1000000000}}});
    Board b(rows);
    ASSERT_TRUE(b.opened);
    struct Column {
        const char* label;
        float x, y, left, right;  // the row's text at (x, y) must lie within [left, right]
    };
    // Columns at 65 (flag, 20 wide), 125 (player), 205 (gender icon, 10 wide), 235 (age), 275 (score, on
    // the bar's pill from 247 to 303).
    const Column columns[] = {
        {"age", 235, 97, 210, 247},
        {"score", 275, 96, 247, 303},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.label);
        engine::Text* found = nullptr;
        // Looks the text up by place, since a long value may not be shown in full.
        for (auto* t : b.h().allTexts())
            if (t->x == c.x && t->y == c.y) found = t;
        ASSERT_NE(found, nullptr);
        // width is the size before scaling, so it must be multiplied by xScale to get the width on
        // screen.
        const float half = found->width * found->xScale / 2;
        EXPECT_GE(found->x - half, c.left);
        EXPECT_LE(found->x + half, c.right);
    }
    // The country line takes what the name leaves of the player column, between the flag and the icon.
    engine::Text* countryLine = nullptr;
    // Matches only the beginning, because the end of so long a line may be cut.
    for (auto* t : b.h().allTexts())
        if (t->text().rfind("(The Republic", 0) == 0) countryLine = t;
    ASSERT_NE(countryLine, nullptr);
    auto* mia = b.h().findText("Mia");
    ASSERT_NE(mia, nullptr);
    // 75 is the right edge of the flag, 65 + 20 / 2; the 200 below is the left edge of the gender
    // icon, 205 - 10 / 2.
    EXPECT_GE(mia->x - mia->width / 2, 75);
    EXPECT_LE(countryLine->x + countryLine->width * countryLine->xScale / 2, 200);
    EXPECT_GE(countryLine->x - countryLine->width * countryLine->xScale / 2, mia->x + mia->width / 2);
    // A short value is drawn as it is.
    auto* age = b.h().findText("7");
    ASSERT_NE(age, nullptr);
    EXPECT_FLOAT_EQ(age->xScale, 1);
    auto* score = b.h().findText("1000000000");
    ASSERT_NE(score, nullptr) << "the service's largest score is shown whole, smaller";
    // Finding the full digits above shows that the number was not cut, so it has to fit the pill's
    // 56 units by scaling.
    EXPECT_LE(score->width * score->xScale, 303 - 247);
}

TEST(RankingBoardTest, NamesAreCutToTenBytesAtWholeCharacters) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"Christopher", "Christophe"},  // 11 bytes
        {"Alexandra", "Alexandra"},     // fits
        {"小明小明", "小明小"},         // 12 bytes of 3-byte characters: 9 kept
        {"ab小明小明", "ab小明"},       // the third character would end at byte 11
        {"éééééé", "ééééé"},            // 2-byte characters
        {"😀😀😀", "😀😀"},                  // 4-byte characters
        {"", ""},
    };
    // The limit counts bytes but never splits a character: "ab小明" takes 2 + 3 + 3 = 8 bytes, and
    // one more character would make 11. The board is then checked with the same names, to show
    // that it uses this cut.
    for (const auto& c : cases) EXPECT_EQ(RankingBoard::shownName(c.name), c.shown) << c.name;

    nlohmann::json rows = nlohmann::json::array();
    for (const auto& c : cases) rows.push_back({{"playername", c.name}});
    Board b(rows);
    EXPECT_NE(b.h().findText("Christophe"), nullptr);
    EXPECT_EQ(b.h().findText("Christopher"), nullptr);
    EXPECT_NE(b.h().findText("ab小明"), nullptr);
}

TEST(RankingBoardTest, ANewListRedrawsTheCurrentPageAndAShorterOneLeavesItEmptyUntilASwipeDown) {
    Board b(rankingRows(25));
    auto& h = b.h();
    b.swipeUp();
    b.swipeUp();
    ASSERT_EQ(b.ranks(), Board::range(21, 25));
    auto& ranking = h.app().session();
    ASSERT_TRUE(ranking.onRankingReplaced) << "the hub listens for new lists";

    // A longer list fills the page up to ten rows again.
    h.app().myapp.ranking_data = rankingRows(40);
    // The list must be in place before this call, as the redraw reads it from ranking_data. The
    // page start stays at 21, so 40 rows now fill it up to 30.
    ranking.onRankingReplaced();
    EXPECT_EQ(b.ranks(), Board::range(21, 30));
    EXPECT_TRUE(h.consoleHas("#myApp.ranking_data:40"));

    // A list shorter than the page's first rank leaves the board empty...
    h.app().myapp.ranking_data = rankingRows(15);
    ranking.onRankingReplaced();
    EXPECT_TRUE(b.ranks().empty());
    b.swipeUp();
    // The swipe up must not move the page start past 21 either; otherwise the swipe down below
    // would not land on 11.
    EXPECT_TRUE(b.ranks().empty());
    // ...until a swipe down.
    b.swipeDown();
    EXPECT_EQ(b.ranks(), Board::range(11, 15));
}

// Through the ranking client: a full-list answer replaces the list in memory and redraws the board.
TEST(RankingBoardTest, AFullListAnswerFromTheServiceRedrawsTheBoard) {
    // Built without Board, because this test also needs a player record.
    PlayerFiles files;
    files.playerinfo = nlohmann::json::array({connectedRecord(12)});
    files.ranking = rankingRows(25);
    PlayerFilesApp app(files);
    ASSERT_TRUE(app.open(kHub));
    auto& h = app.h();
    // This request is answered before the one for the list, and frames run after each answer so
    // that the app can act on it.
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(2);
    ASSERT_TRUE(h.http().answer("ranking_all.php", {false, 200, rankingRows(3).dump(), ""}));
    h.frames(2);
    EXPECT_TRUE(h.consoleHas("#myApp.ranking_data:3"));
    // Three bars in place of the ten from the old list show that the rows were replaced, not added
    // to.
    EXPECT_EQ(h.findPictures("images/rank_4.png").size(), 3u);
}

}  // namespace
}  // namespace wordlark::testing
