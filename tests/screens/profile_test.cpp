// The player profile screen: labels, the form filled from the player record, editing, Save, the camera
// photo with its upload, and leaving.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/player_session.h"
#include "controls/radio_button.h"
#include "controls/text_field.h"
#include "controls/utf8.h"
#include "net/encoding.h"
#include "net/ranking_client.h"
#include "screens/hub_fixture.h"
#include "support/real_time.h"

namespace wordlark::testing {
namespace {

constexpr const char* kProfile = "scr_playerinfo";

// An asset that plays the part of the picture the camera hands back. Its path differs from the one
// photoPath gives, so a test can tell the camera's picture from the stored photo when it searches
// the screen.
std::string cameraPicture() { return Harness::sourceDir() + "/assets/images/water.png"; }

// Opens the profile screen as soon as it is built and drives it through taps and keys at fixed
// places. Controls are found by position or name and looked up afresh on each call, so a test can
// go on using these helpers after a restart or a change of scene. If the layout moves, the
// coordinates here have to move with it.
class Profile {
public:
    // The app is built from the given record first, and only then is the screen opened. The result
    // goes into opened instead of being asserted here, because a fatal gtest assertion cannot be
    // used in a constructor.
    explicit Profile(nlohmann::json playerinfo, HarnessOptions options = {})
        : app_(filesWith(std::move(playerinfo)), options) {
        opened = app_.open(kProfile);
    }
    // Static because the constructor calls it in its initializer list, before app_ exists.
    static PlayerFiles filesWith(nlohmann::json playerinfo) {
        PlayerFiles f;
        f.playerinfo = std::move(playerinfo);
        return f;
    }
    // Asks app_ each time. After restart() the tests go through this again rather than use a
    // reference taken earlier.
    Harness& h() { return app_.h(); }
    PlayerFilesApp& app() { return app_; }
    float W() { return h().app().W(); }
    float H() { return h().app().H(); }

    // Walks the stage tree as it is now and collects the objects of type T, subclasses included,
    // since dynamic_cast accepts them. The pointers are borrowed from the stage: use them at once
    // and do not keep them across a scene change.
    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        h().eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (auto* t = dynamic_cast<T*>(&o)) out.push_back(t);
        });
        return out;
    }
    // Finds a text field by its row. The exact float comparison holds because 180 and 280 have
    // exact float values; a field placed even slightly off gives nullptr.
    TextField* field(float y) {
        for (auto* f : all<TextField>())
            if (f->y == y) return f;
        return nullptr;
    }
    TextField* nameField() { return field(180); }
    TextField* ageField() { return field(280); }
    // Returns the first button with this name, or nullptr. RadioButton1 is the boy and
    // RadioButton2 the girl.
    RadioButton* radio(const std::string& name) {
        for (auto* r : all<RadioButton>())
            if (r->name == name) return r;
        return nullptr;
    }
    // 190 is the middle of the name field: it starts at 100 and is 180 wide, so 100 + 180 / 2.
    void tapName() { h().tap(190, 180); }
    void tapAge() { h().tap(130, 280); }
    // Save sits 50 left of the middle and 50 above the bottom edge; the button that leaves the
    // screen is its mirror image at +50. A tap is a press and a release, and Save acts on the
    // press alone, so one call is one Save.
    void save() { h().tap(W() / 2 - 50, H() - 50); }
    void camera() { h().tap(W() / 2 + 68, 108); }
    // Reads the file from disk on each call, so it shows what was really written and not what the
    // app holds in memory. The result is the whole array; the player's record is element 0.
    nlohmann::json stored() { return readJson(app_.documents() + "/playerinfo.json"); }
    // The photo is named after the player id: 31 gives 31.jpg in the documents folder.
    std::string photoPath(long long id) { return app_.documents() + "/" + std::to_string(id) + ".jpg"; }

    // Set once by the constructor. A later restart() and open() do not change it, so tests assert
    // the result of that open() themselves.
    bool opened = false;

private:
    PlayerFilesApp app_;
};

