// The children's folders of one device on a real disk: a device from before several children has its
// child moved into the first child's folder, a move cut short at any step (a table of the states it can
// leave, and a process killed with SIGKILL at every step of it) is finished at the next start with nothing
// lost, and the index of the children keeps its promises.
#include "app/family.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/sdl/disk_files.h"
#include "support/files.h"
#include "support/harness.h"

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// What a child's documents folder held before there were several children, byte for byte.
const std::map<std::string, std::string>& oldDevice() {
    // The map sorts by name, so the i-th file is the same one in each test: 12.jpg is number 0,
    // learning.sqlite number 1. The database text is built with its length, 21, because a plain C
    // string would end at the zero byte after "SQLite format 3".
    static const std::map<std::string, std::string> files{
        {"playerinfo.json", R"([{"connected":true,"playername":"Ida","mysql_player_id":12}])"},
        {"levels.json", R"([{"highscore":300,"complete":true}])"},
        {"ranking_data.json", "[]"},
        {"voc.sqlite", std::string("SQLite format 3\0 quiz", 21)},
        {"voc.sqlite-wal", "the quiz's write-ahead log"},
        {"12.jpg", std::string("\xff\xd8\xff\xe0 photo", 9)},
        {"player.key", "0123456789abcdef0123456789abcdef"},
        {"learning.sqlite", "the learning record"},
        {"settings.json", R"({"music":false})"},
        {"playerinfo.json.damaged-1700000000", "an old damaged copy"},
    };
    return files;
}

// One device's storage. Each call of files() builds a new port on the same folders, which is how a
// test plays a restart: open() points a port's Documents folder at the current child, and a new
// port has to find that child again from the disk alone.
struct Disk {
    TempDir dir;
    std::string root() const { return dir.path() + "/documents"; }
    std::unique_ptr<engine::DiskFiles> files() const {
        return std::make_unique<engine::DiskFiles>(dir.path() + "/res", root(), dir.path() + "/tmp");
    }
};

// Everything under the documents folder: name relative to it -> bytes.
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> out;
    // Only regular files are listed. An empty folder leaves no trace in the result, so tests that
    // care about folders ask the file system for them.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = readFile(e.path().string());
    return out;
}

// After a finished move: the old files, every one in child-1 as it was, the index, nothing else.
void expectMoved(const std::string& root, const std::map<std::string, std::string>& extra = {}) {
    auto found = tree(root);
    // Stops before the lookup below, which would insert an empty text for a missing index and make
    // the parser throw. An ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(found.count("children.json"));
    auto index = nlohmann::json::parse(found["children.json"]);
    EXPECT_EQ(index["children"], nlohmann::json::parse(R"([{"folder":"child-1"}])"));
    EXPECT_EQ(index["current"], "child-1");
    found.erase("children.json");
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : oldDevice()) expected["child-1/" + name] = bytes;
    for (const auto& [name, bytes] : extra) expected[name] = bytes;
    // Comparing the whole maps catches a lost file, a changed byte and a stray extra file alike.
    // Names in `extra` are relative to the documents folder, not to child-1.
    EXPECT_EQ(found, expected);
    // Asked separately because tree() would not show a staging folder left behind empty.
    EXPECT_FALSE(fs::exists(root + "/child-1.moving"));
}

