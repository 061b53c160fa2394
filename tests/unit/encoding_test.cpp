/*
 * Checks Base64 and percent encoding against exact expected strings, first each alone and then
 * chained. The chained cases matter because Base64 text can hold '+', '/' and '=', which percent
 * encoding must escape before the text goes into a form or query. Inputs are byte strings, so zero
 * bytes and UTF-8 sequences count byte by byte.
 */
#include "net/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace wordlark {
namespace {

TEST(Base64, KnownVectors) {
    const struct {
        // A std::string with an explicit length, since a plain literal would stop at its first
        // zero byte.
        std::string in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xff\xff\xff", "////"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Encode(c.in), c.out) << c.out;
}

TEST(Base64, LongInputHasNoLineBreaks) {
    const std::string in(300, 'x');
    const std::string out = base64Encode(in);
    // 300 bytes are 100 groups of three, each giving four characters.
    EXPECT_EQ(out.size(), 400u);
    EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64, EveryByteValueRoundsThroughTheAlphabet) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string out = base64Encode(all);
    EXPECT_EQ(out.substr(0, 8), "AAECAwQF");
    // 256 bytes are 85 groups of three and one left over, so the last byte, ff, stands alone as
    // "/w==".
    EXPECT_EQ(out.substr(out.size() - 8), "/P3+/w==");
}

TEST(Base64, NonAsciiTextIsEncodedAsItsUtf8Bytes) {
    EXPECT_EQ(base64Encode("小明"), "5bCP5piO");
    EXPECT_EQ(base64Encode("Zoë"), "Wm/Dqw==");
}

TEST(PercentEncode, KeepsUnreservedAndEscapesTheRestInUpperHex) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"+/=", "%2B%2F%3D"},
        {"&?#%", "%26%3F%23%25"},
        {"\xe5\xb0\x8f", "%E5%B0%8F"},
        {std::string("\0\x7f", 2), "%00%7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in), c.out) << c.out;
}

TEST(PercentEncode, Base64WithPlusSlashAndPaddingSurvives) {
    // The bytes fb ff encode to "+/8=", which holds every Base64 character that a form decoder would
    // otherwise change.
    const std::string name = "\xfb\xff";
    EXPECT_EQ(percentEncode(base64Encode(name)), "%2B%2F8%3D");
    // A real name whose Base64 text holds a plus sign.
    EXPECT_EQ(base64Encode("Jo>"), "Sm8+");
    EXPECT_EQ(percentEncode(base64Encode("Jo>")), "Sm8%2B");
}

}  // namespace
}  // namespace wordlark
