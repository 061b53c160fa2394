// The photo of a child the ranking service does not know: a child kept on this device takes a photo, sees
// it on the profile and as their face, and keeps it in their export. When a registration gives them an
// id the photo takes the id's name and goes to the service only when the grown-up ticked it; when the id
// is given up the photo becomes the local one again. Two children's photos stay in their own folders.
// Screenshots of the profile with the photo land in photo-shots/ of the folder the tests run in.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/child_data.h"
#include "app/family.h"
#include "app/player_session.h"
#include "net/encoding.h"
#include "net/player_key.h"
#include "screens/hub_fixture.h"
#include "screens/parent/consent_step.h"
#include "support/parental_gate_support.h"
#include "support/screen_readers.h"

namespace wordlark::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kProfile = "scr_playerinfo";
constexpr const char* kHub = "scr_voc_olympic";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

std::string water() { return Harness::sourceDir() + "/assets/images/water.png"; }
std::string shots() { return fs::current_path().string() + "/photo-shots"; }
std::string stars() { return Harness::sourceDir() + "/assets/images/bg_star.jpg"; }

HarnessOptions keptOnDevice(HarnessOptions o = {}) {
    o.consent = "";
    o.consentPhoto = false;
    return o;
}

json deviceChild() { return json::array({{{"connected", false}}}); }

// On the profile screen: the camera, through the grown-ups' check on its first use.
void takePhoto(Harness& h, const std::string& picture) {
    h.camera().nextPicture = picture;
    h.tap(h.app().W() / 2 + 68, 108);
    if (parentalGateShown(h)) passParentalGate(h);
    h.frames(3);
}

// The photo as the profile draws it: 70 by 70 at (W/2, 110).
void expectProfileShows(Harness& h, const std::string& path) {
    engine::DisplayObject* photo = h.findPicture(path);
    ASSERT_NE(photo, nullptr) << path;
    EXPECT_FLOAT_EQ(photo->width, 70);
    EXPECT_FLOAT_EQ(photo->height, 70);
    const engine::Vec2 c = h.centre(*photo);
    EXPECT_FLOAT_EQ(c.x, h.app().W() / 2);
    EXPECT_FLOAT_EQ(c.y, 110);
}

bool isJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

std::vector<std::string> aboutTheChild(Harness& h) {
    std::vector<std::string> out;
    for (const auto& r : h.http().sent)
        if (r.url.find("ranking_all.php") == std::string::npos) out.push_back(r.method + " " + r.url);
    return out;
}

void writeKey(const std::string& folder) {
    writeFile(folder + "/" + kPlayerKeyFile, kKey);
    fs::permissions(folder + "/" + kPlayerKeyFile, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(PhotoWithoutId, AChildKeptOnTheDeviceTakesAPhotoAndSeesItOnTheProfileAsTheirFaceAndInTheExport) {
    PlayerFilesApp app(PlayerFiles{.playerinfo = deviceChild()}, keptOnDevice());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kProfile));
    ASSERT_NO_FATAL_FAILURE(takePhoto(h, water()));
    EXPECT_EQ(h.camera().captures, 1) << "after the grown-ups' check";
    const std::string photo = app.documents() + "/" + kLocalPhotoFile;
    const std::string bytes = readFile(photo);
    EXPECT_TRUE(isJpeg(bytes));
    ASSERT_NO_FATAL_FAILURE(expectProfileShows(h, photo));
    EXPECT_TRUE(aboutTheChild(h).empty()) << "nothing goes while the child is kept on the device";
    EXPECT_TRUE(h.consoleHas("the photo stays on this device"));
    EXPECT_FALSE(h.consoleHas("the camera waits for a player id: save the profile first"));
    fs::create_directories(shots());
    ASSERT_TRUE(h.shot(shots() + "/profile-desktop.png"));

    // The menu's face and the children picker show it.
    ASSERT_TRUE(h.tapPicture("button/btn_home.png"));
    ASSERT_TRUE(h.waitForScene("scene_play"));
    EXPECT_NE(h.findPicture(photo), nullptr) << "the menu's face";
    ASSERT_TRUE(tapTouchable(h, "face"));
    ASSERT_TRUE(h.waitForScene("scr_children"));
    EXPECT_NE(h.findPicture(photo), nullptr) << "the children picker";

    // The export holds it as it is on the device.
    const json doc = childExport(h.app());
    ASSERT_TRUE(doc["files"].contains(kLocalPhotoFile)) << doc["files"].dump().substr(0, 300);
    EXPECT_EQ(doc["files"][kLocalPhotoFile]["base64"], base64Encode(bytes));

    // A later visit, after a restart, shows it again; a profile never saved is still not connected.
    app.restart(keptOnDevice());
    ASSERT_TRUE(app.open(kProfile));
    ASSERT_NO_FATAL_FAILURE(expectProfileShows(app.h(), photo));
    EXPECT_TRUE(aboutTheChild(app.h()).empty());
}

