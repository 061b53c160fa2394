// Requests that name a player need that player's X-Player-Key; without it they get 403 and change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/case_name.h"
#include "support/service_fixture.h"
#include "support/test_encoding.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

// Which key the request carries, seen from the player it names.
enum class KeyUse { none, malformed, unregistered, otherPlayers, ownKeyButUnknownId };

// The switch has no default, so a compiler can warn when a new KeyUse lacks a text. The return
// after it only serves values outside the enum.
const char* describe(KeyUse key) {
    switch (key) {
        case KeyUse::none:
            return "without a key";
        case KeyUse::malformed:
            return "with a malformed key";
        case KeyUse::unregistered:
            return "with an unregistered key";
        case KeyUse::otherPlayers:
            return "with another players key";
        case KeyUse::ownKeyButUnknownId:
            return "with its key for an unknown id";
    }
    return "";
}

// Pairs a label with a call that sends the request exactly as the given player describes it, so
// the caller spoils the key or id beforehand and the same entry serves good and bad requests.
struct Protected {
    const char* operation;
    std::function<Answer(RankdClient&, const TestPlayer&)> send;
};

struct KeyCase {
    Protected request;
    KeyUse key;
};

// The name is changed in a copy, so an update that slipped through would leave a different profile
// behind and show up when the snapshots are compared.
const Protected kProfileUpdate{"profile update", [](RankdClient& c, const TestPlayer& p) {
                                   TestPlayer changed = p;
                                   changed.name = "Intruder";
                                   return c.updateProfile(changed);
                               }};
const Protected kScore{"score",
                       [](RankdClient& c, const TestPlayer& p) { return c.submitScore(p, 999'999); }};
const Protected kUpload{
    "photo upload", [](RankdClient& c, const TestPlayer& p) { return c.uploadPhoto(p, greyJpeg(16, 16)); }};
// A download has nothing to change, so for this request the status and body carry the proof.
const Protected kDownload{"photo download",
                          [](RankdClient& c, const TestPlayer& p) { return c.downloadPhoto(p); }};

class PlayerKeyTest : public ServiceTest, public testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override {
        victim_.key = testKey(1);
        other_.key = testKey(2);
        other_.name = "Other";
        client_.registerOk(victim_);
        client_.registerOk(other_);
        // The victim gets a photo first, so a refused download is refused for its key or id and
        // not because there is no picture. If this assertion fails, the test body does not run.
        ASSERT_EQ(client_.uploadPhoto(victim_, greyJpeg()).status, 200);
    }

    TestPlayer victim_;
    TestPlayer other_;
};

// Starts from a request that would be accepted and spoils one thing in it, either the key or the
// id. The snapshot is taken right before sending, so a difference afterwards can only come from
// this request.
TEST_P(PlayerKeyTest, IsRefusedWith403AndChangesNothing) {
    TestPlayer sent = victim_;
    switch (GetParam().key) {
        case KeyUse::none:
            sent.key.clear();
            break;
        case KeyUse::malformed:
            sent.key = "FEEDFACECAFEBEEF0000000000000001";
            break;  // upper case
        case KeyUse::unregistered:
            // Made the same way as the registered keys, but SetUp registers only keys 1 and 2.
            sent.key = testKey(3);
            break;
        case KeyUse::otherPlayers:
            sent.key = other_.key;
            break;
        case KeyUse::ownKeyButUnknownId:
            // Keeps the victim's registered key and moves the id well past the two players of this
            // test.
            sent.id = other_.id + 100;
            break;
    }
    const std::string before = snapshot();
    const Answer answer = GetParam().request.send(client_, sent);
    EXPECT_EQ(answer.status, 403) << GetParam().request.operation << ": " << answer.body;
    // The same body is expected for all five key uses, so the answer does not tell an unknown id
    // from a wrong key.
    EXPECT_EQ(answer.body, "forbidden");
    EXPECT_EQ(snapshot(), before);
}

// Crosses four requests with five key uses, which gives 20 tests; a new entry in either list is
// combined with the whole other list.
std::vector<KeyCase> allCases() {
    std::vector<KeyCase> cases;
    for (const Protected& request : {kProfileUpdate, kScore, kUpload, kDownload}) {
        for (KeyUse key : {KeyUse::none, KeyUse::malformed, KeyUse::unregistered, KeyUse::otherPlayers,
                           KeyUse::ownKeyButUnknownId}) {
            cases.push_back({request, key});
        }
    }
    return cases;
}

// GoogleTest wants unique names of letters, digits and underscores, so a text such as "score
// without a key" goes through caseName first.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerKeyTest, testing::ValuesIn(allCases()), [](const auto& info) {
    return caseName(std::string(info.param.request.operation) + " " + describe(info.param.key));
});

TEST_F(ServiceTest, TheOwnersKeyIsAcceptedForEachProtectedRequest) {
    TestPlayer mia;
    mia.key = testKey(7);
    client_.registerOk(mia);
    for (const Protected& request : {kProfileUpdate, kScore, kUpload}) {
        EXPECT_EQ(request.send(client_, mia).status, 200) << request.operation;
    }
    // Comes after the loop because the player has no photo until kUpload has stored one.
    EXPECT_EQ(kDownload.send(client_, mia).status, 200);
}

TEST_F(ServiceTest, APhotoCannotBeFiledUnderAnotherPlayersId) {
    TestPlayer mia;
    mia.key = testKey(1);
    TestPlayer leo;
    leo.key = testKey(2);
    client_.registerOk(mia);
    client_.registerOk(leo);
    const std::string before = snapshot();
    // Sent as a raw form so that the key and the id in the file name can disagree. Both players
    // exist and the key is registered, which leaves the mismatch as the only reason for a 403.
    const Answer answer = client_.post(
        "playerimage.php",
        "image_file=" + queryBase64(greyJpeg()) + "&image_filename=" + std::to_string(leo.id) + ".jpg",
        mia.key);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ServiceTest, RankAndListNeedNoKey) {
    TestPlayer mia;
    mia.key = testKey(1);
    client_.registerOk(mia);
    EXPECT_EQ(client_.get("player_rank.php?&playerid=" + std::to_string(mia.id)).status, 200);
    EXPECT_EQ(client_.get("ranking_all.php?").status, 200);
}

}  // namespace
}  // namespace rankd::test