// Puts an unrelated object after the player's record, so a test can see whether Save rewrites the
// whole file or loses what it does not know.
nlohmann::json withSecondElement(nlohmann::json record) {
    return nlohmann::json::array({std::move(record), {{"kept", "as it was"}}});
}

TEST(ProfileTest, LabelsAreInTheInterfaceLanguage) {
    struct Case {
        const char* lang;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"en-US", {"Name", "Gender", "Age", "Country"}},
        {"zh-Hans-CN", {"姓名", "性別", "年龄", "国家"}},
        {"zh-Hant-TW", {"姓名", "性別", "年齡", "國家"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        HarnessOptions o;
        o.lang = c.lang;
        // The nested braces make an array with one object in it, [{"connected": false}]: the form
        // of a player who has never saved a profile.
        Profile p(nlohmann::json::array({{{"connected", false}}}), o);
        ASSERT_TRUE(p.opened);
        // One row for each label, in the same order as the labels above. The name and age fields
        // share the rows 180 and 280, and the radio buttons are tapped at 230.
        const float ys[] = {180, 230, 280, 330};
        for (size_t i = 0; i < c.labels.size(); ++i) {
            auto* t = p.h().findText(c.labels[i]);
            ASSERT_NE(t, nullptr) << c.labels[i];
            // The left edge is worked out from the centre and the width, so labels of different
            // lengths can all be held to the same margin of 20.
            EXPECT_FLOAT_EQ(p.h().centre(*t).x - t->width / 2, 20) << "left edge";
            EXPECT_FLOAT_EQ(t->y, ys[i]);
        }
    }
}

TEST(ProfileTest, ANewPlayerGetsAnEmptyFormWithTheBoyOn) {
    // The record carries a name, an age and a gender that differ from an empty form, but connected
    // is false. The form has to ignore all three, which is why "F" here still leaves the boy on.
    Profile p(nlohmann::json::array(
        {{{"connected", false}, {"playername", "Ignored"}, {"age", 9}, {"gender", "F"}}}));
    ASSERT_TRUE(p.opened);
    ASSERT_NE(p.nameField(), nullptr);
    ASSERT_NE(p.ageField(), nullptr);
    EXPECT_EQ(p.nameField()->text(), "");
    EXPECT_EQ(p.ageField()->text(), "");
    // Numeric makes the field drop everything but digits; the editing test below types "1a2" into
    // it and gets "12".
    EXPECT_TRUE(p.ageField()->options().numeric);
    EXPECT_FLOAT_EQ(p.nameField()->x, 100);
    EXPECT_FLOAT_EQ(p.nameField()->options().width, 180);
    EXPECT_FLOAT_EQ(p.ageField()->options().width, 60);
    ASSERT_NE(p.radio("RadioButton1"), nullptr);
    EXPECT_TRUE(p.radio("RadioButton1")->isOn());
    EXPECT_FALSE(p.radio("RadioButton2")->isOn());
    EXPECT_FLOAT_EQ(p.radio("RadioButton1")->x, 130);
    EXPECT_FLOAT_EQ(p.radio("RadioButton2")->x, 200);
}

TEST(ProfileTest, AConnectedRecordFillsTheFormAndShowsThePhoto) {
    Profile p(nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)}));
    // The photo shown is the player's own file in the documents folder.
    std::filesystem::copy_file(Harness::sourceDir() + "/assets/images/bg_star.jpg", p.photoPath(31));
    // The photo was copied in after the constructor had already opened the screen, since the
    // documents folder is known only from the running app. Starting again builds the screen with
    // the file in place.
    p.app().restart();
    ASSERT_TRUE(p.app().open(kProfile));
    EXPECT_EQ(p.nameField()->text(), "Mia");
    EXPECT_EQ(p.ageField()->text(), "7");
    EXPECT_FALSE(p.radio("RadioButton1")->isOn());
    EXPECT_TRUE(p.radio("RadioButton2")->isOn());
    auto* photo = p.h().findPicture(p.photoPath(31));
    ASSERT_NE(photo, nullptr);
    EXPECT_FLOAT_EQ(photo->x, p.W() / 2);
    EXPECT_FLOAT_EQ(photo->y, 110);
    EXPECT_FLOAT_EQ(photo->width, 70);
    EXPECT_FLOAT_EQ(photo->height, 70);
}

