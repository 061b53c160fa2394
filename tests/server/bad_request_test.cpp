// Malformed requests get 400 and a short reason, and leave the data folder as it was.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/service_fixture.h"
#include "support/test_encoding.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

// Base64 text already escaped for a query, so the helpers below can paste it in unchanged.
const std::string kName = queryBase64("Mia");
const std::string kCountry = queryBase64("TW");

// A registration query with one value replaced.
std::string registration(const std::string& name = kName, const std::string& country = kCountry,
                         const std::string& age = "7", const std::string& gender = "F") {
    // Values go in exactly as given and callers do the escaping. That lets a case send a broken
    // query: a name ending in "%2" runs into the next "&" and makes the invalid escape "%2&".
    return "player_insert.php?flag=1&playername=" + name + "&country=" + country + "&age=" + age +
           "&gender=" + gender;
}

// A profile update of player 1 with one value replaced.
std::string profileUpdate(const std::string& id = "1", const std::string& withPhoto = "0",
                          const std::string& age = "7") {
    return "player_insert.php?flag=2&playername=" + kName + "&country=" + kCountry + "&age=" + age +
           "&gender=F&id=" + id + "&withphoto=" + withPhoto;
}

// The defaults form a valid score for the player made in SetUp, so a case that changes one
// argument is refused for that argument alone.
std::string score(const std::string& total = "100", const std::string& level = "1",
                  const std::string& id = "1") {
    return "player_insert.php?flag=3&total_score=" + total + "&level_reached=" + level + "&id=" + id;
}

// Neither argument is escaped here. The file must come ready for a form, and a name such as
// "..%2F1.jpg" becomes "../1.jpg" once the server decodes it.
std::string upload(const std::string& file, const std::string& name = "1.jpg") {
    return "image_file=" + file + "&image_filename=" + name;
}

// One request and the answer it must get. An empty body means GET, so this type cannot describe a
// POST without a body.
struct BadRequest {
    const char* what;
    std::string target;   // GET target, or the POST path when `body` is set
    std::string body;     // form body of a POST
    // When false, the request is made with no key, not with a wrong one.
    bool withKey = true;  // send player 1's key
    int status = 400;
};

// The pointer `what` is stored, not the text, and the cases outlive this call, so pass a string
// literal.
BadRequest get(const char* what, std::string target, bool withKey = true) {
    return {what, std::move(target), "", withKey, 400};
}

// The path is fixed and the key is always sent, so what is wrong has to be in the body. The status
// can be set for a body refused by its size.
BadRequest post(const char* what, std::string body, int status = 400) {
    return {what, "playerimage.php", std::move(body), true, status};
}

// Gives each case a player with a profile, a score and a photo, so the snapshot would show damage
// to any of them.
class BadRequestTest : public ServiceTest, public testing::WithParamInterface<BadRequest> {
protected:
    void SetUp() override {
        mia_.key = testKey(1);
        client_.registerOk(mia_);
        // The targets above have id 1 written into them. If the server numbered the player
        // otherwise, the cases would fail for the wrong reason, so a mismatch here ends the test
        // before its body runs.
        ASSERT_EQ(mia_.id, 1);
        // The closing rank check needs this score: as the only player with one, player 1 must be
        // first.
        ASSERT_EQ(client_.submitScore(mia_, 50).status, 200);
        ASSERT_EQ(client_.uploadPhoto(mia_, greyJpeg()).status, 200);
    }
    TestPlayer mia_;
};

TEST_P(BadRequestTest, IsRefusedAndChangesNothing) {
    const BadRequest& c = GetParam();
    const std::string before = snapshot();
    const std::optional<std::string> key = c.withKey ? std::optional<std::string>(mia_.key) : std::nullopt;
    // The body alone decides the method. The key goes along as an optional, so that "no key" stays
    // distinct from an empty key.
    const Answer answer = c.body.empty() ? client_.get(c.target, key) : client_.post(c.target, c.body, key);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    // The wording is promised for 400 only; the 413 case is checked by its status and the
    // unchanged data.
    if (c.status == 400) {
        EXPECT_TRUE(answer.body.starts_with("bad request")) << c.what << ": " << answer.body;
    }
    EXPECT_EQ(snapshot(), before) << c.what;
    EXPECT_EQ(client_.rank(1).body, "1") << "the service still answers after: " << c.what;
}

