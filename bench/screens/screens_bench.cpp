// Per screen: the p50 and p99 of one frame's update and of its draw (software renderer) at 1x and 2x, and
// the peak memory of the app on that screen (each screen in its own process). Prints one row a screen:
//   screen scale update_p50_ms update_p99_ms draw_p50_ms draw_p99_ms peak_rss_mb
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/category.h"
#include "support/harness.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

struct Row {
    double up50, up99, dr50, dr99;
};

// Nearest-rank percentile, 0 for no samples. The vector is taken by value, so sorting leaves the
// caller's order alone. With 400 samples, p 0.99 gives 0.99 * 399 + 0.5 = 395.51, so index 395 of
// the sorted values; p 0.5 gives index 200.
double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Screens that show one category get the animals' parameters. scene_play gets no jump and is
// measured as the harness leaves it after start-up.
void enter(Harness& h, const std::string& screen) {
    auto& sm = h.eng().scenes;
    if (screen == "scr_vocabulary" || screen == "scr_match_photo")
        sm.gotoScene(screen, {engine::Transition::None, 0, toParams(*descriptorFor("animals"))});
    else if (screen != "scene_play")
        sm.gotoScene(screen, {engine::Transition::None, 0, {}});
    h.advance(screen == "scr_match_photo" ? 5000 : 1500);  // past the countdown / the first letters
}

Row measure(const std::string& screen, int scale, int frames) {
    HarnessOptions o;
    o.pixelWidth = 320 * scale;
    o.pixelHeight = 512 * scale;
    Harness h{o};
    // No ranking service: every request fails at once, as offline.
    h.http().responder = [](const engine::HttpRequest&) {
        return std::optional<engine::HttpAnswer>(engine::HttpAnswer{true, 0, "", "offline"});
    };
    // The offline responder has to be set before this call, since simulated time already runs in
    // here.
    enter(h, screen);
    std::vector<double> up, dr;
    using clock = std::chrono::steady_clock;
    for (int i = 0; i < frames; ++i) {
        auto t0 = clock::now();
        h.frames(1);
        auto t1 = clock::now();
        h.platform().draw();
        auto t2 = clock::now();
        up.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        dr.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {pct(up, 0.5), pct(up, 0.99), pct(dr, 0.5), pct(dr, 0.99)};
}

}  // namespace

int main(int argc, char** argv) {
    // At least 50 frames; text that is not a number reads as 0 and so also becomes 50.
    int frames = argc > 1 ? std::max(50, std::atoi(argv[1])) : 400;
    const char* screens[] = {"scene_play",      "scr_animals_list", "scr_fruit_list",
                             "scr_food_list",   "scr_vocabulary",   "scr_voc_olympic",
                             "scr_match_photo", "scr_playerinfo",   "scr_sticker_book"};
    std::printf("%-18s %5s %9s %9s %9s %9s %8s\n", "screen", "scale", "upd_p50", "upd_p99", "draw_p50",
                "draw_p99", "peak_mb");
    for (const char* s : screens)
        for (int scale : {1, 2}) {
            int fd[2];
            if (pipe(fd) != 0) return 1;
            // The peak memory of a process never goes down, so each screen and scale needs a fresh
            // one. The child leaves through _exit, which does not flush stdio, so a header still
            // buffered is not printed twice.
            pid_t pid = fork();
            if (pid == 0) {
                close(fd[0]);
                Row r = measure(s, scale, frames);
                if (write(fd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
                _exit(0);
            }
            // Without this the parent would hold a write end itself, and read would wait forever
            // for a child that died before writing its row.
            close(fd[1]);
            Row r{};
            bool got = read(fd[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
            close(fd[0]);
            int status = 0;
            rusage ru{};
            // Reaps the child and fetches its own resource usage; on Linux ru_maxrss is in KiB,
            // hence the division by 1024 below.
            wait4(pid, &status, 0, &ru);
            if (!got) {
                std::printf("%-18s %5dx  failed\n", s, scale);
                continue;
            }
            std::printf("%-18s %4dx %9.3f %9.3f %9.3f %9.3f %8.1f\n", s, scale, r.up50, r.up99, r.dr50,
                        r.dr99, ru.ru_maxrss / 1024.0);
        }
    return 0;
}