TEST(ProfileTest, SaveOnAConnectedRecordWritesTheStoredValuesBackEachTime) {
    Profile p(withSecondElement(connectedRecord(31, "Mia", "F", 7)));
    // Taken from the file before any Save, as the state that both presses must reproduce.
    const nlohmann::json before = p.stored();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        // With the file gone, what is read back can come only from this press. Without this, a
        // second Save that wrote nothing would still pass on the first one's file.
        std::filesystem::remove(p.app().documents() + "/playerinfo.json");
        p.save();
        const nlohmann::json after = p.stored();
        ASSERT_TRUE(after.is_array());
        EXPECT_EQ(after, before) << "the same values, the second element unchanged";
    }
}

TEST(ProfileTest, SaveActsWhenPressedDown) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    // Removed first, so that the file's existence between press and release proves the press
    // itself wrote it.
    std::filesystem::remove(p.app().documents() + "/playerinfo.json");
    p.h().press(p.W() / 2 - 50, p.H() - 50);
    EXPECT_TRUE(std::filesystem::exists(p.app().documents() + "/playerinfo.json"));
    p.h().release(p.W() / 2 - 50, p.H() - 50);
}

TEST(ProfileTest, EditsChangeTheValuesThatSaveStores) {
    Profile p(nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)}));
    auto& h = p.h();
    p.tapName();
    EXPECT_TRUE(h.consoleHas("name field editing began: \"Mia\""));
    // Selecting everything makes the typed text replace "Mia" instead of joining it, which is why
    // the logged start position is 0.
    h.key("SelectAll");
    h.text("Leo");
    EXPECT_TRUE(h.consoleHas(
        "name field edit: new characters \"Leo\", old text \"Mia\", start position 0, text \"Leo\""));
    h.key("l");  // a letter key's text comes as a Text event: the key itself changes nothing
    EXPECT_EQ(p.nameField()->text(), "Leo");
    // Tapping another field takes the focus from the name field, so the keys that follow reach the
    // age alone.
    p.tapAge();
    EXPECT_FALSE(p.nameField()->focused());
    // End puts the caret behind the 7 wherever the tap fell, so Backspace surely removes it.
    // Typing "1a2" into the empty field then leaves "12".
    h.key("End");
    h.key("Backspace");
    h.text("1a2");  // digits only
    EXPECT_EQ(p.ageField()->text(), "12");
    h.tap(130, 230);  // the boy
    EXPECT_TRUE(p.radio("RadioButton1")->isOn());
    EXPECT_FALSE(p.radio("RadioButton2")->isOn());
    p.save();
    // auto copies the element out. A reference would point into the temporary that stored()
    // returns, which is gone at the end of the statement.
    const auto record = p.stored()[0];
    EXPECT_EQ(record["playername"], "Leo");
    EXPECT_EQ(record["age"], 12);
    EXPECT_EQ(record["gender"], "M");
    // City, id and connected have no control on the form; Save has to carry them over from the old
    // record.
    EXPECT_EQ(record["city"], "Taipei");
    EXPECT_EQ(record["mysql_player_id"], 31);
    EXPECT_EQ(record["connected"], true);

    // The girl is "F"; an emptied age field stores 0.
    h.tap(200, 230);
    // Age was left at 12, so emptying the field also shows that the 0 stored below is newly
    // written and not a leftover.
    p.tapAge();
    h.key("SelectAll");
    h.key("Backspace");
    EXPECT_EQ(p.ageField()->text(), "");
    p.save();
    EXPECT_EQ(p.stored()[0]["gender"], "F");
    EXPECT_EQ(p.stored()[0]["age"], 0);
}

TEST(ProfileTest, ReturnKeepsTheKeyboardForTheNameAndPutsItAwayForTheAge) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    auto& h = p.h();
    p.tapName();
    ASSERT_TRUE(p.nameField()->focused());
    // Return leaves the name field focused, and wantsText, which says whether text input is still
    // needed, stays true. The numeric age field gives up both.
    h.key("Return");
    EXPECT_TRUE(p.nameField()->focused());
    EXPECT_TRUE(h.eng().input.wantsText);
    p.tapAge();
    ASSERT_TRUE(p.ageField()->focused());
    h.key("Return");
    EXPECT_FALSE(p.ageField()->focused());
    EXPECT_FALSE(h.eng().input.wantsText);
}

