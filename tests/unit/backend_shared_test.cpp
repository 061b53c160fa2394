// What the backends share: the texture cache both renderers keep, the folder files code with the hook the
// browser writes its storage through, and the one UTF-8 decoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ports/files.h"
#include "engine/ports/texture_cache.h"
#include "engine/text/utf8.h"
#include "support/harness.h"

namespace {

struct Entry {
    engine::Texture tex;
    std::string name;
};

struct Cache {
    std::vector<std::string> released;
    engine::TextureCache<Entry> pictures{engine::kPictureKeepFrames, true,
                                         [this](Entry& e) { released.push_back(e.name); }};
    engine::TextureCache<Entry> texts{engine::kTextKeepFrames, false,
                                      [this](Entry& e) { released.push_back(e.name); }};
    static std::unique_ptr<Entry> entry(std::string name) {
        auto e = std::make_unique<Entry>();
        e->name = std::move(name);
        return e;
    }
};

TEST(TextureCache, KeepsWhatIsDrawnReleasesWhatIsNotAndRemembersMissingPicturesOnly) {
    Cache c;
    c.pictures.keep("star", Cache::entry("star"), 1);
    c.pictures.keep("moon", Cache::entry("moon"), 1);
    c.pictures.keep("gone", nullptr, 1);
    c.texts.keep("hello", Cache::entry("hello"), 1);
    c.texts.keep("broken", nullptr, 1);
    EXPECT_EQ(c.pictures.loadedCount() + c.texts.loadedCount(), 3);
    EXPECT_FALSE(c.pictures.find("sun", 1).has_value());
    ASSERT_TRUE(c.pictures.find("gone", 1).has_value());
    EXPECT_EQ(*c.pictures.find("gone", 1), nullptr);

    // The star is drawn on; the moon is not, and goes once it has been undrawn for longer than kept.
    const unsigned late = 1 + engine::kPictureKeepFrames + 1;
    ASSERT_TRUE(c.pictures.find("star", late - 1).has_value());
    EXPECT_FALSE(c.pictures.trim(1 + engine::kPictureKeepFrames));
    EXPECT_TRUE(c.pictures.trim(late));
    EXPECT_EQ(c.released, (std::vector<std::string>{"moon"}));
    EXPECT_TRUE(c.pictures.find("star", late).has_value());
    EXPECT_TRUE(c.pictures.find("gone", late).has_value()) << "a missing picture is looked for once";

    // A text that could not be drawn is tried again after a trim; one drawn is kept while it is drawn.
    EXPECT_FALSE(c.texts.trim(2));
    EXPECT_FALSE(c.texts.find("broken", 2).has_value());
    EXPECT_TRUE(c.texts.find("hello", 2).has_value());

    c.released.clear();
    EXPECT_TRUE(c.pictures.erase("star"));
    EXPECT_FALSE(c.pictures.erase("star"));
    c.texts.clear();
    EXPECT_EQ(c.released, (std::vector<std::string>{"star", "hello"}));
    EXPECT_TRUE(engine::textureTrimDue(engine::kTextureTrimEvery * 3));
    EXPECT_FALSE(engine::textureTrimDue(engine::kTextureTrimEvery * 3 + 1));
}

// A folder files port that counts what it is told changed, as the browser's writes its storage through.
class CountingFiles : public engine::FolderFiles {
public:
    using FolderFiles::FolderFiles;
    int changes = 0;

protected:
    void changed() override { ++changes; }
};

TEST(FolderFiles, EveryChangeReachesTheHookAndAFailedOneDoesNot) {
    wordlark::testing::TempDir root;
    CountingFiles files(root.path(), root.path() + "/documents", root.path() + "/temporary");
    ASSERT_TRUE(std::filesystem::is_directory(root.path() + "/documents"));
    using engine::Folder;

    std::string error;
    ASSERT_TRUE(files.writeAtomic("a.json", Folder::Documents, "{}", &error)) << error;
    EXPECT_EQ(files.read("a.json", Folder::Documents), "{}");
    EXPECT_EQ(files.changes, 1);
    files.persist("voc.sqlite", Folder::Documents);
    EXPECT_EQ(files.changes, 2);
    EXPECT_EQ(files.setAside("none.json", Folder::Documents, ".broken"), "");
    EXPECT_EQ(files.changes, 2) << "nothing was moved";
    EXPECT_EQ(files.setAside("a.json", Folder::Documents, ".broken"),
              root.path() + "/documents/a.json.broken");
    EXPECT_EQ(files.changes, 3);
    EXPECT_TRUE(files.remove("a.json.broken", Folder::Documents));
    EXPECT_EQ(files.changes, 4);

    // A save left half-done by an earlier run is cleared away, and that is a change too; other files stay.
    std::ofstream(root.path() + "/documents/b.json.tmp-save") << "{";
    std::ofstream(root.path() + "/documents/b.json") << "{}";
    EXPECT_EQ(files.removeInterruptedWrites(Folder::Documents), 1);
    EXPECT_EQ(files.changes, 5);
    EXPECT_TRUE(files.exists("b.json", Folder::Documents));
    EXPECT_EQ(files.removeInterruptedWrites(Folder::Documents), 0);
    EXPECT_EQ(files.changes, 5);

    // A save that cannot be made changes nothing.
    std::filesystem::create_directory(root.path() + "/documents/folder");
    EXPECT_FALSE(files.writeAtomic("folder", Folder::Documents, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(files.changes, 5);
    EXPECT_EQ(files.read("folder", Folder::Documents), std::nullopt);

    // The children's folders: a folder made, a file moved into it, the folder removed with what it holds.
    // A move that would replace is refused and changes nothing.
    ASSERT_TRUE(files.makeFolder("child-1", Folder::Documents));
    EXPECT_EQ(files.changes, 6);
    ASSERT_TRUE(files.move("b.json", "child-1/b.json", Folder::Documents, &error)) << error;
    EXPECT_EQ(files.changes, 7);
    std::ofstream(root.path() + "/documents/b.json") << "{}";
    EXPECT_FALSE(files.move("b.json", "child-1/b.json", Folder::Documents, &error));
    EXPECT_EQ(files.changes, 7);
    EXPECT_TRUE(files.remove("child-1", Folder::Documents));
    EXPECT_FALSE(files.isFolder("child-1", Folder::Documents));
    EXPECT_EQ(files.changes, 8);
}

TEST(Utf8Decoding, ABadByteBecomesOneReplacementAndNeverSwallowsTheCharacterAfterIt) {
    struct Case {
        std::string bytes;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x90\x9F", U"a\u00E9\u4E2D\U0001F41F"},
        {"\xC3"
         "A",
         U"\uFFFDA"},  // a lead byte broken off by a letter
        {"\xE4\xB8"
         "b",
         U"\uFFFD\uFFFDb"},
        {"\x80x\xFF", U"\uFFFDx\uFFFD"},  // bytes that start no character
        {"z\xF0\x9F", U"z\uFFFD\uFFFD"},  // cut short at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::decodeUtf8(c.bytes), c.decoded) << c.bytes;
        std::size_t i = 0, steps = 0;
        while (i < c.bytes.size()) {
            engine::nextCodepoint(c.bytes, i);
            ++steps;
        }
        EXPECT_EQ(steps, c.decoded.size());
    }
}

}  // namespace
