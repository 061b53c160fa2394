// The program in a real window on a virtual display (Xvfb), moved about by xdotool as a user's window
// manager would: the logical screen comes from the device, a resized window letterboxes the whole content at
// its new pixel factor, and a hidden window draws nothing and pauses the music until it is shown again.
// The program reports what happens in its trace file, which the test reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A child process, ended and reaped when it goes out of scope.
class Child {
public:
    Child(std::vector<std::string> argv, std::vector<std::string> env = {},
          const std::string& out = "/dev/null") {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        // The given variables replace those of the same name.
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& given : env) replaced = replaced || given.rfind(name, 0) == 0;
            if (!replaced) envStrings.push_back(entry);
        }
        for (auto& e : env) envStrings.push_back(e);
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits (up to a deadline) until `ready` holds.
bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

int run(const std::string& command) { return std::system(command.c_str()); }

class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wordlark_window_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Xvfb picks a free display number and writes it out.
        xvfb_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                                                                 "1280x1024x24", "-nolisten", "tcp"},
                                        std::vector<std::string>{}, (dir_ / "display").string());
        ASSERT_TRUE(waitFor([&] { return slurp(dir_ / "display").find('\n') != std::string::npos; }))
            << "Xvfb did not start";
        std::string number = slurp(dir_ / "display");
        display_ = ":" + number.substr(0, number.find('\n'));
    }
    void TearDown() override {
        app_.reset();
        xvfb_.reset();
        fs::remove_all(dir_);
    }

    // The program in a window, running `script`, with its own documents and trace under `name`.
    std::unique_ptr<Child> launch(const std::string& name, const std::string& script,
                                  std::vector<std::string> extra = {}) {
        fs::create_directories(dir_ / name);
        std::ofstream(dir_ / name / "script") << script;
        std::vector<std::string> argv{std::string(WORDLARK_BINARY_DIR) + "/wordlark",
                                      "--documents",
                                      (dir_ / name).string(),
                                      "--resources",
                                      std::string(WORDLARK_SOURCE_DIR) + "/assets",
                                      "--ranking-url",
                                      "http://127.0.0.1:9/",
                                      "--script",
                                      (dir_ / name / "script").string(),
                                      "--trace",
                                      (dir_ / name / "trace.jsonl").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<Child>(
            argv,
            std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    }
    void startApp(std::vector<std::string> extra) {
        app_ = launch("docs", "wait 60000\nquit\n", std::move(extra));
        ASSERT_TRUE(waitFor([&] { return !records("start").empty(); }))
            << "the app did not start in a window";
        window_ = xdotool("search --sync --onlyvisible --pid " + std::to_string(app_->pid()));
        ASSERT_FALSE(window_.empty());
    }

    std::vector<json> records(const std::string& type, const std::string& event = "") {
        std::vector<json> out;
        std::ifstream in(dir_ / "docs" / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = json::parse(line, nullptr, false);
            if (j.is_object() && j.value("type", "") == type &&
                (event.empty() || j.value("event", "") == event))
                out.push_back(j);
        }
        return out;
    }
    // Pauses or resumes of the music channel from app time `since` on.
    std::vector<json> channelEvents(const std::string& what, double since = 0) {
        std::vector<json> out;
        for (auto& j : records("channel"))
            if (j.value("what", "") == what && j.value("channel", 0) == 1 && j.value("t", 0.0) >= since)
                out.push_back(j);
        return out;
    }
    std::string xdotool(const std::string& args) {
        fs::path out = dir_ / "xdotool.out";
        run("DISPLAY=" + display_ + " xdotool " + args + " >" + out.string() + " 2>/dev/null");
        std::string s = slurp(out);
        return s.substr(0, s.find('\n'));
    }

    fs::path dir_;
    std::string display_;
    std::unique_ptr<Child> xvfb_, app_;
    std::string window_;
};

TEST_F(DesktopWindow, ContentSizeComesFromTheDeviceAndTheWindowFitsTheDesktop) {
    startApp({"--device", "iPhone", "640x1136"});
    json start = records("start").front();
    EXPECT_EQ(start["width"], 320);
    EXPECT_EQ(start["height"], 568);
    // The largest window of the device's shape on a 1280 x 1024 desktop, with room for a title bar.
    int w = start["output_width"], h = start["output_height"];
    EXPECT_GT(h, 900);
    EXPECT_LE(h, 1024);
    EXPECT_NEAR(static_cast<double>(h) / w, 1136.0 / 640.0, 0.01);
    EXPECT_EQ(start["suffix"], "@2x");
}

TEST_F(DesktopWindow, AResizedWindowShowsTheWholeContentAtItsNewPixelFactor) {
    startApp({});
    struct Case {
        int w, h;
        double scale;
        const char* suffix;
    };
    // Wider than the content: bars left and right; narrower: bars above and below; small: plain pictures.
    for (const Case& c : {Case{900, 600, 600.0 / 512, ""}, Case{400, 1000, 400.0 / 320, ""},
                          Case{1000, 1000, 1000.0 / 512, "@2x"}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        xdotool("windowsize " + window_ + " " + std::to_string(c.w) + " " + std::to_string(c.h));
        ASSERT_TRUE(waitFor([&] {
            for (auto& r : records("window", "resized"))
                if (r["output_width"] == c.w && r["output_height"] == c.h) return true;
            return false;
        }));
        json last = records("window", "resized").back();
        EXPECT_NEAR(last["scale"].get<double>(), c.scale, 1e-4);
        EXPECT_EQ(last["suffix"], c.suffix);
    }
    // It goes on drawing at the new size.
    auto drawn = [&] {
        return records("frames").empty() ? 0 : records("frames").back()["drawn"].get<long>();
    };
    long before = drawn();
    EXPECT_TRUE(waitFor([&] { return drawn() > before + 10; }));
    EXPECT_TRUE(app_->running());
}

TEST_F(DesktopWindow, F11PutsTheContentOnTheWholeScreenAndBack) {
    startApp({});
    json start = records("start").front();
    auto resizedTo = [&](int w, int h) {
        return waitFor([&] {
            auto r = records("window", "resized");
            return !r.empty() && r.back()["output_width"] == w && r.back()["output_height"] == h;
        });
    };
    // Keys go where the focus is, as a user's would.
    xdotool("windowfocus --sync " + window_);
    xdotool("key F11");
    ASSERT_TRUE(resizedTo(1280, 1024));
    EXPECT_NEAR(records("window", "resized").back()["scale"].get<double>(), 2.0, 1e-6);  // 1024 / 512
    xdotool("key F11");
    EXPECT_TRUE(resizedTo(start["output_width"], start["output_height"]));
}

TEST_F(DesktopWindow, AHiddenWindowDrawsNothingAndPausesTheMusicUntilItIsShownAgain) {
    startApp({});
    ASSERT_TRUE(waitFor([&] { return !records("sound").empty(); })) << "the menu music did not start";
    ASSERT_TRUE(waitFor([&] { return records("frames").size() >= 2; }));
    ASSERT_TRUE(channelEvents("pause").empty());

    xdotool("windowunmap " + window_);
    ASSERT_TRUE(waitFor([&] { return !records("window", "hidden").empty(); }));
    long framesAtHide = records("window", "hidden").back()["frames"];
    double hiddenAt = records("window", "hidden").back()["t"];
    EXPECT_EQ(channelEvents("pause").size(), 1u);
    // Two reports of a hidden window: the count of drawn frames stands still.
    ASSERT_TRUE(waitFor([&] {
        int hidden = 0;
        for (auto& r : records("frames")) hidden += r["visible"] == false;
        return hidden >= 2;
    }));
    for (auto& r : records("frames")) {
        if (r["visible"] == false) {
            EXPECT_EQ(r["drawn"].get<long>(), framesAtHide);
        }
    }

    xdotool("windowmap " + window_);
    ASSERT_TRUE(waitFor([&] { return !records("window", "shown").empty(); }));
    EXPECT_EQ(records("window", "shown").back()["frames"].get<long>(), framesAtHide);
    // The app's clock stood still meanwhile, as an app's in the background of a phone.
    EXPECT_EQ(records("window", "shown").back()["t"].get<double>(), hiddenAt);
    EXPECT_EQ(channelEvents("resume", hiddenAt).size(), 1u);
    ASSERT_TRUE(waitFor([&] {
        auto f = records("frames");
        return f.back()["visible"] == true && f.back()["drawn"].get<long>() > framesAtHide;
    })) << "drawing did not resume";
}

TEST_F(DesktopWindow, AWindowCoveredByAnotherOneRestsUntilItIsUncovered) {
    startApp({});
    ASSERT_TRUE(waitFor([&] { return records("frames").size() >= 2; }));
    // A second Wordlark opens over the first, at the same place and size, and closes a little later.
    auto other = launch("other", "wait 2500\nquit\n");
    ASSERT_TRUE(waitFor([&] { return !records("window", "hidden").empty(); })) << "covering went unnoticed";
    EXPECT_EQ(channelEvents("pause", records("window", "hidden").back()["t"]).size(), 1u);
    ASSERT_TRUE(waitFor([&] { return !records("window", "shown").empty(); })) << "uncovering went unnoticed";
    EXPECT_EQ(records("window", "shown").back()["frames"], records("window", "hidden").back()["frames"]);
}

// `make run` twice: the second shares the first one's ranking service on purpose and says so, the service
// lives until the last of them closes, and its log keeps every start.
TEST_F(DesktopWindow, ASecondRunSharesTheRankingServiceUntilTheLastWindowCloses) {
    fs::path data = dir_ / "xdg";
    fs::path build = fs::relative(WORDLARK_BINARY_DIR, WORDLARK_SOURCE_DIR);
    ASSERT_TRUE(fs::exists(fs::path(WORDLARK_BINARY_DIR) / "wordlark-rankd"));
    auto makeRun = [&](const std::string& name, int ms) {
        fs::create_directories(dir_ / name);
        std::ofstream(dir_ / name / "script") << "wait " << ms << "\nquit\n";
        return std::make_unique<Child>(
            std::vector<std::string>{"bash", std::string(WORDLARK_SOURCE_DIR) + "/tools/run.sh",
                                     build.string(), "--documents", (dir_ / name).string(), "--script",
                                     (dir_ / name / "script").string()},
            std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                     "XDG_DATA_HOME=" + data.string()},
            (dir_ / name / "out.txt").string());
    };
    auto said = [&](const std::string& name, const std::string& what) {
        return slurp(dir_ / name / "out.txt").find(what) != std::string::npos;
    };
    fs::path service = data / "wordlark-rankd";
    auto serviceAlive = [&] {
        std::string pid = slurp(service / "run.pid");
        return !pid.empty() && kill(std::stoi(pid), 0) == 0;
    };

    auto first = makeRun("first", 12000);
    ASSERT_TRUE(waitFor([&] { return said("first", "ranking service started at http://127.0.0.1:"); }));
    std::string url = slurp(service / "run.url");
    url = url.substr(0, url.find('\n'));
    auto second = makeRun("second", 1000);
    ASSERT_TRUE(waitFor([&] {
        // The second run says whose service it shares (the first `make run` here).
        return said("second", "sharing the ranking service at " + url + " that ");
    }));
    EXPECT_FALSE(said("second", "ranking service started"));
    // The second closes first: the service stays for the first.
    ASSERT_TRUE(waitFor([&] { return !second->running(); }));
    EXPECT_TRUE(serviceAlive());
    ASSERT_TRUE(waitFor([&] { return !first->running(); }));
    EXPECT_TRUE(waitFor([&] { return !fs::exists(service / "run.pid"); }))
        << "the last one out did not stop the service";

    // A later run starts a new one; the log keeps both starts.
    auto third = makeRun("third", 500);
    ASSERT_TRUE(waitFor([&] { return !third->running(); }));
    std::string log = slurp(service / "rankd.log");
    size_t starts = 0;
    for (size_t at = log.find("started by make run"); at != std::string::npos;
         at = log.find("started by make run", at + 1))
        ++starts;
    EXPECT_EQ(starts, 2u) << log;
}

}  // namespace