// Typed values are the player's from the Save on, whatever the network does: kept, shown again, and
// the ones the registration carries.
TEST(ProfileTest, WithoutAnIdSaveKeepsTheTypedValuesForGood) {
    Profile p(nlohmann::json::array({{{"connected", false}}}));
    p.tapName();
    p.h().text("Zoe");
    p.tapAge();
    p.h().text("6");
    p.save();
    // Read before the registration has had any answer, so the values must have been written by
    // Save itself.
    const auto record = p.stored()[0];
    EXPECT_EQ(record["playername"], "Zoe");
    EXPECT_EQ(record["age"], 6);
    EXPECT_EQ(record["gender"], "M");
    EXPECT_EQ(record["country"], p.h().eng().system.info().country);
    // connected turns true without an id. It is this flag, and not the id, that makes the form
    // show the stored values on the next run.
    EXPECT_TRUE(record.value("connected", false));
    EXPECT_FALSE(record.contains("mysql_player_id"));
    // The form has no city and the starting record had none, so Save must not invent the key.
    EXPECT_FALSE(record.contains("city"));
    // The registration carries them ("Zoe" is "Wm9l").
    ASSERT_EQ(sentTo(p.h(), "player_insert.php?flag=1&playername=Wm9l&country=VVM%3D&age=6&gender=M").size(),
              1u);

    // The network never answered; the next run opens the form with the typed values.
    p.app().restart();
    // The constructor's record was empty; what the form shows now can only come from the file Save
    // wrote.
    ASSERT_TRUE(p.app().open(kProfile));
    EXPECT_EQ(p.nameField()->text(), "Zoe");
    EXPECT_EQ(p.ageField()->text(), "6");
}

TEST(ProfileTest, TheCameraWaitsForAPlayerId) {
    Profile p(nlohmann::json::array({{{"connected", false}}}));
    // A picture is ready, so the zero captures below are due to the missing id and not to a camera
    // with nothing to give.
    p.h().camera().nextPicture = cameraPicture();
    p.camera();
    EXPECT_EQ(p.h().consoleCount("Start Camera Capture"), 2u) << "one line per touch event";
    EXPECT_TRUE(p.h().consoleHas("the camera waits for a player id: save the profile first"));
    // The refusal comes before the camera is opened: the tap logs its two lines, but no capture is
    // started.
    EXPECT_EQ(p.h().camera().captures, 0);
}

TEST(ProfileTest, APhotoIsStoredAsTheIdsJpegAndShown) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    auto& h = p.h();
    h.camera().nextPicture = cameraPicture();
    // Press and release are sent separately so that the capture can be checked while the finger is
    // still down.
    p.h().press(p.W() / 2 + 68, 108);
    EXPECT_EQ(h.camera().captures, 1) << "the camera opens on press";
    p.h().release(p.W() / 2 + 68, 108);
    const std::string bytes = readFile(p.photoPath(31));
    // Guards the indexing below, and stops the test if no photo was written.
    ASSERT_GT(bytes.size(), 3u);
    // A JPEG file starts with the bytes FF D8. The camera picture is a PNG, so this shows that it
    // was encoded anew and not just copied. The cast is needed because a signed char holding FF
    // would compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    auto* photo = h.findPicture(p.photoPath(31));
    ASSERT_NE(photo, nullptr);
    EXPECT_FLOAT_EQ(photo->width, 70);
    EXPECT_EQ(h.findPicture(cameraPicture(), false), nullptr) << "the camera picture is off the screen";
    // The session flag is what later profile updates send as withphoto.
    EXPECT_EQ(h.app().session().withphoto, 1);
    EXPECT_EQ(p.stored(), nlohmann::json::array({connectedRecord(31)}))
        << "the photo does not save the record";

    // A second photo replaces the file and the picture on screen.
    h.camera().nextPicture = Harness::sourceDir() + "/assets/images/bg_star.jpg";
    p.camera();
    // Both photos share one path, so only the contents tell them apart. The count of one on the
    // next line shows that the old picture left the screen when the new one came.
    EXPECT_NE(readFile(p.photoPath(31)), bytes);
    EXPECT_EQ(h.findPictures(p.photoPath(31)).size(), 1u);
}

