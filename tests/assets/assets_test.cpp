// The shipped resource folder: the vocabulary lists keep their invariants, and every file the code can ask
// for exists (pictures in all three sizes) and decodes.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "support/harness.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every name in these tests is relative to this folder of the source tree, so the checks read the
// checked-in resources themselves.
std::string assets() { return wordlark::testing::Harness::sourceDir() + "/assets"; }

// The last argument turns parse exceptions off: a missing or malformed file comes back as a
// discarded value, whose is_array() is false, so the caller's ASSERT on the array stops the test.
json readJson(const std::string& name) {
    std::ifstream in(assets() + "/" + name);
    return json::parse(in, nullptr, false);
}

// Changes ASCII letters only and ignores the locale; all other bytes pass through untouched.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string variant(const std::string& name, const std::string& suffix) {
    auto dot = name.find_last_of('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}

bool exists(const std::string& name) { return fs::is_regular_file(assets() + "/" + name); }

// The prefixes are joined directly to the word, so they must end in a slash. The list size may
// equal minItems but must exceed gridCount.
struct VocabularyListFiles {
    const char* file;
    const char* picturePrefix;
    const char* soundPrefix;
    size_t minItems;
    size_t gridCount;
};
const VocabularyListFiles kLists[] = {{"animals.json", "images/animals/", "english/animal/", 30, 29},
                                      {"fruit.json", "images/fruit/", "english/fruit/", 24, 23},
                                      {"food.json", "images/food/", "english/food/", 20, 18}};

// Plants a child calls vegetables or nuts, not fruit, whatever a botanist says.
const char* const kNotFruit[] = {"cucumber", "pepper", "eggplant", "chestnut", "peanut", "pumpkin", "corn",
                                 "carrot",   "potato", "broccoli", "bean",     "pea",    "almond",  "walnut"};

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened yields an empty
// string.
std::string fileBytes(const std::string& name) {
    std::ifstream in(assets() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every resource name written literally in the app's sources.
std::set<std::string> namesInSources() {
    std::set<std::string> out;
    // The whole quoted literal must be a name, from a known folder to a known extension. Format
    // patterns and partial names such as "button/btn_olympic_" do not match, so composed names
    // have to be added by the caller.
    std::regex re(
        R"re("((?:images|button|menu_images|gfx_particles|country|music|english|animals_sound|letter_sound|ads|fonts)/[^"%<>+ ]+\.(?:png|jpg|mp3|aac|ttf|otf))")re");
    for (const auto& e : fs::recursive_directory_iterator(wordlark::testing::Harness::sourceDir() + "/src")) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text = std::regex_replace(text, std::regex("//[^\n]*"), "");  // names in comments are examples
        // Group 1 is the name without its quotes. The iterator points into text, which must stay
        // unchanged during the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
            out.insert((*it)[1]);
    }
    return out;
}

}  // namespace

TEST(Assets, VocabularyListsKeepTheirInvariants) {
    for (const auto& files : kLists) {
        json list = readJson(files.file);
        ASSERT_TRUE(list.is_array()) << files.file;
        EXPECT_GE(list.size(), files.minItems) << files.file;
        // the viewer's moving on past the grid's last cell is met in every category
        EXPECT_GT(list.size(), files.gridCount) << files.file;
        // Both sets start afresh for each list, so duplicates count only within one category.
        std::set<std::string> words;
        std::set<std::string> pictures;
        for (const auto& item : list) {
            // An ASSERT, because the conversion below needs a string; one malformed entry ends the
            // whole test, later lists included.
            ASSERT_TRUE(item.is_object() && item.contains("en") && item["en"].is_string()) << files.file;
            std::string en = item["en"];
            SCOPED_TRACE(std::string(files.file) + ": " + en);
            EXPECT_FALSE(en.empty());
            EXPECT_LE(en.size(), 10u);
            EXPECT_TRUE(std::all_of(en.begin(), en.end(),
                                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }));
            // Compared in lower case because the word also forms the file names: "Cat" and "cat"
            // would ask for the same picture and sound.
            EXPECT_TRUE(words.insert(lower(en)).second) << "duplicate";
            EXPECT_TRUE(item.contains("zh-Hant") && item["zh-Hant"].is_string() &&
                        !item["zh-Hant"].get<std::string>().empty());
            EXPECT_TRUE(item.contains("zh-Hans") && item["zh-Hans"].is_string() &&
                        !item["zh-Hans"].get<std::string>().empty());
            // the titles a child reads are written one way, as the keyboard types them; capitals are a
            // case the app handles (fixtures of the screen tests), not one the content shows
            EXPECT_EQ(en, lower(en)) << "shipped titles are lower case";
            std::string word = lower(en);
            // two items with one picture would make a quiz question with two right-looking answers
            EXPECT_TRUE(pictures.insert(fileBytes(files.picturePrefix + word + ".png")).second)
                << "picture shared";
            for (const char* s : {"", "@2x", "@4x"})
                EXPECT_TRUE(exists(variant(files.picturePrefix + word + ".png", s))) << s;
            EXPECT_TRUE(exists(files.soundPrefix + word + ".mp3"));
            bool cry = item.value("sound", false);
            // Checked both ways: a flag without a recording fails, and so does a recording without
            // the flag. A missing flag counts as false. This holds for fruit and food too, so a
            // word there must not share its name with a file in animals_sound.
            EXPECT_EQ(exists("animals_sound/" + word + ".mp3"), cry)
                << "a cry exists exactly where sound is true";
        }
    }
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(exists(std::string("letter_sound/") + c + ".mp3")) << c;
}

TEST(Assets, TheFruitListHoldsOnlyWhatAChildCallsFruit) {
    json list = readJson("fruit.json");
    ASSERT_TRUE(list.is_array());
    std::set<std::string> words;
    for (const auto& item : list) words.insert(lower(item.value("en", "")));
    // Whole words are compared: "peanut" is caught, "peanuts" would not be.
    for (const char* w : kNotFruit) EXPECT_EQ(words.count(w), 0u) << w;
}

TEST(Assets, SeedFilesAndFlagsOfTheRanking) {
    json player = readJson("playerinfo.json");
    ASSERT_TRUE(player.is_array() && !player.empty() && player[0].is_object());
    // A missing flag passes here, since it reads as not connected.
    EXPECT_FALSE(player[0].value("connected", false));
    json levels = readJson("levels.json");
    ASSERT_TRUE(levels.is_array());
    EXPECT_GE(levels.size(), 10u);
    // the seed is the level table of a player who has not played: the hub opens at level 1, 0 points
    for (const auto& level : levels) {
        // The defaults are deliberately failing values, -1 here and true below, so a level that
        // lacks either key fails instead of passing unnoticed.
        EXPECT_EQ(level.value("highscore", -1), 0) << level.dump();
        EXPECT_FALSE(level.value("complete", true)) << level.dump();
    }
    json ranking = readJson("ranking_data.json");
    ASSERT_TRUE(ranking.is_array());
    EXPECT_GE(ranking.size(), 25u);
    for (const auto& row : ranking) {
        // The country is optional, but a row that names one needs its flag picture, in the base
        // size only.
        if (row.contains("country")) {
            EXPECT_TRUE(exists("country/" + row["country"].get<std::string>() + ".png")) << row.dump();
        }
    }
    // Only the presence of these files is checked, not their contents.
    EXPECT_TRUE(exists("voc.sqlite"));
    EXPECT_TRUE(exists("font_SmokyGlass_Medium_Gold.json"));
    for (const char* f :
         {"fonts/bold.ttf", "fonts/regular.ttf", "fonts/cjk_tc.otf", "fonts/cjk_sc.otf", "LICENSES"})
        EXPECT_TRUE(exists(f)) << f;
}

TEST(Assets, EveryPictureTheCodeNamesExistsInAllThreeSizes) {
    std::set<std::string> names = namesInSources();
    // Names the code composes from parts.
    for (int j = 1; j <= 26; ++j) names.insert("images/keyboard/" + std::to_string(j) + ".png");
    names.insert("images/keyboard/green_ovr.png");
    for (const char* l : {"en", "zh-Hant", "zh-Hans"})
        names.insert(std::string("button/btn_olympic_") + l + ".png");
    for (int i = 1; i <= 3; ++i) names.insert("menu_images/" + std::to_string(i) + ".png");
    for (int i = 1; i <= 4; ++i) names.insert("images/rank_" + std::to_string(i) + ".png");
    names.insert("images/font_SmokyGlass_Medium_Gold.png");
    // Guards against a source scan that quietly finds too little. The names added above number at
    // most 38 (26 + 1 + 3 + 3 + 4 + 1), so at least 23 others must come from the sources.
    EXPECT_GT(names.size(), 60u);
    for (const auto& n : names) {
        // Sounds and fonts exist as a single file; only pictures come in three sizes.
        bool picture = n.ends_with(".png") || n.ends_with(".jpg");
        if (!picture) {
            EXPECT_TRUE(exists(n)) << n;
            continue;
        }
        for (const char* s : {"", "@2x", "@4x"}) EXPECT_TRUE(exists(variant(n, s))) << variant(n, s);
    }
}

TEST(Assets, PicturesAndRecordingsDecode) {
    // Must be set before SDL_Init, which picks the audio driver; the dummy driver lets the test
    // run on a machine without a sound device.
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Mix_Init(MIX_INIT_MP3);
    // The mixer has to be open before any Mix_LoadWAV, which converts each recording to the format
    // opened here.
    ASSERT_EQ(Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 1024), 0) << Mix_GetError();
    int pictures = 0, sounds = 0;
    for (const auto& e : fs::recursive_directory_iterator(assets())) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension().string();
        if (ext == ".png" || ext == ".jpg") {
            SDL_Surface* s = IMG_Load(e.path().c_str());
            EXPECT_NE(s, nullptr) << e.path();
            if (s) SDL_FreeSurface(s);
            ++pictures;
        } else if (ext == ".mp3") {
            Mix_Chunk* c = Mix_LoadWAV(e.path().c_str());
            EXPECT_NE(c, nullptr) << e.path() << ": " << Mix_GetError();
            if (c) {
                // The length is in decoded bytes. At 22050 Hz, mono, 16 bits, a second takes 44100
                // bytes, so 1000 bytes are about 23 ms; a recording that decodes to next to
                // nothing fails.
                EXPECT_GT(c->alen, 1000u) << e.path();
                Mix_FreeChunk(c);
            }
            ++sounds;
        }
    }
    // With no files found the loop would check nothing and pass, so these floors make an empty or
    // badly incomplete folder fail. Files that fail to decode are counted as well.
    EXPECT_GT(pictures, 1000);
    EXPECT_GT(sounds, 100);
    // By now each loaded chunk has been freed; the mixer closes before SDL, on which it runs.
    Mix_CloseAudio();
    SDL_Quit();
}

