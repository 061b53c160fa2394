// The desktop camera: a webcam frame through the grabber, else a picked file, else nothing; answers come
// from `poll`, never from inside `capture`. Small shell commands stand in for ffmpeg and the file chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/sdl/camera_capture.h"
#include "support/harness.h"
#include "support/real_time.h"

namespace wordlark::testing {
namespace {

using engine::CameraCapture;

// Arguments added after the script become $0, $1 and so on. DEVICE is therefore $0, "-frames:v" is
// $1, "1" is $2 and the output path is $3.
std::vector<std::string> sh(const std::string& script) { return {"sh", "-c", script}; }

// `answered` is kept apart from `picture` because an empty picture is itself a valid answer, such
// as a cancelled chooser.
struct Outcome {
    bool answered = false;
    std::optional<std::string> picture;
};

// Runs the helpers to their end and polls until the answer came (a bounded number of steps).
Outcome run(CameraCapture& camera) {
    Outcome out;
    camera.capture([&](std::optional<std::string> p) {
        out.answered = true;
        out.picture = std::move(p);
    });
    EXPECT_FALSE(out.answered) << "never answered from inside capture";
    // Each step lets one helper finish and the camera move on, for example from a failed grabber
    // to the chooser. The bound turns a camera that does not answer into a failed check instead of
    // an endless test.
    for (int step = 0; step < 6 && !out.answered; ++step) {
        // Waits for the helper before polling; otherwise six quick polls could be over before a
        // shell has even started.
        camera.waitForHelper();
        camera.poll();
    }
    return out;
}

TEST(CameraCaptureTest, TakesTheWebcamFrameElseAPickedFileElseNothing) {
    TempDir dir;
    // The file has to exist: a chooser that names a missing path counts as no picture, as
    // `choosesMissing` shows.
    const std::string picked = dir.path() + "/picked.png";
    std::ofstream(picked) << "picture";
    // Only a path: nothing creates it here, and the scripts standing in for the grabber do not
    // open it.
    const std::string device = dir.path() + "/video0";
    // The grabber is called as: grabber... DEVICE -frames:v 1 OUT, so OUT is "$3" of the script.
    const auto grabs = sh("printf frame > \"$3\"");
    const auto grabFails = sh("exit 1");
    // Success without an output file. It must lead to the chooser just as a failure does, so the
    // exit status alone does not decide.
    const auto grabsNothing = sh("exit 0");
    // `echo` ends the path with a newline, yet the answer is compared with the bare path, so the
    // camera has to strip it.
    const auto chooses = sh("echo '" + picked + "'");
    const auto cancels = sh("exit 1");
    const auto choosesMissing = sh("echo /nonexistent/picture.png");
    const std::vector<std::string> missing{"/nonexistent/chooser"};
    struct Case {
        const char* what;
        std::vector<std::string> devices, grabber;
        std::vector<std::vector<std::string>> choosers;
        enum { Frame, Picked, Nothing } expect;
        const char* line;  // a console line that must be written, or nullptr
    };
    const Case cases[] = {
        {"webcam frame", {device}, grabs, {chooses}, Case::Frame, nullptr},
        {"webcam fails: the chooser",
         {device},
         grabFails,
         {chooses},
         Case::Picked,
         "camera: the webcam gave no picture; choose a picture file instead"},
        {"webcam writes nothing: the chooser", {device}, grabsNothing, {chooses}, Case::Picked, nullptr},
        {"no grabber program: the chooser", {device}, missing, {chooses}, Case::Picked, nullptr},
        {"no webcam: the chooser", {}, grabs, {chooses}, Case::Picked, nullptr},
        {"the first chooser missing: the next one", {}, grabs, {missing, chooses}, Case::Picked, nullptr},
        {"chooser cancelled", {}, grabs, {cancels}, Case::Nothing, nullptr},
        {"chooser names no file", {}, grabs, {choosesMissing}, Case::Nothing, nullptr},
        {"no way at all",
         {},
         grabs,
         {missing},
         Case::Nothing,
         "camera: no webcam picture and no file chooser (zenity or kdialog) found; no picture"},
    };
    // An empty device list means "look for /dev/video*": those cases need a machine without a webcam.
    const bool webcamHere = std::filesystem::exists("/dev/video0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With a real webcam, a case without devices would find it, and `grabs` would write a
        // frame for it where a picked file or nothing is expected.
        if (c.devices.empty() && webcamHere) continue;
        engine::Console console;
        CameraCapture::Options o;
        // The test does not create this directory itself, yet the grabber's output must land in
        // it.
        o.temporaryDir = dir.path() + "/tmp";
        o.videoDevices = c.devices;
        o.grabber = c.grabber;
        o.choosers = c.choosers;
        CameraCapture camera(console, o);
        Outcome out = run(camera);
        ASSERT_TRUE(out.answered);
        // Once the answer is given the camera is free for another capture.
        EXPECT_FALSE(camera.busy());
        switch (c.expect) {
            case Case::Frame: {
                ASSERT_TRUE(out.picture);
                // `rfind` with position 0 tests for a prefix: the path must start with the
                // temporary directory and "camera-".
                EXPECT_EQ(out.picture->rfind(o.temporaryDir + "/camera-", 0), 0u);
                std::ifstream in(*out.picture);
                // The extra parentheses around the first iterator keep this from being read as a
                // function declaration.
                std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_EQ(content, "frame");
                break;
            }
            case Case::Picked:
                // An optional equals a string only when it holds that string, so a missing picture
                // fails here too.
                EXPECT_EQ(out.picture, picked);
                break;
            case Case::Nothing:
                EXPECT_FALSE(out.picture);
                break;
        }
        if (c.line) {
            EXPECT_TRUE(console.contains(c.line));
        }
    }
}

// The way the app meets the camera: one capture, then one poll per frame through the port until the
// answer comes, while the real helper program runs and ends on its own.
std::optional<std::string> pollPerFrame(engine::Camera& camera, bool& answered) {
    std::optional<std::string> picture;
    camera.capture([&](std::optional<std::string> p) {
        answered = true;
        picture = std::move(p);
    });
    // Unlike `run`, this does not wait for the helper, so many polls find it still running. Giving
    // up after the default 20 s leaves `answered` false, which the caller checks to tell a
    // time-out from an answer without a picture.
    repeatUntil([&] { return answered; }, [&] { camera.poll(); });
    return picture;
}

TEST(CameraCaptureTest, ThePerFramePollGivesTheHelpersPicture) {
    TempDir dir;
    const std::string picked = dir.path() + "/picked.png";
    std::ofstream(picked) << "picture";
    struct Case {
        const char* what;
        std::vector<std::string> devices, grabber;
        std::vector<std::string> chooser;
        enum { Frame, Picked, Nothing } expect;
    };
    // Every case names a device, so none depends on the machine's own webcams. In the last one the
    // exit status outweighs the printed path: a chooser that names a file and then exits with 5
    // gives nothing.
    const Case cases[] = {
        {"a webcam frame", {dir.path() + "/video0"}, sh("printf frame > \"$3\""), sh("exit 1"), Case::Frame},
        {"a picked file", {dir.path() + "/video0"}, sh("exit 1"), sh("echo '" + picked + "'"), Case::Picked},
        {"a cancelled chooser", {dir.path() + "/video0"}, sh("exit 1"), sh("exit 1"), Case::Nothing},
        {"a chooser that fails after naming a file",
         {dir.path() + "/video0"},
         sh("exit 1"),
         sh("echo '" + picked + "'; exit 5"),
         Case::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Console console;
        CameraCapture::Options o;
        o.temporaryDir = dir.path() + "/tmp";
        o.videoDevices = c.devices;
        o.grabber = c.grabber;
        o.choosers = {c.chooser};
        CameraCapture camera(console, o);
        bool answered = false;
        const auto picture = pollPerFrame(camera, answered);
        ASSERT_TRUE(answered);
        switch (c.expect) {
            case Case::Frame:
                ASSERT_TRUE(picture);
                EXPECT_EQ(picture->rfind(o.temporaryDir + "/camera-", 0), 0u);
                break;
            case Case::Picked:
                EXPECT_EQ(picture, picked);
                break;
            case Case::Nothing:
                EXPECT_FALSE(picture);
                break;
        }
    }
}

TEST(CameraCaptureTest, AWebcamThatHangsIsGivenUpForTheChooser) {
    TempDir dir;
    const std::string picked = dir.path() + "/picked.png";
    std::ofstream(picked) << "picture";
    engine::Console console;
    CameraCapture::Options o;
    o.temporaryDir = dir.path();
    o.videoDevices = {dir.path() + "/video0"};
    // `exec` replaces the shell with sleep, so ending the helper ends the sleep itself and leaves
    // no child behind.
    o.grabber = sh("exec sleep 30");
    o.choosers = {sh("echo '" + picked + "'")};
    // A limit of zero has already passed at the first poll, so the time-out is tested without any
    // real waiting.
    o.grabTimeout = std::chrono::milliseconds(0);
    CameraCapture camera(console, o);
    std::optional<std::string> got;
    camera.capture([&](std::optional<std::string> p) { got = std::move(p); });
    camera.poll();  // the time-out has passed: the grabber is ended and the chooser starts
    EXPECT_TRUE(console.contains("camera: the webcam did not answer in time; choose a picture file instead"));
    // The helper is now the chooser, because the poll above ended the grabber.
    camera.waitForHelper();
    camera.poll();
    camera.poll();
    EXPECT_EQ(got, picked);
}

TEST(CameraCaptureTest, OneCaptureAtATimeAndEndingTheCameraEndsItsHelper) {
    TempDir dir;
    engine::Console console;
    CameraCapture::Options o;
    o.temporaryDir = dir.path();
    o.videoDevices = {dir.path() + "/video0"};
    o.grabber = sh("exec sleep 30");
    // Held by pointer so that the test can end the camera while its grabber is still running.
    auto camera = std::make_unique<CameraCapture>(console, o);
    int first = 0;
    camera->capture([&](std::optional<std::string>) { ++first; });
    ASSERT_TRUE(camera->busy());
    bool secondAnswered = false;
    // Starts with a value, so finding it empty afterwards proves that the callback delivered an
    // empty answer.
    std::optional<std::string> second{"unset"};
    camera->capture([&](std::optional<std::string> p) {
        secondAnswered = true;
        second = std::move(p);
    });
    // A refused capture is answered before `capture` returns, whereas the answer to a started one
    // comes from `poll`.
    EXPECT_TRUE(secondAnswered);
    EXPECT_FALSE(second);
    EXPECT_TRUE(console.contains("the camera is still busy with the last picture"));
    camera->poll();
    EXPECT_EQ(first, 0) << "the first one still runs";
    camera.reset();  // kills the sleeping grabber instead of waiting 30 s for it
    // Ending the camera drops the pending callback without calling it.
    EXPECT_EQ(first, 0);
}

}  // namespace
}  // namespace wordlark::testing
