#pragma once
// Stroke gesture recogniser. It records the touch points of one single-finger stroke, thins them, turns
// each remaining segment into one of eight direction codes and names the stroke by the row of a fixed
// gesture table whose direction string is nearest by edit distance (earliest row on ties).
//
// Direction codes, on screen with y growing downward:
//   0 right, 1 down-right, 2 down, 3 down-left, 4 left, 5 up-left, 6 up, 7 up-right.
// A direction string is a stroke's codes written as digits, never the same code twice in a row.
//
// The recogniser is meant to live for the whole run and receive every touch that no control consumed;
// the owner wires `Start` to that listener. All its fields are public so any screen can read them.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/input/touch.h"

namespace wordlark {

class lib_gesture {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };

    static constexpr std::size_t kGestureRows = 52;
    static constexpr double kDefaultTolerance = 10;
    // `finalResult` before the first stroke has ended: the number 0, written as text.
    static constexpr std::string_view kNoResult = "0";

    explicit lib_gesture(engine::Console& console);

    // The touch listener: "began" and "moved" append the position ("moved" also sets `recording`);
    // "ended" and "cancelled" classify the recorded stroke (the ending position is not appended) and
    // empty `linePoints` and `anglesMap`. Ignored once `Exit` has been called.
    void Start(engine::TouchPhase phase, double x, double y);

    // The sign of the last classified stroke, or "0" before any stroke has ended.
    const std::string& GestureResult() const { return finalResult; }

    // Sets `linePoints` and `tolerance`, thins the points and appends their direction codes to
    // `anglesMap`.
    void LowPointsToMatch(std::vector<Point> points, double tolerance);

    void EnableDebug(bool flag) { debug = flag; }

    // Stops listening and empties the recorded stroke; writes a console line when `debug` is on.
    void Exit();

    // The direction code of the segment from `from` to `to`, or none when it falls on a seam between
    // sectors.
    static std::optional<int> SegmentCode(Point from, Point to);

    // Least number of single-character insertions, deletions and substitutions turning a into b.
    static std::size_t EditDistance(std::string_view a, std::string_view b);

    // The sign of the table row nearest to `directionString`; the earliest row wins a tie.
    static std::string_view SignOf(std::string_view directionString);

    // Recorder state.
    std::vector<Point> linePoints;
    std::vector<int> anglesMap;
    double tolerance = kDefaultTolerance;
    bool recording = false;
    // The sign of the last classified stroke; holds "0" (`kNoResult`) until the first stroke has ended.
    std::string finalResult{kNoResult};
    bool debug = false;
    // True from construction until `Exit`; `Start` does nothing while it is false.
    bool listening = true;

    // The gesture table: direction strings and their signs, in row order (row order decides ties).
    static constexpr std::array<std::string_view, kGestureRows> gestures{
        "53",        "67612",   "53032",      "6212",     "7612",      "260123401234", "43210",
        "26701234",  "2107654", "4321043210", "42",       "432107650", "267012",       "234",
        "3456701",   "46",      "6172",       "626",      "616",       "432107654",    "012345670",
        "6701234",   "601234",  "4321076540", "67012341", "612302",    "6134012",      "67023412",
        "432101234", "02",      "21076",      "35",       "2716",      "1076543",      "21076234567",
        "030",       "0",       "4",          "2",        "6",         "0246",         "2064",
        "0642",      "2460",    "4206",       "305",      "053",       "146",          "247",
        "14676",     "7614",    "7624",
    };
    static constexpr std::array<std::string_view, kGestureRows> gesturesSign{
        "A",        "A",        "A",        "A",        "A",      "B",        "C",        "D",
        "D",        "E",        "F",        "G",        "H",      "J",        "K",        "L",
        "M",        "N",        "N",        "O",        "O",      "P",        "P",        "Q",
        "R",        "R",        "R",        "R",        "S",      "T",        "U",        "V",
        "W",        "X",        "Y",        "Z",        "SwipeR", "SwipeL",   "SwipeD",   "I",
        "Square",   "Square",   "Square",   "Square",   "Square", "Triangle", "Triangle", "Triangle",
        "Triangle", "Triangle", "Triangle", "Triangle",
    };

private:
    void classifyStroke();

    engine::Console& console_;
};

}  // namespace wordlark