// A documents folder given relative to where the program was started (`--documents docs`): the photo
// just taken is drawn from it, not looked for among the resources.
TEST(ProfileTest, APhotoInARelativeDocumentsFolderIsDrawn) {
    // Declared before the app so that it is destroyed after it: the folder has to exist for as
    // long as the app uses it.
    TempDir root;
    // The working directory belongs to the whole process. It is remembered here and put back at
    // the end, or later tests would start in a deleted folder.
    const auto started = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    std::filesystem::create_directory("docs");
    writeFile("docs/playerinfo.json", nlohmann::json::array({connectedRecord(31)}).dump());
    {
        // The inner block ends the app while the working directory is still the one "docs" is
        // relative to.
        PlayerFilesApp app(PlayerFiles{}, {}, "docs");
        ASSERT_TRUE(app.open(kProfile));
        auto& h = app.h();
        h.camera().nextPicture = cameraPicture();
        h.tap(h.app().W() / 2 + 68, 108);
        h.frames(2);
        EXPECT_TRUE(std::filesystem::is_regular_file(root.path() + "/docs/child-1/31.jpg"));
        // The search uses the full path although the app was given a relative one: the picture on
        // the screen is named by its absolute place.
        EXPECT_NE(h.findPicture(root.path() + "/docs/child-1/31.jpg"), nullptr)
            << "drawn from the documents folder";
        // Draws once more so that a picture the renderer cannot find is reported on the console
        // before the lines are checked.
        h.platform().draw();
        // rfind with position 0 matches only at the start of a line, so npos means that the line
        // does not begin with "missing picture".
        for (const auto& line : h.console())
            EXPECT_EQ(line.rfind("missing picture", 0), std::string::npos) << line;
    }
    std::filesystem::current_path(started);
}

TEST(ProfileTest, TheStoredPhotoIsPersistedAsADocumentOnlyWhenItWasWritten) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    auto& h = p.h();
    using Persisted = std::vector<std::pair<std::string, engine::Folder>>;
    // The renderer writes the photo, not the files port, so the port is told to keep it.
    h.camera().nextPicture = cameraPicture();
    p.camera();
    // The name is given relative to the Documents folder, not as a full path.
    EXPECT_EQ(h.files().persisted, (Persisted{{"31.jpg", engine::Folder::Documents}}));
    // An empty nextPicture is a cancelled capture, and the path further down is a file that cannot
    // be read. Neither may add to the one entry the first photo left.
    h.camera().nextPicture = std::nullopt;
    p.camera();
    h.camera().nextPicture = "/nonexistent/picture.png";
    p.camera();
    EXPECT_EQ(h.files().persisted.size(), 1u) << "no photo, nothing to persist";
}