// A grown-up agrees on the hub, ticking the photo or not; the registration's id renames the photo, and
// only a ticked photo goes to the service, announced with the photo flag.
TEST(PhotoWithoutId, ARegistrationRenamesThePhotoAndUploadsItOnlyWhenTicked) {
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "photo ticked" : "photo not ticked");
        PlayerFilesApp app(PlayerFiles{.playerinfo = deviceChild()}, keptOnDevice());
        auto& h = app.h();
        ASSERT_TRUE(app.open(kProfile));
        ASSERT_NO_FATAL_FAILURE(takePhoto(h, water()));
        const std::string bytes = readFile(app.documents() + "/" + kLocalPhotoFile);
        ASSERT_TRUE(isJpeg(bytes));

        ASSERT_TRUE(app.open(kHub));
        ASSERT_TRUE(tapTouchable(h, "grown-ups"));
        ASSERT_NO_FATAL_FAILURE(passParentalGate(h));
        if (ticked) {
            ASSERT_TRUE(tapTouchable(h, kConsentPhotoBoxName));
        }
        ASSERT_TRUE(tapTouchable(h, kConsentBoardButtonName));
        EXPECT_TRUE(sentTo(h, "playerimage.php").empty()) << "no upload before there is an id";
        ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "55", ""}));
        h.frames(2);
        EXPECT_FALSE(fs::exists(app.documents() + "/" + kLocalPhotoFile));
        EXPECT_EQ(readFile(app.documents() + "/55.jpg"), bytes) << "the same photo under the id's name";
        const auto uploads = sentTo(h, "playerimage.php");
        ASSERT_EQ(uploads.size(), ticked ? 1u : 0u);
        if (ticked) {
            EXPECT_NE(uploads[0].body.find("image_file=" + percentEncode(base64Encode(bytes))),
                      std::string::npos);
            EXPECT_NE(uploads[0].body.find("&image_filename=55.jpg"), std::string::npos);
        }
        EXPECT_EQ(sentTo(h, "withphoto=1").empty(), !ticked) << "announced with the photo flag";

        // The profile shows it under its new name; a new photo now is the id's, as for any child with one.
        ASSERT_TRUE(app.open(kProfile));
        ASSERT_NO_FATAL_FAILURE(expectProfileShows(h, app.documents() + "/55.jpg"));
        ASSERT_NO_FATAL_FAILURE(takePhoto(h, stars()));
        EXPECT_NE(readFile(app.documents() + "/55.jpg"), bytes);
        EXPECT_FALSE(fs::exists(app.documents() + "/" + kLocalPhotoFile));
        EXPECT_EQ(sentTo(h, "playerimage.php").size(), ticked ? 2u : 0u);
    }
}

