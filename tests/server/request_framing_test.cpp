// Requests framed in ways that two HTTP readers could split differently are refused, answered once
// and the connection closed; well-framed shapes that clients do send keep working. On the real
// program over loopback, byte for byte.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/raw_http.h"
#include "support/service_fixture.h"
#include "support/test_encoding.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

using namespace std::chrono_literals;

// A request that, read laxly, would let this second request through on the same connection.
const std::string kSmuggled = "GET /ranking_all.php? HTTP/1.1\r\nHost: x\r\n\r\n";
// Ends with its own CRLF, so it can be repeated or followed by more header lines; a request built
// on it still needs one more CRLF to end the header block.
const std::string kHead = "Host: 127.0.0.1\r\n";

// Rows are filled by position. A row that stops after `request` expects 400; one that sets
// `reason` must spell out `status` too, as the trailer row does.
struct Framing {
    const char* what;
    std::string request;
    int status = 400;
    std::string reason = "";  // when set, the refusal names it
};

// ServiceTest is already a gtest fixture, so only the parameter interface is added;
// `TestWithParam` would bring in a second `testing::Test` base.
class RequestFramingTest : public ServiceTest, public testing::WithParamInterface<Framing> {};

TEST_P(RequestFramingTest, IsRefusedOnceAndTheConnectionClosed) {
    const Framing& c = GetParam();
    // Taken before the exchange and compared after it, so a request that is refused but still
    // changes something fails the test.
    const std::string before = snapshot();
    const RawReply reply = rawExchange(server_->port(), c.request, 3s);
    EXPECT_EQ(reply.status, c.status) << reply.head;
    // Most rows put a complete second request behind the bad one. A server that refused the first
    // but went on reading would answer twice, so the count matters as much as the status.
    EXPECT_EQ(reply.answers, 1u) << "nothing after the refusal is read as a request:\n"
                                 << reply.head << reply.body;
    EXPECT_TRUE(reply.closed);
    // An empty `reason` skips this check; a row sets it when the status alone would not show which
    // rule refused the request.
    if (!c.reason.empty()) {
        EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
    }
    EXPECT_EQ(snapshot(), before);
    // Goes out as a separate request after the refusal, so a server that closed the connection
    // because it went down is caught here.
    EXPECT_EQ(client_.rankingAll().status, 200) << "the service still answers";
}

// Stops with the header block still open: each row adds its own framing lines, the blank line and
// the body. It is built from `kHead` during static initialization, so it must stay below it in
// this file.
const std::string kPost =
    "POST /playerimage.php HTTP/1.1\r\n" + kHead + "Content-Type: application/x-www-form-urlencoded\r\n";