// The desktop camera as the app meets it: the press starts a real helper program, and the frame loop's
// poll brings its picture to the screen, which stores it as the player's photo.
TEST(ProfileTest, TheDesktopCamerasPictureComesThroughTheFrameLoop) {
    const std::string jpeg = Harness::sourceDir() + "/assets/images/bg_star.jpg";
    // With sh -c, the arguments after the script become $0, $1 and so on. The grabber is called
    // with DEVICE -frames:v 1 OUT, so $0 is the device and $3 the file to write, which is where
    // the first case copies its picture.
    auto sh = [](const std::string& script) { return std::vector<std::string>{"sh", "-c", script}; };
    struct Case {
        const char* what;
        std::vector<std::string> grabber;  // called as: grabber... DEVICE -frames:v 1 OUT
        // Run when the grabber fails. It prints the picked file's path; a failing exit means the
        // child cancelled.
        std::vector<std::string> chooser;
        bool photo;
    } cases[] = {
        {"a webcam frame", sh("cp '" + jpeg + "' \"$3\""), sh("exit 1"), true},
        {"no frame: a picked file", sh("exit 1"), sh("echo '" + cameraPicture() + "'"), true},
        {"no frame, chooser cancelled", sh("exit 1"), sh("exit 1"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Outlives the Profile made below, so the paths in the options stay valid while the app
        // runs.
        TempDir helpers;
        HarnessOptions options;
        options.desktopCamera.emplace();
        // Only a name: the scripts never read the device, so the test needs no webcam.
        options.desktopCamera->videoDevices = {helpers.path() + "/video0"};
        options.desktopCamera->grabber = c.grabber;
        options.desktopCamera->choosers = {c.chooser};
        Profile p(nlohmann::json::array({connectedRecord(31)}), options);
        ASSERT_TRUE(p.opened);
        p.camera();
        // The helpers run in real time; the app sees them only through its frames.
        repeatUntil(
            [&] { return p.h().consoleHas("No Image Selected") || p.h().findPicture(p.photoPath(31)); },
            [&] { p.h().frames(1); });
        // The same expectation is checked from four sides: on the screen, on disk, in the console
        // and in the requests. The wait above ends on either outcome, so a wrong one fails here
        // and does not hang.
        EXPECT_EQ(p.h().findPicture(p.photoPath(31)) != nullptr, c.photo);
        EXPECT_EQ(std::filesystem::exists(p.photoPath(31)), c.photo);
        EXPECT_EQ(p.h().consoleHas("No Image Selected"), !c.photo);
        EXPECT_EQ(sentTo(p.h(), "playerimage.php").size(), c.photo ? 1u : 0u);
    }
}

TEST(ProfileTest, ACancelledOrUnreadablePictureChangesNothing) {
    struct Case {
        std::optional<std::string> picture;
        const char* line;
    };
    const Case cases[] = {
        {std::nullopt, "No Image Selected"},
        {"/nonexistent/picture.png", "the camera picture cannot be read: /nonexistent/picture.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Profile p(nlohmann::json::array({connectedRecord(31)}));
        p.h().camera().nextPicture = c.picture;
        // Counted after the screen has opened, so requests made on the way in do not matter; only
        // the camera tap may not add any.
        const size_t sent = p.h().http().sent.size();
        p.camera();
        EXPECT_TRUE(p.h().consoleHas(c.line));
        EXPECT_FALSE(std::filesystem::exists(p.photoPath(31)));
        EXPECT_EQ(p.h().http().sent.size(), sent);
        // Were the flag set here, the next update would announce a photo that does not exist.
        EXPECT_EQ(p.h().app().session().withphoto, 0);
    }
}

TEST(ProfileTest, LeavingRemovesTheTextFields) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    // Focus is given first so that wantsText is true and leaving has something to clear.
    p.tapName();
    ASSERT_TRUE(p.h().eng().input.wantsText);
    p.h().tap(p.W() / 2 + 50, p.H() - 50);
    // Checked straight after the tap, while the transition has yet to be waited for.
    EXPECT_TRUE(p.all<TextField>().empty()) << "removed before the transition";
    EXPECT_FALSE(p.h().eng().input.wantsText);
    ASSERT_TRUE(p.h().waitForScene("scene_play"));
    p.h().text("x");  // nobody listens any more
}

// The cases below check the requests the ranking client sends for the profile screen.
TEST(ProfileServiceTest, SaveSendsTheProfileUpdateEveryTime) {
    Profile p(nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)}));
    p.save();
    // Nothing was edited and the first update has no answer yet, but a second one still goes out.
    // Registration differs: there a second Save sends nothing while the first is open.
    p.save();
    const auto updates = sentTo(p.h(), "player_insert.php?flag=2&");
    ASSERT_EQ(updates.size(), 2u);
    // Name and country are base64 and then percent-encoded, since base64 can contain characters
    // with a meaning in a URL. withphoto is 0 because no photo was taken in this run.
    const std::string expected = "flag=2&playername=" + percentEncode(base64Encode("Mia")) +
                                 "&country=" + percentEncode(base64Encode("TW")) +
                                 "&age=7&gender=F&id=31&withphoto=0";
    EXPECT_NE(updates[0].url.find(expected), std::string::npos) << updates[0].url;
}

