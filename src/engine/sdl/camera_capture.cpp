/*
 * Takes one picture at a time through a child program, driven as a small state machine. A capture
 * starts either the webcam grabber or a file chooser, and later polls look at the child, fall back
 * from a failed grab to the chooser, and finally hand over the answer. Both stages share a single
 * helper object, whose start clears the previous run's output and exit code. The helper keeps a
 * process id and a pipe end, each -1 when there is none, and a program's end and its end of output
 * are noticed separately.
 */
#include "engine/sdl/camera_capture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace engine {

namespace {

// Output past this size is still read but dropped, so a talkative program does not block on a full
// pipe.
constexpr std::size_t kMaxOutput = 64 * 1024;  // a chooser prints one path
constexpr int kMaxVideoNodes = 64;

// Choosers end the path with a newline, which would make the file lookup fail: "/tmp/a.jpg\n"
// becomes "/tmp/a.jpg". Blanks inside the path stay, and a string of blanks gives an empty one.
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// On failure file_size returns the largest value of its type, which passes the "> 0" test, so the
// error code has to be checked last.
bool nonEmptyFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec;
}

}  // namespace

HelperProcess::~HelperProcess() { stop(); }

// Any earlier program is killed first and its results are cleared, so after a false return the
// object holds no process, no pipe and no old output.
bool HelperProcess::start(const std::vector<std::string>& argv) {
    stop();
    ended_ = false;
    exitCode_ = -1;
    output_.clear();
    if (argv.empty()) return false;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of other child programs. The copy made on descriptor
    // 1 for this child does not carry the flag, so its standard output stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings of `argv`, which outlive the spawn call; the cast is there
    // because the interface takes non-const pointers.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or reading would never report the end of the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    // Non-blocking mode is set on the read end alone; the program's own writes still block
    // normally when the pipe is full.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    pipe_ = fds[0];
    return true;
}

// Reads until the pipe is empty for now, closed by the program, or failing. Just the closed case
// gives up the descriptor; after the others a later call tries again.
void HelperProcess::drain() {
    if (pipe_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipe_, buffer, sizeof buffer);
        if (n > 0) {
            // With 65000 bytes held and 4096 read, 536 are appended to reach 65536.
            if (output_.size() < kMaxOutput)
                output_.append(buffer, std::min(static_cast<std::size_t>(n), kMaxOutput - output_.size()));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {  // the program closed its output
            close(pipe_);
            pipe_ = -1;
        }
        return;
    }
}

// Draining comes first so that a program waiting on a full pipe can go on and end. With no process
// left the stored result is returned: true after a normal end, false after stop().
bool HelperProcess::poll() {
    drain();
    if (pid_ <= 0) return ended_;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // Zero means still running. An error other than an interruption counts as an end with exit
    // code -1, as does death by a signal; otherwise the caller would poll forever.
    if (r == pid_ || (r < 0 && errno != EINTR)) {
        // The status belongs to this program only while its id is still known.
        exitCode_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        ended_ = true;
        // What the program wrote before it ended is all in the pipe by now.
        drain();
    }
    return ended_;
}

void HelperProcess::wait() {
    if (pid_ > 0) {
        int status = 0;
        pid_t r;
        do r = waitpid(pid_, &status, 0);
        while (r < 0 && errno == EINTR);
        // Clearing the id makes the next poll() return the stored result instead of waiting for a
        // process that is already reaped.
        pid_ = -1;
        ended_ = true;
        exitCode_ = r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    drain();
}

// SIGKILL cannot be caught, so the blocking wait that reaps the child is normally short. `ended_`
// is left alone: a stopped program is not reported as ended.
void HelperProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        pid_t r;
        do r = waitpid(pid_, nullptr, 0);
        while (r < 0 && errno == EINTR);
        pid_ = -1;
    }
    if (pipe_ >= 0) {
        close(pipe_);
        pipe_ = -1;
    }
}

CameraCapture::CameraCapture(Console& console, Options options)
    : console_(console), options_(std::move(options)), helper_(std::make_unique<HelperProcess>()) {}