// A spoken word or letter name loaded as the app loads it (44100 Hz stereo) begins and ends in silence: a
// recording trimmed into its first consonant, or one whose encoder delay the decoder does not undo, loses
// the sound that tells "bee" from "pee"; a tail cut at load time loses the end of "fox". And each one is
// at speech level, not a near-silent file.
TEST(Assets, SpokenWordsAndLettersStartAndEndInSilence) {
    ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    constexpr int kQuiet = 33;          // -60 dBFS
    constexpr int kSpeechPeak = 16384;  // -6 dBFS
    constexpr size_t kLeadFrames = 44100 * 20 / 1000, kTailFrames = 44100 * 50 / 1000;
    int checked = 0;
    for (const char* folder : {"letter_sound", "english/animal", "english/fruit", "english/food"}) {
        for (const auto& e : fs::directory_iterator(assets() + "/" + folder)) {
            if (e.path().extension() != ".mp3") continue;
            SCOPED_TRACE(e.path().string());
            Mix_Chunk* c = Mix_LoadWAV(e.path().c_str());
            ASSERT_NE(c, nullptr) << Mix_GetError();
            const auto* s = reinterpret_cast<const std::int16_t*>(c->abuf);
            const size_t frames = c->alen / (2 * sizeof(std::int16_t));
            ASSERT_GT(frames, kLeadFrames + kTailFrames);
            auto peak = [&](size_t from, size_t to) {
                int p = 0;
                for (size_t i = 2 * from; i < 2 * to; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
                return p;
            };
            EXPECT_LT(peak(0, kLeadFrames), kQuiet) << "sound in the first 20 ms";
            EXPECT_LT(peak(frames - kTailFrames, frames), kQuiet) << "sound in the last 50 ms";
            EXPECT_GT(peak(0, frames), kSpeechPeak) << "quieter than speech";
            Mix_FreeChunk(c);
            ++checked;
        }
    }
    EXPECT_GT(checked, 26);
    Mix_CloseAudio();
    SDL_Quit();
}