// A valid photo, so that cases with a bad file name or an extra field cannot be refused for the
// image.
const std::string kJpeg = queryBase64(greyJpeg());

// Limits are tested one step outside: 65 bytes of name, age 151, level 1001, score 1000000001. The
// raw Base64 case encodes to "fn5+Pz8=", whose unescaped plus a form decoder reads as a space,
// which is no Base64 character.
INSTANTIATE_TEST_SUITE_P(
    Query, BadRequestTest,
    testing::Values(get("no flag", "player_insert.php?playername=" + kName),
                    get("unknown flag", "player_insert.php?flag=4"),
                    get("registration without a key", registration(), false),
                    get("name not Base64", registration("Mia")),
                    get("Base64 plus sent raw", registration(base64("~~~??"))),
                    get("name longer than 64 bytes", registration(queryBase64(std::string(65, 'a')))),
                    get("name with a line break", registration(queryBase64("Mia\nAdmin"))),
                    get("name not UTF-8", registration(queryBase64("M\xe9lanie"))),
                    get("country in lower case", registration(kName, queryBase64("tw"))),
                    get("country of three letters", registration(kName, queryBase64("TWN"))),
                    get("country not Base64", registration(kName, "TW")),
                    get("age above 150", registration(kName, kCountry, "151")),
                    get("negative age", registration(kName, kCountry, "-1")),
                    get("age with a leading zero", registration(kName, kCountry, "07")),
                    get("age not a number", registration(kName, kCountry, "seven")),
                    get("unknown gender", registration(kName, kCountry, "7", "X")),
                    get("extra field", registration() + "&admin=1"),
                    get("missing field",
                        "player_insert.php?flag=1&playername=" + kName + "&country=" + kCountry + "&age=7"),
                    get("repeated field", registration() + "&age=8"),
                    get("broken percent escape", registration(kName + "%2")),
                    get("space in the query", registration("a b")), get("id zero", profileUpdate("0")),
                    get("id not a number", profileUpdate("1x")), get("withphoto 2", profileUpdate("1", "2")),
                    get("profile age above 150", profileUpdate("1", "0", "200")),
                    get("score above 10^9", score("1000000001")), get("negative score", score("-5")),
                    get("level 0", score("100", "0")), get("level above 1000", score("100", "1001")),
                    get("score for id -1", score("100", "1", "-1")),
                    get("rank of id 0", "player_rank.php?&playerid=0"),
                    get("rank without id", "player_rank.php?"),
                    get("rank with another field", "player_rank.php?&playerid=1&x=1"),
                    get("list with a field", "ranking_all.php?limit=1000"), get("photo of id 0", "0.jpg"),
                    get("photo with a leading zero", "01.jpg")),
    kNameFromWhat);

// In the last case the file value alone is exactly 2 MiB, and the field names and file name add 32
// bytes, which takes the body past the limit. The photo cut to 60 bytes still begins like a JPEG,
// so looking at its start is not enough to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Upload, BadRequestTest,
    testing::Values(post("photo not Base64", upload("not*base64")),
                    post("photo that is not a JPEG", upload(queryBase64("GIF89a not a jpeg"))),
                    post("photo cut short", upload(queryBase64(greyJpeg().substr(0, 60)))),
                    post("file name of another form", upload(kJpeg, "1.png")),
                    post("file name with a folder", upload(kJpeg, "..%2F1.jpg")),
                    post("file name with a leading zero", upload(kJpeg, "01.jpg")),
                    post("missing file name", "image_file=" + kJpeg),
                    post("extra field", upload(kJpeg) + "&path=x"),
                    post("body larger than 2 MiB", upload(std::string(2 * 1024 * 1024, 'A')), 413)),
    kNameFromWhat);

// Runs on the plain fixture, without the SetUp above, so it registers its own player. Form body,
// photo and key are all valid; only the content type is wrong.
TEST_F(ServiceTest, AnUploadThatIsNotAFormIsRefused) {
    TestPlayer mia;
    mia.key = testKey(1);
    client_.registerOk(mia);
    const std::string before = snapshot();
    const Answer answer =
        client_.post("playerimage.php", upload(queryBase64(greyJpeg())), mia.key, "text/plain");
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace rankd::test
