// The category grids: which cells hold pictures, what a tap opens, which taps cry, and that a grid is the
// same grid when the child comes back to it.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "cards_support.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

// `shown` is smaller than rows × columns: 29 of 30 cells for animals, 23 of 25 for fruit, 18 of 20
// for food. The cells after it stay empty.
struct GridCase {
    const char* scene;
    const char* cate;
    int rows, columns, shown;
    // Pitch is the distance between neighbouring cell centres and size the width of a picture,
    // which leaves 5 between pictures in each grid.
    float pitch, size;
};

// The lists of the fixture hold more items than each grid shows (31, 24 and 20).
const GridCase kGrids[] = {
    {"scr_animals_list", "animals", 6, 5, 29, 60, 55},
    {"scr_fruit_list", "fruits", 5, 5, 23, 60, 55},
    {"scr_food_list", "food", 5, 4, 18, 70, 65},
};

// Cells count from 1, row by row, and the row is k / columns rounded up. Animals cell 7: r = (7 +
// 4) / 5 = 2, c = 7 - 5 = 2, centre (100, 170). Cell 5 still gives r = 1, c = 5.
engine::Vec2 cellCentre(const GridCase& g, int k) {
    int r = (k + g.columns - 1) / g.columns;
    int c = k - (r - 1) * g.columns;
    return {static_cast<float>(c) * g.pitch - 20, 50 + static_cast<float>(r) * g.pitch};
}

// The grid button under a point, or nullptr.
engine::ImageButton* buttonAt(Harness& h, engine::Vec2 p) {
    // The button is looked for as the parent of the object hit. Hits with another kind of parent,
    // or none, are skipped, as dynamic_cast then gives nullptr.
    for (auto* o : h.eng().input.hitTest(p.x, p.y))
        if (auto* b = dynamic_cast<engine::ImageButton*>(o->parent())) return b;
    return nullptr;
}

FixtureContent gridContent() {
    FixtureContent c;
    // The three animals cover sound true, false and absent. Kiwi and Rice have it true, so their
    // silence must come from the category. The count includes these front items: 31 animals are 3
    // chosen and 28 generated.
    c.animals = listOf({word("Cat", true), word("Dog", false), word("Hen")}, "ani", 31);
    c.fruit = listOf({word("Kiwi", true)}, "fru", 24);
    c.food = listOf({word("Rice", true)}, "foo", 20);
    return c;
}

// Built anew for each test and alive until after its body, so the folder outlasts any Harness made
// there.
struct Grids : ::testing::Test {
    CardsResources res{gridContent()};
};

// Everything a screen draws, as (kind, picture, x, y, visible) rows.
using Row = std::tuple<std::string, std::string, float, float, bool>;
// Rows follow the order of forEach, so comparing two snapshots also catches objects added, removed
// or reordered. Objects that are not images get an empty picture name.
std::vector<Row> snapshot(engine::Scene& s) {
    std::vector<Row> rows;
    s.view().forEach([&](engine::DisplayObject& o) {
        auto* img = dynamic_cast<engine::Image*>(&o);
        rows.emplace_back(o.kind(), img ? img->picture() : "", o.x, o.y, o.visible);
    });
    return rows;
}

}  // namespace

TEST_F(Grids, ItemsFillTheCellsRowByRowAndTheLastCellsStayEmpty) {
    for (const auto& g : kGrids) {
        SCOPED_TRACE(g.scene);
        Harness h{{.resourceDir = res.path}};
        openGrid(h, g.scene);
        const auto& list = *descriptorFor(g.cate);
        nlohmann::json items = readVocabularyList(h.app().util, h.eng().console, g.cate);
        for (int k = 1; k <= g.rows * g.columns; ++k) {
            auto* b = buttonAt(h, cellCentre(g, k));
            // Reached by cell 30 of the animals, 24 and 25 of the fruit, 19 and 20 of the food.
            if (k > g.shown) {
                EXPECT_EQ(b, nullptr) << "cell " << k << " should be empty";
                continue;
            }
            ASSERT_NE(b, nullptr) << "cell " << k;
            EXPECT_EQ(b->number, k);
            // Cells count from 1 and the list from 0, hence k - 1.
            EXPECT_EQ(b->picture(), pictureFile(list, itemWord(items[static_cast<size_t>(k - 1)])));
            EXPECT_FLOAT_EQ(b->width, g.size);
            EXPECT_FALSE(b->pressedImage()) << "item buttons have no pressed picture";
        }
        size_t backdrops = h.findPictures("images/animal_bg.png").size();
        EXPECT_EQ(backdrops, std::string(g.cate) == "animals" ? 29u : 0u);
    }
}

TEST_F(Grids, TheItemInCellKOpensTheCardOnItemK) {
    for (const auto& g : kGrids) {
        Harness h{{.resourceDir = res.path}};
        nlohmann::json items = readVocabularyList(h.app().util, h.eng().console, g.cate);
        // The first cell, both sides of the first row break and the last filled cell: 1, 5, 6, 29
        // for animals and 1, 4, 5, 18 for food. A mix-up of rows and columns would show at the
        // break.
        for (int k : {1, g.columns, g.columns + 1, g.shown}) {
            SCOPED_TRACE(std::string(g.scene) + " cell " + std::to_string(k));
            // The Harness is shared by the four cells, so from the second one on this leaves the
            // card of the previous cell.
            openGrid(h, g.scene);
            auto c = cellCentre(g, k);
            h.tap(c.x, c.y);
            ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
            EXPECT_EQ(h.app().myapp.img_index, k);
            const auto& item = items[static_cast<size_t>(k - 1)];
            EXPECT_EQ(cardTitle(h), itemEnglish(item) + " " + itemTranslation(item, "en"));
        }
    }
}

