/*
 * Checks which field values the player parsers accept and which they refuse, with refusal shown as
 * nullopt or false. The number and text checks run from tables of cases, one test per row, while
 * names, country codes and genders have plain tests. Names and country codes are mostly wrapped by
 * test::base64 first, so a refusal there comes from the decoded content; a few raw strings test
 * the Base64 step itself. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/player_fields.h"
#include "protocol/utf8_text.h"
#include "support/test_encoding.h"

namespace rankd {
namespace {

struct DecimalCase {
    const char* text;
    std::int64_t min;
    std::int64_t max;
    std::optional<std::int64_t> value;
};

class DecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTest, AcceptsCanonicalNumbersInRange) {
    const auto& c = GetParam();
    EXPECT_EQ(parseDecimal(c.text, c.min, c.max), c.value) << "input: " << c.text;
}

// Form and range are refused separately: "-1" fails although -5 to 5 contains it, because a sign
// is not accepted, while "0" fails only when the minimum is 1. The last three rows sit at the
// int64 limit: 9223372036854775807 passes, one more must give nullopt rather than wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalTest,
    testing::Values(DecimalCase{"0", 0, 150, 0}, DecimalCase{"150", 0, 150, 150},
                    DecimalCase{"151", 0, 150, std::nullopt}, DecimalCase{"0", 1, 1000, std::nullopt},
                    DecimalCase{"007", 0, 150, std::nullopt}, DecimalCase{"", 0, 150, std::nullopt},
                    DecimalCase{"-1", -5, 5, std::nullopt}, DecimalCase{"+1", 0, 5, std::nullopt},
                    DecimalCase{" 1", 0, 5, std::nullopt}, DecimalCase{"1e3", 0, 5000, std::nullopt},
                    DecimalCase{"9223372036854775807", 1, INT64_MAX, INT64_MAX},
                    DecimalCase{"9223372036854775808", 1, INT64_MAX, std::nullopt},
                    DecimalCase{"99999999999999999999", 1, INT64_MAX, std::nullopt}));

struct TextCase {
    std::string text;
    bool displayable;
};

class DisplayableTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DisplayableTextTest, RefusesBrokenOrControllingText) {
    EXPECT_EQ(isDisplayableUtf8(GetParam().text), GetParam().displayable) << "input: " << GetParam().text;
}

// The NUL case passes an explicit length of 3, since a plain literal would end at the NUL and
// leave just "a". The override case is split into two literals because a hex escape takes in each
// hex digit that follows, here a, b and c.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayableTextTest,
    testing::Values(TextCase{"", true}, TextCase{"Mia", true}, TextCase{"小明", true},
                    TextCase{"Zoë 🦊", true}, TextCase{"a b", true}, TextCase{"a\nb", false},
                    TextCase{"a\tb", false}, TextCase{std::string("a\0b", 3), false}, TextCase{"\x7f", false},
                    TextCase{"\xc2\x85", false},  // DEL, C1 NEL
                    TextCase{"\xe2\x80\xae"
                             "abc",
                             false},                                                 // right-to-left override
                    TextCase{"\xe2\x80\xa8", false},                                 // line separator
                    TextCase{"\xc3", false}, TextCase{"\xc3\x28", false},            // truncated, bad trail
                    TextCase{"\xc0\xaf", false}, TextCase{"\xe0\x80\xaf", false},    // overlong forms
                    TextCase{"\xed\xa0\x80", false},                                 // surrogate
                    TextCase{"\xf4\x90\x80\x80", false}, TextCase{"\xff", false}));  // above U+10FFFF

TEST(PlayerNameTest, DecodesBase64OfDisplayableUtf8UpToTheLimit) {
    EXPECT_EQ(decodePlayerName(test::base64("小明")), "小明");
    EXPECT_EQ(decodePlayerName(""), "");
    // The limit counts decoded bytes, not Base64 characters or letters, so one extra "x" tips it
    // over.
    const std::string longest(kMaxNameBytes, 'x');
    EXPECT_EQ(decodePlayerName(test::base64(longest)), longest);
    EXPECT_EQ(decodePlayerName(test::base64(longest + "x")), std::nullopt);
    EXPECT_EQ(decodePlayerName(test::base64("a\nb")), std::nullopt);
    // "TWlh" alone decodes to "Mia"; the fifth character breaks the groups of four.
    EXPECT_EQ(decodePlayerName("TWlh="), std::nullopt);
}

TEST(CountryCodeTest, WantsExactlyTwoCapitalLetters) {
    EXPECT_EQ(decodeCountryCode(test::base64("TW")), "TW");
    // Unlike a name, a country code may not be empty.
    for (const char* bad : {"", "T", "tw", "TWN", "T1", "T "}) {
        EXPECT_EQ(decodeCountryCode(test::base64(bad)), std::nullopt) << bad;
    }
    EXPECT_EQ(decodeCountryCode("TW"), std::nullopt);  // not Base64 of it
}

TEST(GenderTest, KnowsBoyGirlAndUnset) {
    // An empty gender is a valid value, distinct from nullopt.
    for (const char* good : {"M", "F", ""}) EXPECT_EQ(parseGender(good), good);
    for (const char* bad : {"m", "X", "MM", "Male"}) EXPECT_EQ(parseGender(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace rankd