// A configured list replaces the scan and is not checked for existence. The scan covers video0 to
// video63, tolerates gaps and keeps ascending order, so the lowest node is the one used.
std::vector<std::string> CameraCapture::devices() const {
    if (!options_.videoDevices.empty()) return options_.videoDevices;
    std::vector<std::string> found;
    std::error_code ec;
    for (int i = 0; i < kMaxVideoNodes; ++i) {
        std::string node = "/dev/video" + std::to_string(i);
        if (std::filesystem::exists(node, ec)) found.push_back(node);
    }
    return found;
}

// A call made while busy is answered with no picture before it returns, and the running capture
// keeps its own handler.
void CameraCapture::capture(Handler onDone) {
    if (busy()) {
        console_.line("the camera is still busy with the last picture");
        if (onDone) onDone(std::nullopt);
        return;
    }
    onDone_ = std::move(onDone);
    if (!devices().empty())
        startGrab();
    else
        startChooser();
}

void CameraCapture::startGrab() {
    const auto nodes = devices();
    std::error_code ec;
    std::filesystem::create_directories(options_.temporaryDir, ec);
    // Process id and counter keep names apart between running programs and between captures, such
    // as camera-4321-1.jpg. An old file left under a reused id is removed so it cannot pass for
    // the new picture.
    frameFile_ = options_.temporaryDir + "/camera-" + std::to_string(getpid()) + "-" +
                 std::to_string(++counter_) + ".jpg";
    std::filesystem::remove(frameFile_, ec);
    std::vector<std::string> argv = options_.grabber;
    // The default grabber arguments end in "-i", so the device must follow directly; the frame
    // count belongs to the output and goes before the output file.
    argv.push_back(nodes.front());
    for (const char* a : {"-frames:v", "1"}) argv.emplace_back(a);
    argv.push_back(frameFile_);
    if (!helper_->start(argv)) {
        console_.line("camera: cannot start " + (argv.empty() ? std::string("the grabber") : argv.front()) +
                      " for " + nodes.front() + "; choose a picture file instead");
        startChooser();
        return;
    }
    stage_ = Stage::Grabbing;
    grabStarted_ = std::chrono::steady_clock::now();
}

// Choosers are tried in order until one starts. A cancelled chooser does not lead to the next one;
// poll() answers that with no picture.
void CameraCapture::startChooser() {
    for (const auto& chooser : options_.choosers) {
        if (helper_->start(chooser)) {
            stage_ = Stage::Choosing;
            return;
        }
    }
    console_.line("camera: no webcam picture and no file chooser (zenity or kdialog) found; no picture");
    finish(std::nullopt);
}

void CameraCapture::finish(std::optional<std::string> picture) {
    // The answer goes out at the next poll, never from inside `capture`.
    answer_ = std::move(picture);
    stage_ = Stage::Answering;
}

void CameraCapture::waitForHelper() {
    if (stage_ == Stage::Grabbing || stage_ == Stage::Choosing) helper_->wait();
}

void CameraCapture::poll() {
    switch (stage_) {
        case Stage::Idle:
            return;
        case Stage::Grabbing:
            if (helper_->poll()) {
                if (helper_->exitCode() == 0 && nonEmptyFile(frameFile_)) {
                    finish(frameFile_);
                } else {
                    console_.line("camera: the webcam gave no picture; choose a picture file instead");
                    startChooser();
                }
            } else if (std::chrono::steady_clock::now() - grabStarted_ > options_.grabTimeout) {
                // If no chooser is configured, nothing else would end the hanging grabber before
                // the next capture.
                helper_->stop();
                console_.line("camera: the webcam did not answer in time; choose a picture file instead");
                startChooser();
            }
            return;
        case Stage::Choosing:
            if (helper_->poll()) {
                const std::string path = trimmed(helper_->output());
                if (helper_->exitCode() == 0 && nonEmptyFile(path))
                    finish(path);
                else
                    finish(std::nullopt);  // cancelled, or not a file
            }
            return;
        case Stage::Answering: {
            // State, handler and answer are taken out of the members before the call, so the
            // handler may start a new capture without its data being overwritten here.
            stage_ = Stage::Idle;
            auto done = std::move(onDone_);
            onDone_ = nullptr;
            auto answer = std::move(answer_);
            answer_.reset();
            if (done) done(std::move(answer));
            return;
        }
    }
}

}  // namespace engine
