// The program `wordlark`: the app in a window, or headless with a virtual clock, drivable by a script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/platform.h"
#include "app/script.h"
#include "engine/ports/files.h"

using namespace wordlark;

namespace {

// Printed on standard output both for --help, which then ends with status 0, and after an unknown
// option, which ends with status 2.
void usage() {
    std::puts(
        "usage: wordlark [--headless] [--documents DIR] [--resources DIR] [--device MODEL WIDTHxHEIGHT]\n"
        "                [--platform android|ios|desktop] [--api-level N] [--lang PREF] [--ranking-url URL]\n"
        "                [--settings FILE] [--seed N] [--script FILE] [--trace FILE]");
}

// Accepts a whole string of the form 640x1024. For that text the first number must stop exactly at
// index 3, where the x is, and the second at the end of the string, so 640x1024x2 is refused. A
// missing number reads as 0 and fails the range test of 1 to 20000. On failure w and h keep their
// old values.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    long b = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != 0 || a <= 0 || b <= 0 || a > 20000 || b > 20000) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PlatformOptions opt;
    opt.backend = "desktop";
    // Headless runs keep real HTTP too, which is why the frame loop below has to wait for requests
    // in real time.
    opt.fakeHttp = false;
    std::string settingsFile = Settings::defaultSettingsFile();
    std::string documents, resources, rankingUrl, scriptFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Must run before the values are read, as it keeps argv[++i] in range. With argc 3 and the
        // option at i = 2, need(1) finds 2 + 1 >= 3 and exits with status 2. It counts arguments
        // only, so a following option name would be taken as the value.
        auto need = [&](int n) {
            if (i + n >= argc) {
                std::cerr << "option " << a << " needs " << n << " value(s)\n";
                std::exit(2);
            }
        };
        if (a == "--headless")
            opt.backend = "headless";
        else if (a == "--documents") {
            need(1);
            documents = argv[++i];
        } else if (a == "--resources") {
            need(1);
            resources = argv[++i];
        } else if (a == "--device") {
            need(2);
            opt.system.model = argv[++i];
            if (!parseSize(argv[++i], opt.system.pixelWidth, opt.system.pixelHeight)) {
                std::cerr << "--device needs a size like 640x1024\n";
                return 2;
            }
        } else if (a == "--platform") {
            need(1);
            opt.system.platform = argv[++i];
            if (opt.system.platform != "android" && opt.system.platform != "ios" &&
                opt.system.platform != "desktop") {
                std::cerr << "--platform is android, ios or desktop\n";
                return 2;
            }
        } else if (a == "--api-level") {
            need(1);
            opt.system.androidApiLevel = std::atoi(argv[++i]);
        } else if (a == "--lang") {
            need(1);
            opt.system.languagePreference = argv[++i];
        } else if (a == "--ranking-url") {
            need(1);
            rankingUrl = argv[++i];
        } else if (a == "--settings") {
            need(1);
            settingsFile = argv[++i];
        } else if (a == "--seed") {
            need(1);
            opt.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--script") {
            need(1);
            scriptFile = argv[++i];
        } else if (a == "--trace") {
            need(1);
            opt.traceFile = argv[++i];
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "unknown option " << a << "\n";
            usage();
            return 2;
        }
    }
    std::string warnings;
    // Loaded only after the whole command line is read, so --settings may stand anywhere and the
    // directory and URL options override the file whatever their order.
    opt.settings = Settings::load(settingsFile, &warnings);
    if (!warnings.empty()) std::cerr << warnings;
    if (!documents.empty()) opt.settings.documentsDir = documents;
    if (!rankingUrl.empty()) opt.settings.rankingUrl = withTrailingSlash(rankingUrl);
    opt.settings.resourceDir =
        findResourceDir(resources.empty() ? opt.settings.resourceDir : resources, argv[0]);
    // The environment variable counts only while the preference still reads en-US, so --lang
    // zh-Hant wins over it.
    if (const char* lang = std::getenv("WORDLARK_LANG"); lang && opt.system.languagePreference == "en-US")
        opt.system.languagePreference = lang;

    std::vector<ScriptCommand> commands;
    // The script is read and parsed before the platform is built, so a bad one ends the run with
    // status 2 before anything starts. Status 3 is kept for a platform that fails to come up.
    if (!scriptFile.empty()) {
        auto text = engine::readWholeFile(scriptFile);
        if (!text) {
            std::cerr << "cannot read script " << scriptFile << "\n";
            return 2;
        }
        std::string err;
        auto parsed = parseScript(*text, &err);
        if (!parsed) {
            std::cerr << err << "\n";
            return 2;
        }
        commands = std::move(*parsed);
    }
    // A headless run has the adverts and the camera's stand-ins (the options' defaults); the window the real
    // ones.
    const bool headless = opt.backend == "headless";
    Platform platform(opt);
    if (!platform.ok()) {
        std::cerr << platform.error() << "\n";
        return 3;
    }
    platform.start();
    ScriptRunner runner(std::move(commands));
    // Depends on the option, not on the number of commands: an empty script still counts as
    // scripted.
    bool scripted = !scriptFile.empty();
    const double frameMs = 1000.0 / 60.0;
    std::vector<engine::TouchEvent> touches;
    for (;;) {
        ScriptRunner::FrameWork w;
        if (scripted) w = runner.step(platform.now());
        for (const auto& k : w.keys) platform.key(k);
        for (const auto& s : w.shots) {
            if (!platform.screenshot(s)) std::cerr << "cannot write screenshot " << s << "\n";
        }
        // Tested after the keys and screenshots, so those of the quitting step are still carried
        // out, while its touches are dropped.
        if (w.quit) break;
        if (headless) {
            // Virtual time runs far faster than the network: while a request is out, give it real time.
            if (platform.engine().http.inFlight() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            platform.frame(frameMs, w.touches);
            // Tested after the frame, so the script's last touches still reach the app. Without a
            // script a headless run is exactly one frame of about 16.7 ms.
            if (!scripted || runner.finished()) break;
        } else {
            // Appended, not assigned, so events still in the list from an earlier pass are kept.
            // Without a script, only pumpWindow returning false ends a windowed run.
            touches.insert(touches.end(), w.touches.begin(), w.touches.end());
            if (!platform.pumpWindow(touches)) break;
            if (scripted && runner.finished()) break;
        }
    }
    return 0;
}
