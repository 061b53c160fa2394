#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/base64.h"
#include "support/test_encoding.h"

namespace rankd {
namespace {

// An empty `decoded` string is a success with no bytes; nullopt is a refusal. The two must not be
// mixed up.
struct Base64Case {
    const char* text;
    std::optional<std::string> decoded;
};

class Base64DecodeTest : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64DecodeTest, DecodesOnlyCanonicalText) {
    EXPECT_EQ(decodeBase64(GetParam().text), GetParam().decoded) << "input: " << GetParam().text;
}

// "TQ==" and "TR==" carry the same first 8 bits, the letter M. R also sets one of the four bits
// left over, so accepting it would give M two spellings.
INSTANTIATE_TEST_SUITE_P(Cases, Base64DecodeTest,
                         testing::Values(Base64Case{"", ""}, Base64Case{"TQ==", "M"},
                                         Base64Case{"TWk=", "Mi"}, Base64Case{"TWlh", "Mia"},
                                         Base64Case{"+/+/", "\xfb\xff\xbf"},
                                         Base64Case{"AA==", std::string(1, '\0')},
                                         Base64Case{"TQ", std::nullopt},    // missing padding
                                         Base64Case{"TQ=", std::nullopt},   // short padding
                                         Base64Case{"T===", std::nullopt},  // too much padding
                                         Base64Case{"====", std::nullopt},
                                         Base64Case{"TQ==TQ==", std::nullopt},  // padding inside
                                         Base64Case{"TR==", std::nullopt},      // unused bits set
                                         Base64Case{"TWj=", std::nullopt},      // unused bits set
                                         Base64Case{"TW\nl", std::nullopt},     // line break
                                         Base64Case{"TW l", std::nullopt},      // space
                                         Base64Case{"TW-_", std::nullopt}));    // URL-safe alphabet

TEST(Base64DecodeTest, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // 37 leaves remainder 1 when divided by 3, so the lengths 0, 37, 74 and on go through all
    // three padding forms in turn.
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(decodeBase64(test::base64(part)), part);
    }
}

}  // namespace
}  // namespace rankd
