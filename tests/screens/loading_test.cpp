// The file helpers and the loading step: first launch seeds byte-identical copies, later launches keep
// them, damaged copies are set aside and replaced, saves are atomic.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/loading.h"
#include "app/translations.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/harness.h"

using namespace wordlark;
using namespace wordlark::testing;
namespace fs = std::filesystem;

namespace {

// The files copied from the resource folder into the documents folder at the first launch.
// Vocabulary lists such as fruit.json are not among them.
const char* kSeeds[] = {"playerinfo.json", "levels.json", "ranking_data.json", "voc.sqlite"};

// GoogleTest builds a new fixture for each test, so every test owns its resource folder and may
// delete or overwrite shipped files in it without disturbing the others.
struct Loading : ::testing::Test {
    TempDir res;
    // Must stay below `res`: members are initialised in declaration order, and this initialiser
    // both needs the path and writes the files.
    std::string resources = writeResourceFixture(res.path() + "/assets");
};

}  // namespace

TEST_F(Loading, FirstLaunchSeedsIdenticalCopiesAndDecodesThem) {
    Harness h{{.resourceDir = resources}};
    for (const char* f : kSeeds) {
        ASSERT_TRUE(fs::exists(h.documents() + "/" + f)) << f;
        EXPECT_EQ(readFile(h.documents() + "/" + f), readFile(resources + "/" + f)) << f;
    }
    auto& my = h.app().myapp;
    EXPECT_EQ(my.playerinfo, nlohmann::json::parse(readFile(resources + "/playerinfo.json")));
    // The sizes come from the data that writeResourceFixture lays down, so they change together
    // with it.
    EXPECT_EQ(my.ranking_data.size(), 25u);
    EXPECT_EQ(h.app().values.animals_list.size(), 31u);
    EXPECT_EQ(my.fruit_list.size(), 24u);
    EXPECT_TRUE(my.db.isOpen());
    EXPECT_EQ(my.img_index, 1);
}

TEST_F(Loading, ExistingCopiesAreNeverOverwrittenButAreReadAgainAtEachMenuCreation) {
    TempDir docs;
    // Written in the top documents folder before the start, but checked below through
    // h.documents(), the child's own folder, where the start has moved it.
    writeFile(docs.path() + "/levels.json", R"([{"highscore":7,"complete":true}])");
    Harness h{{.documentsDir = docs.path(), .resourceDir = resources}};
    EXPECT_EQ(readFile(h.documents() + "/levels.json"), R"([{"highscore":7,"complete":true}])");
    EXPECT_EQ(h.app().myapp.gamelevel[0]["highscore"], 7);

    // The loading step has to drop this empty array and bring back the 7 from the file. A step
    // that trusted memory would leave nothing at index 0.
    h.app().myapp.gamelevel = nlohmann::json::array();  // a change made only in memory
    // An empty array is a valid ranking file, so it must be read as it stands and not replaced by
    // the 25 seeded entries.
    writeFile(h.documents() + "/ranking_data.json", "[]");
    runLoadingStep(h.app());
    EXPECT_EQ(h.app().myapp.gamelevel[0]["highscore"], 7);
    EXPECT_TRUE(h.app().myapp.ranking_data.empty());
}

