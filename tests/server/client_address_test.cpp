// Whom the per-address limits count behind a trusted proxy, as a table of X-Forwarded-For shapes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "http/client_address.h"
#include "support/case_name.h"

namespace rankd {
namespace {

struct Forwarded {
    const char* what;
    std::string peer;
    std::vector<std::string_view> forwardedFor;  // one value per field, in order
    std::string client;
};

class ClientAddressTest : public testing::TestWithParam<Forwarded> {};

TEST_P(ClientAddressTest, TheClientIsTheRightmostEntryNoTrustedProxyWrote) {
    const TrustedProxies proxies("127.0.0.1, 10.0.0.2, 2001:db8::a");
    const Forwarded& c = GetParam();
    EXPECT_EQ(proxies.clientOf(c.peer, c.forwardedFor), c.client);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClientAddressTest,
    testing::Values(
        Forwarded{"not from a proxy", "192.0.2.50", {"198.51.100.1"}, "192.0.2.50"},
        Forwarded{"one entry", "127.0.0.1", {"192.0.2.1"}, "192.0.2.1"},
        Forwarded{"no header", "127.0.0.1", {}, "127.0.0.1"},
        Forwarded{
            "the client's own words left of the proxy's", "127.0.0.1", {"6.6.6.6, 192.0.2.1"}, "192.0.2.1"},
        Forwarded{"a forged line before the proxy's", "127.0.0.1", {"6.6.6.6", "192.0.2.1"}, "192.0.2.1"},
        Forwarded{"proxies in a row", "127.0.0.1", {"6.6.6.6, 192.0.2.1, 10.0.0.2"}, "192.0.2.1"},
        Forwarded{
            "proxies in a row on lines of their own", "127.0.0.1", {"192.0.2.1", "10.0.0.2"}, "192.0.2.1"},
        Forwarded{"an IPv4 port", "127.0.0.1", {"203.0.113.9:51234"}, "203.0.113.9"},
        Forwarded{"IPv6 in brackets with a port", "127.0.0.1", {"[2001:DB8:0:1::7]:443"}, "2001:db8:0:1::7"},
        Forwarded{"IPv6 in brackets", "127.0.0.1", {"[2001:db8::7]"}, "2001:db8::7"},
        Forwarded{"IPv6 spelt out", "127.0.0.1", {"2001:0db8:0000:0000:0000:0000:0000:0007"}, "2001:db8::7"},
        Forwarded{"IPv4-mapped", "127.0.0.1", {"::ffff:192.0.2.1"}, "192.0.2.1"},
        Forwarded{"a trusted IPv6 proxy", "2001:db8::a", {"192.0.2.1, [2001:db8::a]:80"}, "192.0.2.1"},
        Forwarded{"the peer mapped", "::ffff:127.0.0.1", {"192.0.2.1"}, "192.0.2.1"},
        Forwarded{"empty entries skipped", "127.0.0.1", {"192.0.2.1, ,"}, "192.0.2.1"},
        Forwarded{"a name is no address", "127.0.0.1", {"192.0.2.1, client.example"}, "127.0.0.1"},
        Forwarded{"a port past the brackets' end", "127.0.0.1", {"[2001:db8::7]x"}, "127.0.0.1"},
        Forwarded{"garbage", "127.0.0.1", {"unknown"}, "127.0.0.1"},
        Forwarded{"an obfuscated node", "127.0.0.1", {"_hidden"}, "127.0.0.1"},
        Forwarded{"a bad port", "127.0.0.1", {"192.0.2.1:http"}, "127.0.0.1"},
        Forwarded{"a broken entry right of a good one", "127.0.0.1", {"192.0.2.1", "1.2.3"}, "127.0.0.1"},
        Forwarded{"only proxies", "127.0.0.1", {"10.0.0.2"}, "127.0.0.1"}),
    test::kNameFromWhat);

TEST(TrustedProxiesTest, TakesAddressesOnlyAndFindsThemInAnyForm) {
    EXPECT_THROW(TrustedProxies("proxy.example"), std::invalid_argument);
    EXPECT_THROW(TrustedProxies("127.0.0.1:80"), std::invalid_argument);
    EXPECT_TRUE(TrustedProxies("").empty());
    const TrustedProxies proxies("2001:DB8::A");
    EXPECT_TRUE(proxies.contains("2001:db8::a"));
    EXPECT_FALSE(proxies.contains("2001:db8::b"));
}

}  // namespace
}  // namespace rankd
