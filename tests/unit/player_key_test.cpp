/*
 * Checks how player keys are made, what form they must have, and how one is kept in a file on the
 * real disk. The file tests each work in a TempDir of their own and reach the disk through one
 * shared files port, so they share no key file. Contents that save is not meant to produce, or a
 * mode that is too open, are written directly, after which load has to judge them.
 */
#include "net/player_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/sdl/desktop_system.h"
#include "engine/sdl/disk_files.h"
#include "support/harness.h"

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kSampleKey = "0123456789abcdef0123456789abcdef";

// The key file at an absolute path, through the desktop's files port.
PlayerKeyFile keyFileAt(const std::string& path) {
    // Static, so that the port outlives the PlayerKeyFile returned here even if that only refers
    // to it. It is built on the first call and serves every later one, whatever the path.
    static engine::DiskFiles files("/", fs::temp_directory_path().string(),
                                   fs::temp_directory_path().string());
    return PlayerKeyFile(files, path);
}

// The permission bits of the file. EXPECT_EQ is used because a fatal ASSERT_EQ cannot stand in a
// function that returns a value.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // st_mode holds the file type as well: a regular file with mode 0600 reads 0100600 until the
    // mask drops the rest.
    return info.st_mode & 0777;
}

void writeText(const std::string& path, const std::string& text, mode_t mode = 0600) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the mode changes. Setting the mode with chmod afterwards makes it exact, whatever the umask
    // took away at creation.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

TEST(PlayerKey, NewKeysAreLowerCaseHexAndDiffer) {
    engine::DesktopSystem system(engine::SystemInfo{});
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto key = newPlayerKey(system);
        ASSERT_TRUE(key.has_value());
        EXPECT_TRUE(isWellFormedPlayerKey(*key)) << *key;
        seen.insert(*key);
    }
    // A set drops duplicates, so one repeated key among the 64 would leave 63.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(PlayerKey, WellFormedMeansExactly32LowerCaseHexDigits) {
    struct Case {
        const char* key;
        bool wellFormed;
    };
    // The rows with a "g" and with a space are 32 characters long, so only a check of each
    // character can refuse them.
    const Case cases[] = {
        {kSampleKey, true},
        {"0123456789ABCDEF0123456789abcdef", false},   // upper case
        {"0123456789abcdef0123456789abcde", false},    // 31
        {"0123456789abcdef0123456789abcdef0", false},  // 33
        {"0123456789abcdef0123456789abcdeg", false},
        {"0123456789abcdef 123456789abcdef", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWellFormedPlayerKey(c.key), c.wellFormed) << c.key;
}

TEST(PlayerKeyFile, SavesPrivatelyAndReadsBack) {
    TempDir dir;
    const PlayerKeyFile file = keyFileAt(dir.path() + "/player.key");
    ASSERT_TRUE(file.save(kSampleKey));
    EXPECT_EQ(modeOf(file.path()), 0600u);
    // The file holds the 32 digits alone: save adds no newline, though load accepts one.
    EXPECT_EQ(engine::readWholeFile(file.path()), kSampleKey);
    const auto loaded = file.load();
    EXPECT_EQ(loaded.status, PlayerKeyFile::Status::Ok);
    EXPECT_EQ(loaded.key, kSampleKey);
    // Nothing to tighten, since save already left the mode at 0600.
    EXPECT_FALSE(loaded.tightened);

    // A replacement leaves no temporary file behind.
    ASSERT_TRUE(file.save("ffffffffffffffffffffffffffffffff"));
    EXPECT_EQ(file.load().key, "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PlayerKeyFile, RefusedSaveKeepsTheOldFile) {
    TempDir dir;
    const PlayerKeyFile file = keyFileAt(dir.path() + "/player.key");
    ASSERT_TRUE(file.save(kSampleKey));
    std::string error;
    EXPECT_FALSE(file.save("not a key", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(file.load().key, kSampleKey);

    // The key is well formed this time, so the save fails for the missing folder. The message may
    // say why but must not quote the key.
    const PlayerKeyFile nowhere = keyFileAt(dir.path() + "/missing-folder/player.key");
    EXPECT_FALSE(nowhere.save(kSampleKey, &error));
    EXPECT_EQ(error.find(kSampleKey), std::string::npos);
}

TEST(PlayerKeyFile, LoadTellsWhatIsWrong) {
    using Status = PlayerKeyFile::Status;
    struct Case {
        const char* label;
        std::optional<std::string> content;  // none: no file
        Status status;
    };
    const std::string key = kSampleKey;
    // A single "\n" at the end is allowed and left out of the loaded key; a second one, or a "\r"
    // before it, makes the file malformed.
    const Case cases[] = {
        {"missing", std::nullopt, Status::Missing},
        {"key", key, Status::Ok},
        {"key and newline", key + "\n", Status::Ok},
        {"two newlines", key + "\n\n", Status::Malformed},
        {"empty", std::string(), Status::Malformed},
        {"upper case", "0123456789ABCDEF0123456789ABCDEF", Status::Malformed},
        {"too short", key.substr(1), Status::Malformed},
        {"too long", key + key, Status::Malformed},
        {"carriage return", key + "\r\n", Status::Malformed},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.path() + "/player.key";
        // No content leaves the path without a file, which is Missing; an empty string still
        // creates one, which is Malformed.
        if (c.content) writeText(path, *c.content);
        const auto loaded = keyFileAt(path).load();
        EXPECT_EQ(loaded.status, c.status) << c.label;
        EXPECT_EQ(loaded.key, c.status == Status::Ok ? key : "") << c.label;
    }
}

// The link's target holds a good key with mode 0600, so the link itself is the only reason for
// load to refuse it.
TEST(PlayerKeyFile, FolderOrLinkInPlaceIsUnreadable) {
    TempDir dir;
    const std::string target = dir.path() + "/elsewhere.key";
    writeText(target, kSampleKey);
    fs::create_symlink(target, dir.path() + "/link.key");
    fs::create_directory(dir.path() + "/folder.key");
    EXPECT_EQ(keyFileAt(dir.path() + "/link.key").load().status, PlayerKeyFile::Status::Unreadable);
    EXPECT_EQ(keyFileAt(dir.path() + "/folder.key").load().status, PlayerKeyFile::Status::Unreadable);
}

// Load changes the mode on disk from 0644 to 0600 and still returns Ok; the tightened flag is how
// a caller learns of it.
TEST(PlayerKeyFile, FileReadableByOthersIsMadePrivate) {
    TempDir dir;
    const std::string path = dir.path() + "/player.key";
    writeText(path, kSampleKey, 0644);
    const auto loaded = keyFileAt(path).load();
    EXPECT_EQ(loaded.status, PlayerKeyFile::Status::Ok);
    EXPECT_TRUE(loaded.tightened);
    EXPECT_EQ(modeOf(path), 0600u);
}

}  // namespace
}  // namespace wordlark