TEST_F(Loading, DamagedCopiesAreSetAsideAndReplacedByTheSeed) {
    // One damaged working copy: either the literal bytes in `content`, or a real database that
    // opens but has the wrong tables.
    struct Case {
        const char* file;
        std::string content;
        const char* schema = nullptr;  // a database made of these statements in place of `content`
    } cases[] = {
        {"playerinfo.json", "{not json"},
        {"playerinfo.json", ""},
        {"playerinfo.json", "{}"},  // wrong type
        {"playerinfo.json", "[]"},
        {"levels.json", "\"text\""},
        {"ranking_data.json", "{\"a\":1}"},
        {"voc.sqlite", "this is not a database at all, just some bytes"},
        {"voc.sqlite", "",
         "CREATE TABLE photo_query (num INTEGER, photo1 TEXT, answer TEXT)"},  // wrong columns
        {"voc.sqlite", "", "CREATE TABLE other (x)"},                          // no question table
    };
    // Taken by non-const reference because a schema case fills in its `content` here.
    for (auto& c : cases) {
        TempDir docs;
        if (c.schema) {
            ASSERT_TRUE(writeDatabase(docs.path() + "/" + c.file, c.schema));
            // The bytes of a generated database are not known beforehand. They are read back
            // before the app starts, so that the copy set aside can be compared with them exactly.
            c.content = readFile(docs.path() + "/" + c.file);
        } else {
            writeFile(docs.path() + "/" + c.file, c.content);
        }
        Harness h{{.documentsDir = docs.path(), .resourceDir = resources}};
        EXPECT_EQ(readFile(h.documents() + "/" + c.file), readFile(resources + "/" + c.file))
            << c.file << " " << c.content;
        bool aside = false;
        // The part of the name after ".damaged-" is left open; rfind with position 0 is a
        // starts-with test. The contents must match too, so that the player's data is still there
        // to recover.
        for (const auto& entry : fs::directory_iterator(h.documents()))
            if (entry.path().filename().string().rfind(std::string(c.file) + ".damaged-", 0) == 0) {
                aside = true;
                EXPECT_EQ(readFile(entry.path().string()), c.content);
            }
        EXPECT_TRUE(aside) << c.file;
        EXPECT_TRUE(h.consoleHasPrefix(std::string(c.file) + " in the documents folder is")) << c.file;
        // Equal bytes are not enough for the database: the handle must also have been opened on
        // the replacement.
        if (std::string(c.file) == "voc.sqlite") {
            EXPECT_TRUE(h.app().myapp.db.isOpen());
        }
    }
}