TEST(ProfileServiceTest, APhotoIsUploadedAndAnnouncedAndTheFlagLastsForTheRun) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    auto& h = p.h();
    h.camera().nextPicture = cameraPicture();
    p.camera();
    const auto uploads = sentTo(h, "playerimage.php");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    // rfind at position 0 returning 0 means that the body starts with this field.
    EXPECT_EQ(uploads[0].body.rfind("image_file=", 0), 0u);
    EXPECT_NE(uploads[0].body.find("&image_filename=31.jpg"), std::string::npos);
    ASSERT_EQ(sentTo(h, "withphoto=1").size(), 1u) << "the update right after the photo";
    p.save();
    EXPECT_EQ(sentTo(h, "withphoto=1").size(), 2u);
    // Answers the upload alone; the two updates stay open, so the message below depends on the
    // photo's own answer.
    ASSERT_TRUE(h.http().answer("playerimage.php", {false, 200, "ok", ""}));
    h.frames(2);
    EXPECT_TRUE(h.consoleHas("upload complete!"));

    // After a restart the flag is 0 again, though the photo is still shown.
    p.app().restart();
    ASSERT_TRUE(p.app().open(kProfile));
    // The flag lives in the session and not in the stored record, so a restart loses it while the
    // photo file stays.
    EXPECT_EQ(p.h().app().session().withphoto, 0);
    EXPECT_NE(p.h().findPicture(p.photoPath(31)), nullptr);
    p.save();
    EXPECT_EQ(sentTo(p.h(), "withphoto=0").size(), 1u);
}

// The form keeps to what the ranking service takes, as the child types: a name of at most 64 bytes of
// UTF-8 (whole characters only), an age of at most 150.
TEST(ProfileTest, TheFormKeepsToTheServicesLimitsAsTheChildTypes) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    auto& h = p.h();
    struct Case {
        const char* label;
        std::string typed;
        std::string kept;
    };
    const std::string han = "\xE5\xB0\x8F";  // 小, three bytes
    // The limit counts bytes, not characters: 21 characters of three bytes make 63, and one more
    // would make 66, over 64.
    std::string twentyOne;
    for (int i = 0; i < 21; ++i) twentyOne += han;  // 63 bytes: a 22nd character would not fit whole
    const Case names[] = {
        {"thirty Han characters",
         [&] {
             std::string t;
             for (int i = 0; i < 30; ++i) t += han;
             return t;
         }(),
         twentyOne},
        {"thirty letters", std::string(30, 'a'), std::string(30, 'a')},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.label);
        p.tapName();
        h.key("SelectAll");
        h.key("Backspace");
        // Steps by whole characters, because half of a three-byte character would not be valid
        // text. Sending them singly makes the field apply its limit on each key.
        for (std::size_t i = 0; i < c.typed.size(); i = utf8::next(c.typed, i))  // one key at a time
            h.text(c.typed.substr(i, utf8::charLength(c.typed, i)));
        EXPECT_EQ(p.nameField()->text(), c.kept);
        EXPECT_LE(p.nameField()->text().size(), kMaxNameBytes);
    }
    // A digit that would take the age over 150 is dropped and the rest stays. For "151", 1 and 15
    // are accepted and 151 is refused, leaving "15"; "200" stops at "20" in the same way.
    const Case ages[] = {{"oldest", "150", "150"},
                         {"one over", "151", "15"},
                         {"two hundred", "200", "20"},
                         {"nine", "9", "9"}};
    for (const Case& c : ages) {
        SCOPED_TRACE(c.label);
        p.tapAge();
        h.key("SelectAll");
        h.key("Backspace");
        for (char digit : c.typed) h.text(std::string(1, digit));
        EXPECT_EQ(p.ageField()->text(), c.kept);
    }
    // The last case left "9" in the field, and that is the value stored.
    p.save();
    EXPECT_EQ(p.stored()[0]["age"], 9);
}