TEST_F(Grids, OnlyAnimalsWhoseSoundIsTrueCry) {
    struct Case {
        const char* scene;
        int cell;
        const char* cry;  // nullptr: none
    } cases[] = {
        {"scr_animals_list", 1, "animals_sound/cat.mp3"},
        {"scr_animals_list", 2, nullptr},  // sound false
        {"scr_animals_list", 3, nullptr},  // no sound key
        {"scr_fruit_list", 1, nullptr},    // sound true, but fruit never cry
        {"scr_food_list", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " cell " + std::to_string(c.cell));
        Harness h{{.resourceDir = res.path}};
        openGrid(h, c.scene);
        // Compared as std::string, since == on two const char* would compare addresses. The result
        // is dereferenced unchecked, so each scene in `cases` must also be in kGrids.
        const GridCase& g = *std::find_if(std::begin(kGrids), std::end(kGrids),
                                          [&](const auto& x) { return c.scene == std::string(x.scene); });
        // Taken before the tap, so only sounds started from then on are counted.
        size_t mark = h.soundMark();
        auto p = cellCentre(g, c.cell);
        h.tap(p.x, p.y);
        ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
        std::vector<std::string> cries;
        for (const auto& f : h.sounds(mark))
            if (f.rfind("animals_sound/", 0) == 0) cries.push_back(f);
        if (c.cry) {
            EXPECT_EQ(cries, std::vector<std::string>{c.cry});
        } else {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(cries.empty()) << cries.front();
        }
    }
}

TEST_F(Grids, ComingBackFromACardLeavesTheGridAsItWasWithTheMusicPaused) {
    Harness h{{.resourceDir = res.path}};
    auto& audio = h.eng().audio;
    // The music loops on channel 1, the channel whose pause is checked before and after the card.
    audio.play(h.app().myapp.sounds.Music, 1, engine::kLoopForever, 5000);
    openGrid(h, "scr_animals_list");
    EXPECT_TRUE(audio.paused(1));
    engine::Scene* grid = h.eng().scenes.current();
    auto before = snapshot(*grid);

    audio.resume(1);  // as if the music had come back on meanwhile
    h.tap(cellCentre(kGrids[0], 1).x, cellCentre(kGrids[0], 1).y);
    double t0 = h.now();
    ASSERT_TRUE(h.waitForScene("scr_vocabulary"));
    // Cat has 3 letters, so this is 3 × 1000 + 1500 + 50 = 4550 ms after the tap, just past the
    // moment the word is spoken.
    runUntil(h, t0, wordSpokenAt(3) + 50);
    h.tap(35, 150);  // the card's home button
    ASSERT_TRUE(h.waitForScene("scr_animals_list"));
    EXPECT_EQ(h.eng().scenes.current(), grid) << "the grid is shown again, not made anew";
    EXPECT_EQ(snapshot(*grid), before);
    EXPECT_TRUE(audio.paused(1));
}

TEST_F(Grids, ListLengthLinesAreWrittenWhenCreatedAndBeforeEachShow) {
    Harness h{{.resourceDir = res.path}};
    openGrid(h, "scr_fruit_list");
    EXPECT_EQ(h.consoleCount("myApp.fruit_list :24"), 2u) << "once when created, once before it shows";
    openGrid(h, "scr_food_list");
    // The first opening writes one line here against two for fruit. Later openings add one line
    // each, as the grids are kept and not created again.
    EXPECT_EQ(h.consoleCount("food_list :20"), 1u);
    openGrid(h, "scr_fruit_list");
    openGrid(h, "scr_food_list");
    EXPECT_EQ(h.consoleCount("myApp.fruit_list :24"), 3u);
    EXPECT_EQ(h.consoleCount("food_list :20"), 2u);
    openGrid(h, "scr_animals_list");
    EXPECT_FALSE(h.consoleHasPrefix("myApp.animals"));
}

TEST_F(Grids, HomeSlidesBackToTheMainMenu) {
    for (const auto& g : kGrids) {
        SCOPED_TRACE(g.scene);
        Harness h{{.resourceDir = res.path}};
        openGrid(h, g.scene);
        h.tap(h.app().W() - 40, 450);
        // The menu is already the current scene while the slide is still running.
        EXPECT_EQ(h.scene(), "scene_play");
        EXPECT_TRUE(h.eng().scenes.transitioning());
        // The slide takes 100 ms; the extra frame lets the step that ends it run.
        h.advance(100 + Harness::kFrameMs);
        EXPECT_FALSE(h.eng().scenes.transitioning());
    }
}

TEST_F(Grids, AShortListShowsWhatItHasAndSaysSo) {
    FixtureContent c = gridContent();
    c.food = listOf({}, "foo", 5);
    // A second resource folder for this test alone; the fixture's own has 20 food items.
    CardsResources shortRes{c};
    Harness h{{.resourceDir = shortRes.path}};
    openGrid(h, "scr_food_list");
    // With 4 columns, cell 5 opens the second row and holds the last of the five items, so cell 6
    // beside it must be empty.
    EXPECT_NE(buttonAt(h, cellCentre(kGrids[2], 5)), nullptr);
    EXPECT_EQ(buttonAt(h, cellCentre(kGrids[2], 6)), nullptr);
    EXPECT_TRUE(h.consoleHas("scr_food_list: the list holds 5 items, 18 expected"));
}