// The grown-up agreed before the photo, but the registration has not answered yet: the photo waits under
// the local name, and the Save's registration, answered while the profile is shown, renames, uploads and
// shows it.
TEST(PhotoWithoutId, APhotoTakenBeforeTheIdGoesOnceTheProfilesRegistrationAnswers) {
    PlayerFilesApp app(PlayerFiles{.playerinfo = deviceChild()});  // board and photo agreed
    auto& h = app.h();
    ASSERT_TRUE(app.open(kProfile));
    ASSERT_NO_FATAL_FAILURE(takePhoto(h, water()));
    const std::string local = app.documents() + "/" + kLocalPhotoFile;
    ASSERT_TRUE(isJpeg(readFile(local)));
    EXPECT_TRUE(sentTo(h, "playerimage.php").empty());
    EXPECT_TRUE(h.consoleHas("the photo goes once the ranking service has given the player an id"));
    h.tap(h.app().W() / 2 - 50, h.app().H() - 50);  // Save
    ASSERT_EQ(sentTo(h, "flag=1").size(), 1u);
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "88", ""}));
    h.frames(2);
    const std::string id = app.documents() + "/88.jpg";
    EXPECT_TRUE(fs::exists(id));
    EXPECT_FALSE(fs::exists(local));
    ASSERT_NO_FATAL_FAILURE(expectProfileShows(h, id));
    EXPECT_EQ(h.findPicture(local), nullptr) << "the old name is drawn no more";
    const auto uploads = sentTo(h, "playerimage.php");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("&image_filename=88.jpg"), std::string::npos);
    const auto announced = sentTo(h, "flag=2&");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_NE(announced[0].url.find("&id=88&withphoto=1"), std::string::npos) << announced[0].url;
}

// Taking the agreement back drops the id; the photo stays the child's, under the local name, while a
// withdrawal the service did not confirm keeps the id and so the id's photo.
TEST(PhotoWithoutId, AWithdrawalKeepsThePhotoOnTheDevice) {
    struct Case {
        engine::HttpAnswer answer;
        bool idDropped;
    };
    const Case cases[] = {{{false, 200, "deleted", ""}, true}, {{true, 0, "", "refused"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.status);
        json rec = connectedRecord(31);
        rec["consent"] = "board";
        rec["consent_photo"] = true;
        PlayerFilesApp app(PlayerFiles{.playerinfo = json::array({rec})}, keptOnDevice());
        auto& h = app.h();
        writeKey(app.documents());
        ASSERT_TRUE(app.open(kProfile));
        ASSERT_NO_FATAL_FAILURE(takePhoto(h, water()));
        const std::string bytes = readFile(app.documents() + "/31.jpg");
        ASSERT_TRUE(isJpeg(bytes));
        ASSERT_TRUE(app.open("scene_play"));
        h.app().session().withdraw();
        ASSERT_TRUE(h.http().answer("player_delete.php", c.answer));
        h.frames(2);
        const std::string kept = app.documents() + "/" + (c.idDropped ? kLocalPhotoFile : "31.jpg");
        const std::string gone = app.documents() + "/" + (c.idDropped ? "31.jpg" : kLocalPhotoFile);
        EXPECT_EQ(readFile(kept), bytes);
        EXPECT_FALSE(fs::exists(gone));
        ASSERT_TRUE(app.open(kProfile));
        ASSERT_NO_FATAL_FAILURE(expectProfileShows(h, kept));
        ASSERT_TRUE(app.open("scene_play"));
        EXPECT_NE(h.findPicture(kept), nullptr) << "still the child's face";
    }
}

// What a rename meets on the disk: a run that ended after the id was saved and before the photo was
// renamed is finished at the next start; a photo already under the id's name is never replaced.
TEST(PhotoWithoutId, AnInterruptedRenameIsFinishedAndAnIdPhotoIsNeverReplaced) {
    {
        PlayerFiles files;
        files.playerinfo = json::array({connectedRecord(31)});
        PlayerFilesApp app(files);
        app.h().app().engine().files.writeAtomic(kLocalPhotoFile, engine::Folder::Documents, "photo bytes");
        app.restart();
        EXPECT_EQ(readFile(app.documents() + "/31.jpg"), "photo bytes");
        EXPECT_FALSE(fs::exists(app.documents() + "/" + kLocalPhotoFile));
    }
    {
        PlayerFilesApp app(PlayerFiles{.playerinfo = deviceChild()});
        auto& h = app.h();
        writeFile(app.documents() + "/" + kLocalPhotoFile, "taken without an id");
        writeFile(app.documents() + "/40.jpg", "an earlier photo of player 40");
        h.app().session().ensureRegistered({});
        ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "40", ""}));
        h.frames(2);
        EXPECT_EQ(readFile(app.documents() + "/40.jpg"), "an earlier photo of player 40");
        EXPECT_EQ(readFile(app.documents() + "/" + kLocalPhotoFile), "taken without an id");
        EXPECT_TRUE(h.consoleHas("the photo photo.jpg keeps its name: 40.jpg is already on this device"));
    }
}

