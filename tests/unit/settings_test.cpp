// Deployment settings read from the settings file and the environment: the switches a parent or a
// deployment turns, with their defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/settings.h"
#include "support/harness.h"

namespace wordlark {
namespace {

class SettingsLoad : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("WORDLARK_SPEAK_QUIZ_WORDS"); }
    void TearDown() override { ::unsetenv("WORDLARK_SPEAK_QUIZ_WORDS"); }
    std::string file(const std::string& text) {
        std::string path = dir_.path() + "/settings.json";
        std::ofstream(path) << text;
        return path;
    }
    testing::TempDir dir_;
};

TEST_F(SettingsLoad, TheQuizSpeaksItsWordsUnlessTurnedOff) {
    struct Case {
        const char* fileText;  // nullptr: no settings file
        const char* env;       // nullptr: not set
        bool speaks;
    };
    const Case cases[] = {
        {nullptr, nullptr, true},                           // on by default
        {R"({"ranking_url":"http://x/"})", nullptr, true},  // a file that does not name it
        {R"({"speak_quiz_words":false})", nullptr, false},
        {R"({"speak_quiz_words":"no"})", nullptr, true},  // not a boolean: the default stays
        {R"({"speak_quiz_words":false})", "on", true},    // the environment has the last word
        {nullptr, "off", false},
        {nullptr, "0", false},
        {nullptr, "loud", true},  // not a switch word: ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fileText ? c.fileText : "(no file)") + " / " +
                     (c.env ? c.env : "(no env)"));
        if (c.env)
            ::setenv("WORDLARK_SPEAK_QUIZ_WORDS", c.env, 1);
        else
            ::unsetenv("WORDLARK_SPEAK_QUIZ_WORDS");
        Settings s = Settings::load(c.fileText ? file(c.fileText) : dir_.path() + "/missing.json");
        EXPECT_EQ(s.speakQuizWords, c.speaks);
    }
}

}  // namespace
}  // namespace wordlark
