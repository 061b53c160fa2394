#pragma once
// The desktop camera: one frame from a webcam (V4L2, grabbed by the ffmpeg tool into the temporary
// folder); without a webcam, or when grabbing fails, a picture file the user picks in a file chooser
// (zenity or kdialog); without either, no picture and a console line. The helper program runs as a child
// process, so the frame loop never waits for it: `poll`, called once per frame, looks at it without
// blocking and delivers the answer on the event thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/ports/camera.h"

namespace engine {

// A helper program with its standard output read through a pipe. Ending the object ends the program.
class HelperProcess {
public:
    HelperProcess() = default;
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Starts `argv` (argv[0] looked up in PATH) with stdin and stderr on /dev/null; false when it cannot
    // be started.
    bool start(const std::vector<std::string>& argv);
    // Reads what the program wrote and checks, without waiting, whether it has ended.
    bool poll();
    bool running() const { return pid_ > 0; }
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    const std::string& output() const { return output_; }
    // Blocks until the program has ended and its output is read (tests; the frame loop uses `poll`).
    void wait();
    // Ends the program at once (SIGKILL) and reaps it.
    void stop();

private:
    void drain();
    int pid_ = -1;
    int pipe_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
    std::string output_;
};

class CameraCapture : public Camera {
public:
    struct Options {
        std::string temporaryDir;               // where grabbed frames are written
        std::vector<std::string> videoDevices;  // empty: the /dev/video* nodes present at capture time
        std::vector<std::string> grabber{"ffmpeg", "-hide_banner", "-loglevel", "error",
                                         "-y",     "-f",           "v4l2",      "-i"};
        std::vector<std::vector<std::string>> choosers{
            {"zenity", "--file-selection", "--title=Choose a photo",
             "--file-filter=Pictures | *.png *.jpg *.jpeg *.PNG *.JPG *.JPEG"},
            {"kdialog", "--getopenfilename", ".", "image/png image/jpeg"},
        };
        std::chrono::milliseconds grabTimeout{10000};
    };

    CameraCapture(Console& console, Options options);
    ~CameraCapture() override = default;

    void capture(Handler onDone) override;
    void poll() override;
    bool busy() const { return stage_ != Stage::Idle; }
    // Blocks until the running helper program has ended (tests); the next `poll` then answers.
    void waitForHelper();

private:
    enum class Stage { Idle, Grabbing, Choosing, Answering };
    void startGrab();
    void startChooser();
    void finish(std::optional<std::string> picture);
    std::vector<std::string> devices() const;

    Console& console_;
    Options options_;
    Stage stage_ = Stage::Idle;
    std::unique_ptr<HelperProcess> helper_;
    std::string frameFile_;
    unsigned counter_ = 0;
    std::chrono::steady_clock::time_point grabStarted_;
    Handler onDone_;
    std::optional<std::string> answer_;
};

}  // namespace engine