// The move goes through a staging folder: the files go one by one into child-1.moving, that folder
// is renamed to child-1, and the index is written last. A folder named child-1 beside no index
// therefore means the rename was reached. Each row builds one state between these steps on disk
// and expects open() to end in the same finished tree.
TEST(Family, AnInterruptedMoveIsFinishedFromEveryStateItCanLeave) {
    enum Where { Root, Moving, Final };
    struct Case {
        const char* name;
        std::function<Where(std::size_t)> where;  // where the i-th old file is
        bool movingFolder, finalFolder;
    } cases[] = {
        {"a device from before", [](std::size_t) { return Root; }, false, false},
        {"the staging folder made, nothing moved yet", [](std::size_t) { return Root; }, true, false},
        {"half moved", [](std::size_t i) { return i % 2 ? Moving : Root; }, true, false},
        {"all moved, folder not renamed", [](std::size_t) { return Moving; }, true, false},
        {"renamed, index not written", [](std::size_t) { return Final; }, false, true},
        {"renamed, a file still beside it", [](std::size_t i) { return i == 0 ? Root : Final; }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Disk disk;
        const std::string root = disk.root();
        fs::create_directories(root);
        // Made even when no file goes into it, since the second row is exactly an empty staging
        // folder.
        if (c.movingFolder) fs::create_directories(root + "/child-1.moving");
        if (c.finalFolder) fs::create_directories(root + "/child-1");
        std::size_t i = 0;
        for (const auto& [name, bytes] : oldDevice()) {
            // In the "half moved" row 12.jpg (0) stays at the root and learning.sqlite (1) is
            // already staged, and so on in turn. In the last row only 12.jpg is still beside the
            // renamed folder.
            const Where w = c.where(i++);
            writeFile(root +
                          (w == Root     ? "/"
                           : w == Moving ? "/child-1.moving/"
                                         : "/child-1/") +
                          name,
                      bytes);
        }
        // Files that are no child's (a trace, the user's own) stay where they are.
        writeFile(root + "/trace.jsonl", "the program's trace");
        // Shares its beginning with voc.sqlite and must stay, while voc.sqlite-wal must move, so
        // taking whatever starts with a known name would fail here.
        writeFile(root + "/voc.sqlite.tmp", "not the database");
        const std::map<std::string, std::string> foreign{{"trace.jsonl", "the program's trace"},
                                                         {"voc.sqlite.tmp", "not the database"}};
        auto files = disk.files();
        engine::Console console;
        Family family(*files, console);
        family.open();
        expectMoved(root, foreign);
        // After open() the port's Documents folder is the child's own, so code that asks for
        // Folder::Documents reaches this child's files without knowing about the others.
        EXPECT_EQ(files->dir(engine::Folder::Documents), root + "/child-1");
        // A start after it changes nothing.
        auto again = disk.files();
        Family(*again, console).open();
        expectMoved(root, foreign);
    }
}

TEST(Family, AFileBothLeftBehindAndAlreadyMovedKeepsBothCopies) {
    Disk disk;
    const std::string root = disk.root();
    fs::create_directories(root + "/child-1.moving");
    for (const auto& [name, bytes] : oldDevice()) writeFile(root + "/child-1.moving/" + name, bytes);
    // The staged copy keeps its name and this one arrives beside it as levels.json.left-over.
    // Neither may overwrite the other, because the move cannot tell which of them the child needs.
    writeFile(root + "/levels.json", "a newer levels.json");
    auto files = disk.files();
    engine::Console console;
    Family(*files, console).open();
    expectMoved(root, {{"child-1/levels.json.left-over", "a newer levels.json"}});
}

// Three starts on one disk. The first two sit in blocks of their own so that their Family and port
// are gone before the next start, and only what was written to disk carries over.
TEST(Family, AFreshDeviceGetsAnEmptyFirstChildAndADamagedIndexIsRebuiltFromTheFolders) {
    Disk disk;
    const std::string root = disk.root();
    {
        auto files = disk.files();
        engine::Console console;
        Family family(*files, console);
        family.open();
        ASSERT_EQ(family.children().size(), 1u);
        EXPECT_TRUE(fs::is_directory(root + "/child-1"));
        EXPECT_TRUE(fs::is_empty(root + "/child-1"));
        ASSERT_TRUE(family.add("images/animals/owl.png"));
        ASSERT_TRUE(family.add());
        EXPECT_EQ(family.current(), 0u) << "adding does not switch";
        ASSERT_TRUE(family.switchTo(2));
        EXPECT_EQ(files->dir(engine::Folder::Documents), root + "/child-3");
        // The list is child-1, child-2, child-3 with index 2 playing. Removing index 1 slides
        // child-3 down to 1, and the current index has to follow it, or it would point past the
        // end.
        ASSERT_TRUE(family.remove(1));
        EXPECT_EQ(family.current(), 1u) << "the same child plays on";
        EXPECT_EQ(family.currentChild().folder, "child-3");
        EXPECT_FALSE(fs::exists(root + "/child-2"));
    }
    {
        auto files = disk.files();
        engine::Console console;
        Family family(*files, console);
        family.open();
        EXPECT_EQ(family.currentChild().folder, "child-3") << "who plays is kept";
        ASSERT_EQ(family.children().size(), 2u);
        // The next new child takes the lowest free number.
        auto added = family.add();
        // child-1 and child-3 are taken, so the new folder is child-2. add() gives back the new
        // child's index, which is used here instead of assuming a place in the list.
        ASSERT_TRUE(added);
        EXPECT_EQ(family.children()[*added].folder, "child-2");
    }
    // With the index unreadable only the folders can tell which children exist. The test put no
    // file into them, so an empty folder has to count as a child too.
    writeFile(root + "/children.json", "{broken");
    auto files = disk.files();
    engine::Console console;
    Family family(*files, console);
    family.open();
    // The name of the kept copy ends in a part that the test leaves open, so the line is matched
    // by its beginning: rfind with position 0 finds the text only at the very start.
    bool said = false;
    for (const auto& line : console.lines())
        said |= line.rfind("children.json is damaged; kept as " + root + "/children.json.damaged-", 0) == 0;
    EXPECT_TRUE(said);
    std::vector<std::string> folders;
    for (const auto& c : family.children()) folders.push_back(c.folder);
    EXPECT_EQ(folders, (std::vector<std::string>{"child-1", "child-2", "child-3"}));
    bool aside = false;
    for (const auto& e : fs::directory_iterator(root))
        aside |= e.path().filename().string().rfind("children.json.damaged-", 0) == 0;
    EXPECT_TRUE(aside) << "the damaged index is kept";
}

TEST(Family, AtMostEightChildrenAndTheLastOneRemovedLeavesAFreshOne) {
    Disk disk;
    auto files = disk.files();
    engine::Console console;
    Family family(*files, console);
    family.open();
    // Gives the first child something to lose, so that the empty folder expected at the end shows
    // the old record is really gone, even if the fresh child gets the same folder name.
    writeFile(disk.root() + "/child-1/playerinfo.json", "[{\"playername\":\"Ida\"}]");
    // Ends only because add() refuses once the limit is reached.
    while (family.add()) {}
    EXPECT_EQ(family.children().size(), kMaxChildren);
    // The 8 is written out in the message; a change of kMaxChildren needs a change here too.
    EXPECT_TRUE(console.contains("there are already 8 children on this device"));
    // Counts from 7 down to 1: the test compares before the decrement, so the body never sees 0.
    // Removing from the end leaves the indexes still to come valid.
    for (std::size_t i = kMaxChildren; i-- > 1;) ASSERT_TRUE(family.remove(i));
    ASSERT_TRUE(family.remove(0));
    ASSERT_EQ(family.children().size(), 1u);
    EXPECT_TRUE(fs::is_empty(disk.root() + "/" + family.currentChild().folder));
    EXPECT_EQ(tree(disk.root()).size(), 1u) << "only the index is left";
}

// A files port that kills its own process, as kill -9 would, just before its `step`-th change (a move or
// a save) of the documents folder.
class DyingFiles : public engine::DiskFiles {
public:
    // `step` counts from 1, and a step larger than the number of changes lets the whole move run.
    DyingFiles(std::string r, std::string d, std::string t, int step)
        : DiskFiles(std::move(r), std::move(d), std::move(t)), step_(step) {}
    bool move(const std::string& from, const std::string& to, engine::Folder folder,
              std::string* error) override {
        // Counted before the real call, so the step-th change itself does not happen. Only move
        // and writeAtomic are counted; making a folder passes without a tick.
        tick();
        return DiskFiles::move(from, to, folder, error);
    }
    bool writeAtomic(const std::string& name, engine::Folder folder, const std::string& content,
                     std::string* error, engine::Access access) override {
        tick();
        return DiskFiles::writeAtomic(name, folder, content, error, access);
    }

private:
    void tick() {
        // SIGKILL cannot be caught, so no destructor runs and no clean-up happens: the disk keeps
        // just what the finished calls left.
        if (--step_ == 0) ::kill(::getpid(), SIGKILL);
    }
    int step_;
};

TEST(Family, AMoveKilledAtAnyStepIsFinishedAtTheNextStartWithNothingLost) {
    // One move per file, the rename of the folder, the index.
    const int steps = static_cast<int>(oldDevice().size()) + 2;
    for (int step = 1; step <= steps + 1; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        Disk disk;
        const std::string root = disk.root();
        fs::create_directories(root);
        for (const auto& [name, bytes] : oldDevice()) writeFile(root + "/" + name, bytes);
        // The process that dies is a copy, so the test itself lives on to look at the folder both
        // share.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The copy leaves through _exit, which skips the destructors and the exit handlers; the
        // Disk and the test run belong to the parent.
        if (child == 0) {
            DyingFiles files(disk.dir.path() + "/res", root, disk.dir.path() + "/tmp", step);
            engine::Console console;
            Family(files, console).open();
            ::_exit(0);
        }
        int status = 0;
        // Waits for the copy to end, so that two processes never work on the documents folder at
        // once.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (step <= steps) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the move was cut short";
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the whole move ran";
        }
        // The next start, now in the parent and with a port that does not die.
        auto files = disk.files();
        engine::Console console;
        Family(*files, console).open();
        expectMoved(root);
    }
}

// The whole app after a kill in the middle of the move: the child plays on with their own record.
TEST(Family, TheAppStartsWithTheChildsRecordAfterAKilledMove) {
    // A half-done move again, with the player record already staged and the levels still at the
    // root. Both have to show up in the running app, which proves the two halves were joined
    // before the app read its files.
    testing::TempDir dir;
    const std::string root = dir.path() + "/documents";
    fs::create_directories(root + "/child-1.moving");
    const std::string record = R"([{"connected":true,"playername":"Ida","mysql_player_id":12}])";
    writeFile(root + "/child-1.moving/playerinfo.json", record);
    writeFile(root + "/levels.json", R"([{"highscore":700,"complete":true}])");
    testing::Harness h{{.documentsDir = root}};
    ASSERT_TRUE(h.waitForScene("scene_play"));
    EXPECT_EQ(h.app().myapp.playerinfo[0]["playername"], "Ida");
    EXPECT_EQ(h.app().myapp.gamelevel[0]["highscore"], 700);
    EXPECT_EQ(h.documents(), root + "/child-1");
    EXPECT_TRUE(h.consoleHas("moving this device's child into " + root +
                             "/child-1 (finishing a move that was cut short)"));
}

}  // namespace
}  // namespace wordlark
