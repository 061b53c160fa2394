/*
 * Turns the text of a driving script into checked commands, then plays them back as input, one
 * call a frame. The parser stops at the first bad line, so the runner can read a command's numbers
 * by index without checking them. Between calls the runner keeps its place in the list and what is
 * still under way: a tap to lift, a drag or a wait. That unfinished work comes before any new
 * command, so the caller passes times that do not go back.
 */
#include "app/script.h"

#include <map>
#include <sstream>

namespace wordlark {

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, std::string* error) {
    // The count of numbers each verb needs; -1 marks a verb that takes the rest of its line as
    // text.
    static const std::map<std::string, int> arity = {{"wait", 1},  {"tap", 2},     {"press", 2},
                                                     {"move", 2},  {"release", 2}, {"drag", 5},
                                                     {"type", -1}, {"shot", -1},   {"quit", 0}};
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream ls(line.substr(start));
        ScriptCommand c;
        // Counts skipped lines too, so an error names the line as an editor shows it.
        c.line = n;
        ls >> c.verb;
        auto it = arity.find(c.verb);
        if (it == arity.end()) {
            if (error) *error = "script line " + std::to_string(n) + ": unknown command '" + c.verb + "'";
            return std::nullopt;
        }
        if (it->second < 0) {
            std::getline(ls, c.text);
            size_t s = c.text.find_first_not_of(" \t");
            // Trims the front alone: spaces inside the text, as in a file name, and at its end are
            // kept.
            c.text = s == std::string::npos ? "" : c.text.substr(s);
            if (c.text.empty()) {
                if (error) *error = "script line " + std::to_string(n) + ": '" + c.verb + "' needs a text";
                return std::nullopt;
            }
        } else {
            for (int i = 0; i < it->second; ++i) {
                double v;
                if (!(ls >> v)) {
                    if (error)
                        *error = "script line " + std::to_string(n) + ": '" + c.verb + "' needs " +
                                 std::to_string(it->second) + " numbers";
                    return std::nullopt;
                }
                c.numbers.push_back(v);
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

ScriptRunner::FrameWork ScriptRunner::step(double now) {
    FrameWork w;
    auto touch = [&](engine::TouchPhase p, float x, float y) { w.touches.push_back({p, x, y}); };
    // A tap takes two frames: Began in the one that read it, Ended here in the next, at the same
    // point.
    if (tapRelease_) {
        tapRelease_ = false;
        touch(engine::TouchPhase::Ended, tapX_, tapY_);
        return w;
    }
    if (dragging_) {
        // The share of the drag done. For `drag 0 0 100 50 200` begun at 1000, a frame at 1050
        // gives 0.25 and moves to (25, 12.5). A time of zero or less counts as done, which also
        // avoids dividing by zero.
        double p = dragMs_ <= 0 ? 1 : (now - dragStart_) / dragMs_;
        if (p >= 1) {
            dragging_ = false;
            // The last move goes to the exact end point, since a frame seldom falls on the end
            // time itself.
            touch(engine::TouchPhase::Moved, x2_, y2_);
            touch(engine::TouchPhase::Ended, x2_, y2_);
        } else {
            touch(engine::TouchPhase::Moved, static_cast<float>(x1_ + (x2_ - x1_) * p),
                  static_cast<float>(y1_ + (y2_ - y1_) * p));
        }
        return w;
    }
    if (waiting_) {
        // The small margin keeps rounding in the clock from costing a frame. Once the wait is
        // over, the next command runs in this same frame.
        if (now + 1e-6 < waitUntil_) return w;
        waiting_ = false;
    }
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        auto f = [&](size_t i) { return static_cast<float>(c.numbers[i]); };
        if (c.verb == "wait") {
            waiting_ = true;
            waitUntil_ = now + c.numbers[0];
            return w;
        } else if (c.verb == "tap") {
            touch(engine::TouchPhase::Began, f(0), f(1));
            tapRelease_ = true;
            tapX_ = f(0);
            tapY_ = f(1);
            return w;
        } else if (c.verb == "press") {
            touch(engine::TouchPhase::Began, f(0), f(1));
            return w;
        } else if (c.verb == "move") {
            touch(engine::TouchPhase::Moved, f(0), f(1));
            return w;
        } else if (c.verb == "release") {
            touch(engine::TouchPhase::Ended, f(0), f(1));
            return w;
        } else if (c.verb == "drag") {
            x1_ = f(0);
            y1_ = f(1);
            x2_ = f(2);
            y2_ = f(3);
            dragMs_ = c.numbers[4];
            dragStart_ = now;
            dragging_ = true;
            touch(engine::TouchPhase::Began, x1_, y1_);
            return w;
        } else if (c.verb == "type") {
            // Letters also arrive as key presses (the on-screen keyboard listens to those); the text
            // itself arrives whole, as an input method would deliver it.
            for (char ch : c.text) {
                char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
                if (lower >= 'a' && lower <= 'z')
                    w.keys.push_back({engine::KeyEvent::Kind::Down, std::string(1, lower), ""});
            }
            w.keys.push_back({engine::KeyEvent::Kind::Text, "", c.text});
            return w;
        } else if (c.verb == "shot") {
            // No return here: a shot takes no frame of its own, so the command after it joins this
            // one.
            w.shots.push_back(c.text);
        } else if (c.verb == "quit") {
            w.quit = true;
            return w;
        }
    }
    return w;
}

}  // namespace wordlark