// Each framing row gives two readers something to disagree on. `kSmuggled` is 43 bytes: with
// lengths 3 and 44, one reader stops after "abc" and sees a second request, the other swallows all
// but its last two bytes. "0x10" is 16 in hex, the size of the body sent, but 0 to a parser that
// stops at the x. With Content-Length 5 beside chunked, the body "0", CRLF, CRLF is exactly 5
// bytes, so both readings agree and it must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RequestFramingTest,
    testing::Values(
        Framing{"GET with a body", "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + "Content-Length: " +
                                       std::to_string(kSmuggled.size()) + "\r\n\r\n" + kSmuggled},
        Framing{"HEAD with a body", "HEAD /ranking_all.php? HTTP/1.1\r\n" + kHead + "Content-Length: " +
                                        std::to_string(kSmuggled.size()) + "\r\n\r\n" + kSmuggled},
        Framing{"OPTIONS with a body", "OPTIONS /ranking_all.php? HTTP/1.1\r\n" + kHead + "Content-Length: " +
                                           std::to_string(kSmuggled.size()) + "\r\n\r\n" + kSmuggled},
        Framing{"GET with a chunked body", "GET /ranking_all.php? HTTP/1.1\r\n" + kHead +
                                               "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kSmuggled},
        Framing{"two different Content-Lengths",
                kPost + "Content-Length: 3\r\nContent-Length: 44\r\n\r\nabc" + kSmuggled},
        Framing{"the same Content-Length twice",
                kPost + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc" + kSmuggled},
        Framing{"Content-Length list", kPost + "Content-Length: 3, 3\r\n\r\nabc" + kSmuggled},
        Framing{"Content-Length in hex", kPost + "Content-Length: 0x10\r\n\r\n0123456789abcdef" + kSmuggled},
        Framing{"Content-Length with a plus", kPost + "Content-Length: +3\r\n\r\nabc" + kSmuggled},
        Framing{"negative Content-Length", kPost + "Content-Length: -1\r\n\r\n" + kSmuggled},
        Framing{"Content-Length with Transfer-Encoding",
                kPost + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kSmuggled},
        Framing{"Transfer-Encoding with Content-Length",
                kPost + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + kSmuggled},
        Framing{"Transfer-Encoding other than chunked",
                kPost + "Transfer-Encoding: gzip\r\n\r\n" + kSmuggled},
        Framing{
            "Transfer-Encoding chunked twice",
            kPost + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kSmuggled},
        Framing{"a key in a trailer after a chunked body",
                kPost + "Transfer-Encoding: chunked\r\n\r\n3\r\na=1\r\n0\r\nX-Player-Key: " + testKey(1) +
                    "\r\n\r\n" + kSmuggled,
                400, "trailer fields"},
        Framing{"NUL in a header value", "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + "X-Player-Key: " +
                                             testKey(1) + std::string(1, '\0') + "junk\r\n\r\n" + kSmuggled},
        Framing{"bare CR in a header value", "GET /ranking_all.php? HTTP/1.1\r\n" + kHead +
                                                 "X-Note: a\rContent-Length: 5\r\n\r\n" + kSmuggled},
        Framing{"header line without a colon",
                "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + "Content-Length 44\r\n\r\n" + kSmuggled},
        Framing{"space before the colon",
                "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + "Content-Length : 0\r\n\r\n" + kSmuggled},
        Framing{"no Host", "GET /ranking_all.php? HTTP/1.1\r\n\r\n" + kSmuggled},
        Framing{"two Hosts", "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + kHead + "\r\n" + kSmuggled},
        Framing{"malformed request line", "GET  /ranking_all.php? HTTP/1.1\r\n" + kHead + "\r\n" + kSmuggled},
        Framing{"unknown HTTP version", "GET /ranking_all.php? HTTP/2.0\r\n" + kHead + "\r\n" + kSmuggled},
        Framing{
            "header line too long",
            "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + "X-Long: " + std::string(20000, 'a') + "\r\n\r\n",
            431},
        Framing{"URL longer than the header block",
                "GET /ranking_all.php?" + std::string(20000, 'a') + " HTTP/1.1\r\n" + kHead + "\r\n", 414},
        Framing{"URL past its own bound", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + kHead + "\r\n",
                414},
        Framing{"too many header fields",
                [] {
                    std::string request = "GET /ranking_all.php? HTTP/1.1\r\n" + kHead;
                    // 80 short fields plus Host come to less than 1 KB, so it is the number of
                    // fields that is refused here, not their size as in the long header line row.
                    for (int i = 0; i < 80; ++i) request += "X-F" + std::to_string(i) + ": 1\r\n";
                    return request + "\r\n" + kSmuggled;
                }(),
                431},
        Framing{"declared body over the limit",
                kPost + "Content-Length: 2097153\r\n\r\n" + std::string(4096, 'a'), 413},
        Framing{"chunked body over the limit",
                kPost + "Transfer-Encoding: chunked\r\n\r\n" +
                    [] {
                        std::string chunks;
                        // Each chunk is 0x10000 = 65536 bytes, matching its hex size line; 40 of
                        // them make 2621440 bytes. No total is declared, so the server has to
                        // count as chunks arrive, unlike the row before, which declares 2097153
                        // and sends only 4096.
                        for (int i = 0; i < 40; ++i)
                            chunks += "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
                        // The closing zero chunk keeps the framing valid, so size is the only
                        // ground for refusal.
                        return chunks + "0\r\n\r\n";
                    }(),
                413},
        Framing{"an expectation other than 100-continue",
                kPost + "Content-Length: 3\r\nExpect: something-else\r\n\r\nabc" + kSmuggled, 417}),
    kNameFromWhat);

// Shapes that real clients send, each answered normally.
class WellFramedTest : public ServiceTest {
protected:
    // The key must be set before registering; registering fills in `mia_.id`, which `form()` needs
    // for the file name.
    void SetUp() override {
        mia_.key = testKey(1);
        client_.registerOk(mia_);
    }
    // `headers` must be whole lines, each ending in CRLF, and must include the body's framing: no
    // length is added here. Connection: close lets the exchange end with the answer.
    std::string upload(const std::string& headers, const std::string& body) {
        return "POST /playerimage.php HTTP/1.1\r\n" + kHead + "X-Player-Key: " + mia_.key +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }
    std::string form() const {
        return "image_file=" + queryBase64(greyJpeg()) + "&image_filename=" + std::to_string(mia_.id) +
               ".jpg";
    }
    TestPlayer mia_;
};

TEST_F(WellFramedTest, AChunkedUploadIsTakenWhole) {
    const std::string body = form();
    // Two chunks rather than one, so the server has to join them; a cut in the middle of the
    // base64 text shows up as a different photo.
    const std::string half = body.substr(0, body.size() / 2);
    const std::string rest = body.substr(body.size() / 2);
    char sizes[2][16];
    // Chunk sizes are written in hex without a prefix: 26 bytes would be "1a".
    std::snprintf(sizes[0], sizeof sizes[0], "%zx", half.size());
    std::snprintf(sizes[1], sizeof sizes[1], "%zx", rest.size());
    const RawReply reply = rawExchange(
        server_->port(),
        upload("Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n",
               std::string(sizes[0]) + "\r\n" + half + "\r\n" + sizes[1] + "\r\n" + rest + "\r\n0\r\n\r\n"));
    EXPECT_EQ(reply.status, 200) << reply.head << reply.body;
    // Comparing the stored photo byte for byte shows that no chunk size line or CRLF leaked into
    // the form.
    EXPECT_EQ(client_.downloadPhoto(mia_).body, greyJpeg());
}

TEST_F(WellFramedTest, AnUploadThatWaitsFor100ContinueGetsIt) {
    const std::string body = form();
    const RawReply reply = rawExchange(
        server_->port(), upload("Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                                "Content-Length: " +
                                    std::to_string(body.size()) + "\r\n",
                                body));
    // The interim answer comes first on the wire, so it is the one parsed into `status`; the final
    // 200 is then found in the bytes after its head.
    EXPECT_EQ(reply.status, 100) << reply.head;
    EXPECT_NE(reply.body.find("HTTP/1.1 200 OK"), std::string::npos) << reply.body;
    EXPECT_EQ(client_.downloadPhoto(mia_).body, greyJpeg());
}

TEST_F(WellFramedTest, PipelinedRequestsAreAnsweredInOrder) {
    // Without a Connection header, HTTP/1.1 keeps the connection open, so the next request must be
    // answered too.
    const std::string rank =
        "GET /player_rank.php?&playerid=" + std::to_string(mia_.id) + " HTTP/1.1\r\n" + kHead + "\r\n";
    const std::string list = "GET /ranking_all.php? HTTP/1.1\r\n" + kHead + "Connection: close\r\n\r\n";
    // Three requests go out together, but the second asks to close, so the third must stay
    // unanswered.
    const RawReply reply = rawExchange(server_->port(), rank + list + rank);
    EXPECT_EQ(reply.answers, 2u) << "nothing after Connection: close";
    EXPECT_TRUE(reply.closed);
    // The body holds everything after the first head, so a blank line followed by "[" is the
    // list's answer coming after the rank's.
    EXPECT_NE(reply.body.find("\r\n\r\n["), std::string::npos) << reply.body;
}

TEST_F(WellFramedTest, AnHttp10RequestIsAnsweredAndClosed) {
    // No Host is sent: HTTP/1.0 does not require one, while the same omission under HTTP/1.1 is
    // refused above. Closing is also that version's default, so no Connection header is needed.
    const RawReply reply = rawExchange(server_->port(), "GET /ranking_all.php? HTTP/1.0\r\n\r\n");
    EXPECT_EQ(reply.status, 200) << reply.head;
    EXPECT_TRUE(reply.closed);
    EXPECT_TRUE(reply.body.starts_with("[")) << reply.body;
}

struct ContentType {
    const char* what;
    std::string value;
    int status;
};

class UploadContentTypeTest : public WellFramedTest, public testing::WithParamInterface<ContentType> {};

TEST_P(UploadContentTypeTest, IsCheckedWhole) {
    const std::string body = form();
    const RawReply reply =
        rawExchange(server_->port(), upload("Content-Type: " + GetParam().value +
                                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
                                            body));
    EXPECT_EQ(reply.status, GetParam().status) << reply.head << reply.body;
    // SetUp registers the player without a photo, so 404 shows that a refused upload stored
    // nothing.
    EXPECT_EQ(client_.downloadPhoto(mia_).status, GetParam().status == 200 ? 200 : 404);
}

// Case and a parameter after the semicolon must not matter. The two longer names begin with the
// accepted type, so a mere prefix comparison would wrongly let them in.
INSTANTIATE_TEST_SUITE_P(
    Types, UploadContentTypeTest,
    testing::Values(ContentType{"the form type", "application/x-www-form-urlencoded", 200},
                    ContentType{"with a charset", "application/x-www-form-urlencoded; charset=UTF-8", 200},
                    ContentType{"in upper case", "APPLICATION/X-WWW-FORM-URLENCODED", 200},
                    ContentType{"with a tail", "application/x-www-form-urlencodedx", 400},
                    ContentType{"a longer type", "application/x-www-form-urlencoded-but-not", 400},
                    ContentType{"multipart", "multipart/form-data; boundary=x", 400}),
    kNameFromWhat);

}  // namespace
}  // namespace rankd::test
