#pragma once
// A driving script: one command a line, so the app can be driven from outside like a device under test.
//   wait MS | tap X Y | press X Y | move X Y | release X Y | drag X1 Y1 X2 Y2 MS | type TEXT | shot FILE.png
//   quit
// X and Y are content units. Blank lines and lines starting with '#' are skipped.
#include <optional>
#include <string>
#include <vector>

#include "engine/input/touch.h"

namespace wordlark {

struct ScriptCommand {
    std::string verb;
    std::vector<double> numbers;
    std::string text;
    int line = 0;
};

// Parses a script; a bad line is reported in `error` with its number and stops the parse.
std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, std::string* error);

// Turns commands into touches and key presses frame by frame.
class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

    struct FrameWork {
        std::vector<engine::TouchEvent> touches;
        std::vector<engine::KeyEvent> keys;
        std::vector<std::string> shots;
        bool quit = false;
    };
    // What to do in the frame at `nowMs`.
    FrameWork step(double nowMs);
    bool finished() const { return next_ >= commands_.size() && !waiting_ && !dragging_ && !tapRelease_; }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    bool waiting_ = false;
    double waitUntil_ = 0;
    bool tapRelease_ = false;
    float tapX_ = 0, tapY_ = 0;
    bool dragging_ = false;
    double dragStart_ = 0, dragMs_ = 0;
    float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

}  // namespace wordlark