// A broken shipped copy cannot repair anything: a damaged working copy is set aside once, and neither the
// shipped copy seeded in its place nor later menu creations add more copies.
TEST_F(Loading, ABrokenShippedCopyIsNeverSetAsideAndADamagedWorkingCopyOnlyOnce) {
    // `asides` is the total number of set-aside files expected after the start and three further
    // loading steps.
    struct Case {
        const char* file;
        const char* working;  // the documents folder's copy before the first start; nullptr: none
        size_t asides;
    } cases[] = {
        {"voc.sqlite", nullptr, 0},
        {"voc.sqlite", "the player's damaged copy", 1},
        {"levels.json", nullptr, 0},
        {"levels.json", "{broken", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.working ? " with a damaged working copy" : " only"));
        TempDir resDir, docs;
        std::string shipped = writeResourceFixture(resDir.path() + "/assets");
        // Overwrites one file of the fixture. The same text serves both cases, being neither JSON
        // nor an SQLite database.
        writeFile(shipped + "/" + c.file, "a broken shipped file");
        if (c.working) writeFile(docs.path() + "/" + c.file, c.working);
        Harness h{{.documentsDir = docs.path(), .resourceDir = shipped}};
        // The start has already loaded once, so the files are read four times in all. With
        // "{broken" as the working copy, the first load sets it aside and seeds the broken shipped
        // file; the three later loads meet that seed and must leave the count at 1.
        for (int creation = 0; creation < 3; ++creation) runLoadingStep(h.app());
        std::vector<std::string> asides;
        for (const auto& entry : fs::directory_iterator(h.documents()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                asides.push_back(readFile(entry.path().string()));
        // An assertion rather than an expectation, because asides[0] is read next.
        ASSERT_EQ(asides.size(), c.asides);
        if (c.working) {
            EXPECT_EQ(asides[0], c.working);
        }
        EXPECT_TRUE(h.consoleHasPrefix(std::string("the shipped ") + c.file + " is not usable"));
        // With no usable copy anywhere the database stays closed, while the level record is still
        // a JSON array.
        if (std::string(c.file) == "voc.sqlite") {
            EXPECT_FALSE(h.app().myapp.db.isOpen());
        } else {
            EXPECT_TRUE(h.app().myapp.gamelevel.is_array());
        }
    }
}

// Saves write a temporary file next to their file and rename it; one left by an interrupted run goes at the
// next start, and nothing else in the folder is touched.
TEST_F(Loading, TemporaryFilesOfInterruptedSavesAreRemovedAtTheNextStart) {
    TempDir docs;
    // Each name ends in ".tmp-" and six letters or digits, the form of a mkstemp name.
    const char* leftovers[] = {"playerinfo.json.tmp-a1B2c3", "levels.json.tmp-XXXXXX",
                               "player_key.tmp-Zz9y8x"};
    // Near misses that must survive: a longer ending with punctuation after ".tmp-", an unrelated
    // file, and ".tmp" with nothing after it.
    const char* kept[] = {"notes.tmp-of-mine.txt", "picture.jpg", "voc.sqlite.tmp"};
    for (const char* f : leftovers) writeFile(docs.path() + "/" + f, "half a save");
    for (const char* f : kept) writeFile(docs.path() + "/" + f, "keep me");
    Harness h{{.documentsDir = docs.path(), .resourceDir = resources}};
    for (const char* f : leftovers) EXPECT_FALSE(fs::exists(docs.path() + "/" + f)) << f;
    for (const char* f : kept) EXPECT_EQ(readFile(docs.path() + "/" + f), "keep me") << f;
    EXPECT_TRUE(h.consoleHas("removed 3 temporary files of interrupted saves from the documents folder"));
    // In a child's own folder too, at the next start.
    const std::string child = h.documents();
    // The child's folder exists only once the first start has made it, so this case needs a second
    // Harness over the same documents folder.
    writeFile(child + "/playerinfo.json.tmp-a1B2c3", "half a save");
    Harness again{{.documentsDir = docs.path(), .resourceDir = resources}};
    // The second start must return to the same child, since the leftover lies in that child's
    // folder.
    EXPECT_EQ(again.documents(), child);
    EXPECT_FALSE(fs::exists(child + "/playerinfo.json.tmp-a1B2c3"));
}

TEST_F(Loading, MissingShippedFilesGiveAConsoleLineAndEmptyLists) {
    // The three kinds of damage are done before the Harness is built, because its start reads the
    // files: a missing list, a list cut off in the middle, and a missing seed.
    fs::remove(resources + "/fruit.json");
    writeFile(resources + "/food.json", "{\"broken\":");
    fs::remove(resources + "/levels.json");
    Harness h{{.resourceDir = resources}};
    EXPECT_TRUE(h.app().myapp.fruit_list.empty());
    EXPECT_TRUE(h.app().myapp.food_list.empty());
    EXPECT_TRUE(h.consoleHas("vocabulary list fruit.json is missing; the list is empty"));
    EXPECT_TRUE(h.consoleHas("vocabulary list food.json is not a JSON array; the list is empty"));
    EXPECT_TRUE(h.consoleHas("seed file levels.json is missing from the resource folder"));
    EXPECT_TRUE(h.app().myapp.gamelevel.is_array());
}

TEST_F(Loading, JsonFileReadsResourcesByDefaultAndNothingForAMissingFile) {
    Harness h{{.resourceDir = resources}};
    auto& u = h.app().util;
    EXPECT_EQ(*u.jsonFile("animals.json"), readFile(resources + "/animals.json"));
    EXPECT_FALSE(u.jsonFile("nothing.json").has_value());
    EXPECT_TRUE(u.jsonFile("playerinfo.json", engine::Folder::Documents).has_value());
}

// Saving the same record twice shows that a save replaces the file: appending would leave two
// encodings one after the other, and the comparison with dump() allows no extra byte.
TEST_F(Loading, SavedataWritesExactlyOneEncodingAndKeepsTheOldFileOnFailure) {
    Harness h{{.resourceDir = resources}};
    auto& u = h.app().util;
    nlohmann::json rec = nlohmann::json::array({{{"connected", true}, {"playername", "Mia"}}});
    ASSERT_TRUE(u.savedata("playerinfo.json", engine::Folder::Documents, rec));
    ASSERT_TRUE(u.savedata("playerinfo.json", engine::Folder::Documents, rec));
    EXPECT_EQ(readFile(h.documents() + "/playerinfo.json"), rec.dump());

    // A file-size limit makes the write fail part-way: the old file stays whole.
    pid_t pid = fork();
    // The limit and the signal setting apply to a whole process, so they are made in a forked
    // child and the test runner keeps its own.
    if (pid == 0) {
        // By default SIGXFSZ ends the process at the limit. Ignored, it lets the write fail with
        // an error that savedata can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        nlohmann::json big = nlohmann::json::array({{{"playername", std::string(5000, 'x')}}});
        // Exit code 0 means that savedata reported the failure. _exit skips destructors and exit
        // handlers, which would otherwise run in the child on its copy of the harness and test
        // state.
        _exit(u.savedata("playerinfo.json", engine::Folder::Documents, big) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(h.documents() + "/playerinfo.json"), rec.dump());
}

TEST_F(Loading, KilledMidSaveLeavesEitherTheOldOrTheNewRecord) {
    Harness h{{.resourceDir = resources}};
    auto& u = h.app().util;
    nlohmann::json old = nlohmann::json::array({{{"playername", "old"}}});
    ASSERT_TRUE(u.savedata("playerinfo.json", engine::Folder::Documents, old));
    for (int round = 0; round < 5; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // 8 << 20 is 8,388,608 characters, large enough for a save to take a noticeable time
            // and for the kill to have a chance of landing inside one.
            nlohmann::json big = nlohmann::json::array({{{"playername", std::string(8 << 20, 'n')}}});
            // Never returns: the child saves until it is killed, so it cannot run on into the
            // parent's checks.
            for (;;) u.savedata("playerinfo.json", engine::Folder::Documents, big);
        }
        // The delay grows from 20 ms to 48 ms in steps of 7, so the rounds interrupt the saving at
        // different points.
        usleep(20000 + round * 7000);
        kill(pid, SIGKILL);
        // Besides reaping the child, this makes sure it is gone before the file is read.
        waitpid(pid, nullptr, 0);
        // With exceptions off, a torn file parses to a discarded value, which is not an array, and
        // the assertion below reports the round.
        auto j = nlohmann::json::parse(readFile(h.documents() + "/playerinfo.json"), nullptr, false);
        ASSERT_TRUE(j.is_array()) << "round " << round;
        std::string name = j[0]["playername"];
        // The old record is not restored between rounds. "old" is accepted for a kill before the
        // first rename; once a save has finished, later rounds find the long name.
        EXPECT_TRUE(name == "old" || name.size() == (8u << 20));
    }
}

TEST(Utility, CleanGroupEmptiesAGroupAndIgnoresNone) {
    engine::Group g;
    utility::CleanGroup(nullptr);
    utility::CleanGroup(&g);
    // The two calls above cover no group and an empty one; five children then check that none is
    // left behind.
    for (int i = 0; i < 5; ++i) g.insertObject(std::make_shared<engine::Group>());
    utility::CleanGroup(&g);
    EXPECT_EQ(g.numChildren(), 0u);
}

TEST(Startup, LanguageConsoleLinesAndEmptyRecordsBeforeTheMenuLoads) {
    // The automatic start is turned off and startup() called by hand, so the checks see the state
    // before the menu loads. The device locale zh_TW must map to zh-Hant, the language key that
    // translate() takes.
    Harness h{{.lang = "zh_TW", .start = false}};
    h.app().startup();
    EXPECT_TRUE(h.consoleHas(" loc_lang :\tzh_TW"));
    EXPECT_TRUE(h.consoleHas(" lang :\tzh-Hant"));
    EXPECT_EQ(h.app().lang(), "zh-Hant");
    EXPECT_EQ(h.app().myapp.fontBold, "HelveticaNeue");
    EXPECT_EQ(h.app().W(), 320);
    EXPECT_EQ(h.app().H(), 512);
}

TEST(Startup, AndroidSettingsAndSystemBars) {
    Harness h{{.platform = "android", .apiLevel = 18}};
    EXPECT_EQ(h.app().myapp.fontBold, "Droid Sans Bold");
    EXPECT_EQ(h.app().myapp.inputFontSize, 14);
    EXPECT_EQ(h.app().myapp.tHeight, 40);
    EXPECT_EQ(h.app().myapp.theme, "widget_theme_android");
    EXPECT_EQ(h.platform().system().barMode, "lowProfile");
    // API levels 18 and 19 lie on either side of the change: Android offers sticky immersive mode
    // from 19 on, so 18 gets the low-profile bars.
    Harness later{{.platform = "android", .apiLevel = 19}};
    EXPECT_EQ(later.platform().system().barMode, "immersiveSticky");
}

TEST(InterfaceStrings, ProfileAndBoardLabels) {
    EXPECT_EQ(translate("Name", "zh-Hans"), "姓名");
    EXPECT_EQ(translate("Gender", "zh-Hans"), "性別");
    EXPECT_EQ(translate("Age", "zh-Hans"), "年龄");
    EXPECT_EQ(translate("Country", "zh-Hans"), "国家");
    // The key is not always the text shown, even in English.
    EXPECT_EQ(translate("Total Score", "en"), "Score");
    EXPECT_EQ(translate("Player", "zh-Hant"), translate("Name", "zh-Hant"));
}

// The start in steps (the web page's, a frame a step): the child's files are read in the pieces before the
// menu, the menu opens on what they read without reading them again, and every later menu reads them anew.
TEST_F(Loading, TheStartInStepsReadsTheChildsFilesOnceBeforeTheMenu) {
    TempDir docs;
    writeFile(docs.path() + "/levels.json", R"([{"highscore":7,"complete":true}])");
    Harness h{{.documentsDir = docs.path(), .resourceDir = resources, .start = false}};
    App& app = h.app();
    // Comes before the pieces, which are then run one at a time by hand as the stepped start would
    // run them.
    app.startupBeforeMenu();
    int pieces = 0;
    while (app.loadAheadStep()) ++pieces;
    // loadAheadStep returns true for each piece it ran and false when none is left, so the loop
    // count equals the number of pieces. A further call must stay false and not begin again.
    EXPECT_EQ(pieces, kLoadingPieces);
    EXPECT_FALSE(app.loadAheadStep());
    EXPECT_EQ(app.myapp.gamelevel[0]["highscore"], 7);
    EXPECT_TRUE(app.myapp.db.isOpen());
    EXPECT_EQ(app.values.animals_list.size(), 31u);

    // Changed on disk after the pieces ran: the menu that opens now keeps what they read.
    writeFile(h.documents() + "/levels.json", R"([{"highscore":9,"complete":true}])");
    // Memory holds 7 and the disk now holds 9, so the value after this call tells whether the menu
    // read the file again.
    app.openMainMenu();
    ASSERT_TRUE(h.waitForScene("scene_play"));
    EXPECT_EQ(app.myapp.gamelevel[0]["highscore"], 7);
    // The menu has already used up the loaded-ahead mark; were it still set, the next menu would
    // skip its own reading too.
    EXPECT_FALSE(app.takeLoadedAhead());
    // The 9 is still on disk, so opening the menu did not write the older values in memory back
    // over the file.
    EXPECT_EQ(readFile(h.documents() + "/levels.json"), R"([{"highscore":9,"complete":true}])");
}