// A value the service refuses anyway is shown to the child (a red frame round it and the buzz), and
// never reported as saved; a later Save the service takes clears the frame.
TEST(ProfileServiceTest, ARefusedValueIsMarkedOnTheForm) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    auto& h = p.h();
    // Finds the refusal frame by its look: a stroke strong in red and weak in green. The visible
    // test matters because a hidden frame may still be in the tree.
    auto frames = [&] {
        std::vector<engine::RectShape*> out;
        for (auto* r : p.all<engine::RectShape>())
            if (r->stroke.r > 0.8f && r->stroke.g < 0.2f && r->visible) out.push_back(r);
        return out;
    };
    const size_t sounds = h.soundMark();
    p.save();
    // The service's answer names the refused field, and the form uses that name to choose the row
    // to frame: playername leads to y 180.
    ASSERT_TRUE(h.http().answer("flag=2", {false, 400, "bad request: playername", ""}));
    h.frames(2);
    const auto marked = frames();
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_FLOAT_EQ(marked[0]->y, 180) << "round the name field";
    // The clap as Save keeps the values on the device, then the buzz when the service refuses one.
    EXPECT_EQ(h.sounds(sounds), (std::vector<std::string>{"music/claphand.mp3", "music/bad.mp3"}));
    EXPECT_TRUE(h.consoleHas("the profile was not saved: the service refused playername"));
    // Keeping the values on the device earns the clap, but only the service's acceptance may be
    // logged as saved.
    EXPECT_FALSE(h.consoleHas("saved!"));

    p.save();
    ASSERT_TRUE(h.http().answer("flag=2", {false, 200, "ok", ""}));
    h.frames(2);
    EXPECT_TRUE(frames().empty());
}

// A photo the service refuses is no "upload complete!".
TEST(ProfileServiceTest, ARefusedUploadIsNotComplete) {
    for (int status : {403, 400, 500}) {
        SCOPED_TRACE(status);
        Profile p(nlohmann::json::array({connectedRecord(31)}));
        auto& h = p.h();
        h.camera().nextPicture = cameraPicture();
        p.camera();
        // The first member is false, so the request did reach the service: this is a refusal and
        // not a lost connection. The body is the same for each status, so the message has to be
        // built from the status.
        ASSERT_TRUE(h.http().answer("playerimage.php", {false, status, "forbidden", ""}));
        h.frames(2);
        EXPECT_FALSE(h.consoleHas("upload complete!"));
        EXPECT_TRUE(h.consoleHas("photo upload refused: the service answered " + std::to_string(status)));
    }
}

TEST(ProfileServiceTest, ACancelledCameraSendsNothing) {
    Profile p(nlohmann::json::array({connectedRecord(31)}));
    // No picture was set, so the camera returns nothing, as when the child cancels.
    p.camera();
    EXPECT_TRUE(p.h().consoleHas("No Image Selected"));
    EXPECT_TRUE(sentTo(p.h(), "playerimage.php").empty());
    EXPECT_TRUE(sentTo(p.h(), "flag=2").empty());
}

TEST(ProfileServiceTest, WithoutAnIdSaveRegistersTheTypedValuesAndTheIdCompletesTheRecord) {
    Profile p(nlohmann::json::array({{{"connected", false}}}));
    auto& h = p.h();
    p.tapName();
    h.text("Zoe");
    p.tapAge();
    h.text("6");
    p.save();
    p.save();  // one registration at a time
    const auto registrations = sentTo(h, "player_insert.php?flag=1&");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_NE(registrations[0].url.find("playername=" + percentEncode(base64Encode("Zoe"))),
              std::string::npos);
    // The answer's body is the new player id, which the app writes into the record next to the
    // typed values.
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "88", ""}));
    h.frames(2);
    const auto record = p.stored()[0];
    EXPECT_EQ(record["connected"], true);
    EXPECT_EQ(record["mysql_player_id"], 88);
    EXPECT_EQ(record["playername"], "Zoe");
    EXPECT_EQ(record["age"], 6);
    // Now the camera works.
    h.camera().nextPicture = cameraPicture();
    p.camera();
    // The file is named after the id just received, so the camera works at once, with no restart
    // or second Save.
    EXPECT_TRUE(std::filesystem::exists(p.photoPath(88)));
}

}  // namespace
}  // namespace wordlark::testing