// Two children on one device, each kept on it: each photo is in the child's own folder, each child's
// face is their own, and one child's registration renames only that child's photo.
TEST(PhotoWithoutId, TwoChildrensPhotosStayApart) {
    PlayerFilesApp app(PlayerFiles{.playerinfo = deviceChild()}, keptOnDevice());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kProfile));
    ASSERT_NO_FATAL_FAILURE(takePhoto(h, water()));
    const std::string first = h.documents();
    ASSERT_TRUE(app.open("scene_play"));
    const auto second = h.app().family().add();
    ASSERT_TRUE(second);
    h.app().switchChild(*second);
    ASSERT_NE(h.documents(), first);
    ASSERT_TRUE(app.open(kProfile));
    EXPECT_EQ(h.findPicture(first + "/" + kLocalPhotoFile), nullptr) << "not the first child's photo";
    EXPECT_EQ(h.findPicture(h.documents() + "/" + kLocalPhotoFile), nullptr) << "no photo yet";
    ASSERT_NO_FATAL_FAILURE(takePhoto(h, stars()));
    const std::string secondPhoto = h.documents() + "/" + kLocalPhotoFile;
    ASSERT_NO_FATAL_FAILURE(expectProfileShows(h, secondPhoto));
    const std::string firstBytes = readFile(first + "/" + kLocalPhotoFile);
    EXPECT_TRUE(isJpeg(firstBytes));
    EXPECT_NE(readFile(secondPhoto), firstBytes);

    ASSERT_TRUE(app.open("scene_play"));
    EXPECT_NE(h.findPicture(secondPhoto), nullptr);
    EXPECT_EQ(h.findPicture(first + "/" + kLocalPhotoFile), nullptr);
    ASSERT_TRUE(tapTouchable(h, "face"));
    ASSERT_TRUE(h.waitForScene("scr_children"));
    EXPECT_NE(h.findPicture(first + "/" + kLocalPhotoFile), nullptr) << "each face in the picker";
    EXPECT_NE(h.findPicture(secondPhoto), nullptr);

    // The second child is registered; the first child's photo keeps its name and its folder.
    h.app().session().agreeToBoard(true);
    h.app().session().ensureRegistered({});
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "61", ""}));
    h.frames(2);
    EXPECT_TRUE(fs::exists(h.documents() + "/61.jpg"));
    EXPECT_EQ(readFile(first + "/" + kLocalPhotoFile), firstBytes);
    EXPECT_FALSE(fs::exists(first + "/61.jpg"));
}

// The profile with a photo taken on the device, looked at on a phone and a tablet.
TEST(PhotoWithoutId, TheProfileWithThePhotoOnAPhoneAndATablet) {
    struct Size {
        const char* name;
        int w, h;
        const char* model;
    };
    for (const Size& s : {Size{"phone", 640, 1136, "iPhone"}, Size{"tablet", 1536, 2048, "iPad"}}) {
        SCOPED_TRACE(s.name);
        HarnessOptions o = keptOnDevice();
        o.pixelWidth = s.w;
        o.pixelHeight = s.h;
        o.model = s.model;
        PlayerFilesApp app(PlayerFiles{.playerinfo = deviceChild()}, o);
        auto& h = app.h();
        ASSERT_TRUE(app.open(kProfile));
        ASSERT_NO_FATAL_FAILURE(takePhoto(h, water()));
        ASSERT_NO_FATAL_FAILURE(expectProfileShows(h, app.documents() + "/" + kLocalPhotoFile));
        fs::create_directories(shots());
        EXPECT_TRUE(h.shot(shots() + "/profile-" + s.name + ".png"));
    }
}

}  // namespace
}  // namespace wordlark::testing
