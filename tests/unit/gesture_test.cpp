/*
 * Checks how a finger stroke becomes a named sign: touch points are thinned, the headings between
 * the kept points become direction codes 0 to 7, and the code string is matched to the nearest row
 * of a table by edit distance. Helpers build strokes as point lists, which go in either through
 * the touch phases, as in the app, or straight into the thinning step to look at the codes alone.
 * The y axis points down, so code 2 is down and 6 is up. The fixture keeps one listener for a
 * whole test, so strokes drawn one after another also show that nothing is left over from the
 * last.
 */
#include "gesture/lib_gesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using Point = lib_gesture::Point;

// Points along straight edges through `vertices`, each edge cut into pieces no longer than `step` and
// ending exactly on its vertex. With the default step every piece is at least 10 long, so thinning
// keeps every point.
std::vector<Point> polyline(std::initializer_list<Point> vertices, double step = 20) {
    std::vector<Point> points;
    for (const Point& v : vertices) {
        if (points.empty()) {
            points.push_back(v);
            continue;
        }
        // A copy, not a reference: push_back below may move the vector's storage while from is
        // still in use.
        const Point from = points.back();
        const double length = std::hypot(v.x - from.x, v.y - from.y);
        // Rounded up so that no piece exceeds step: an edge of 150 with step 20 gives 8 pieces of
        // 18.75. A vertex equal to the one before gives no pieces and adds no point.
        const int pieces = static_cast<int>(std::ceil(length / step));
        for (int i = 1; i <= pieces; ++i) {
            const double t = static_cast<double>(i) / pieces;
            points.push_back({from.x + (v.x - from.x) * t, from.y + (v.y - from.y) * t});
        }
    }
    return points;
}

// Points on a circle of radius 60 around (100, 100), starting at its top and sweeping `sweepDegrees`
// (negative sweeps run anticlockwise on screen, so the pen first heads left), one point every 10 degrees.
std::vector<Point> arc(double sweepDegrees) {
    constexpr double kCentre = 100, kRadius = 60, kStepDegrees = 10;
    std::vector<Point> points;
    // A full turn gives 36 steps and 37 points, the last back at the top. Neighbours lie 2 x 60 x
    // sin 5°, about 10.5, apart, just over the 10 that polyline relies on to survive thinning.
    const int steps = static_cast<int>(std::lround(std::abs(sweepDegrees) / kStepDegrees));
    for (int i = 0; i <= steps; ++i) {
        const double a = sweepDegrees * i / steps * std::numbers::pi / 180;
        // Minus the cosine because y grows downwards: angle 0 gives (100, 40), the top of the
        // circle, and a small positive angle moves right.
        points.push_back({kCentre + kRadius * std::sin(a), kCentre - kRadius * std::cos(a)});
    }
    return points;
}

// Feeds a whole stroke to the listener: touch-down on the first point, a move to each later point, and
// a release (or cancel) at the last one.
void draw(lib_gesture& gesture, const std::vector<Point>& points,
          engine::TouchPhase end = engine::TouchPhase::Ended) {
    // The stroke needs at least one point, since front() and back() are read without a check.
    gesture.Start(engine::TouchPhase::Began, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        gesture.Start(engine::TouchPhase::Moved, points[i].x, points[i].y);
    gesture.Start(end, points.back().x, points.back().y);
}

// Runs the thinning step on a new listener without any touch events, so the result depends on the
// points alone. Codes are single digits, so they can be joined without separators: "02" is right,
// then down.
std::string directionString(const std::vector<Point>& points) {
    engine::Console console;
    lib_gesture gesture(console);
    gesture.LowPointsToMatch(points, lib_gesture::kDefaultTolerance);
    std::string out;
    for (int code : gesture.anglesMap) out += std::to_string(code);
    return out;
}

class GestureTest : public ::testing::Test {
protected:
    // Uses the fixture's own listener, so a test can look at its fields after the stroke and can
    // draw several strokes in a row.
    std::string signOf(const std::vector<Point>& points, engine::TouchPhase end = engine::TouchPhase::Ended) {
        draw(gesture, points, end);
        return gesture.GestureResult();
    }

    // Must stay above gesture: members are built in the order they are declared, and gesture is
    // built from the console.
    engine::Console console;
    lib_gesture gesture{console};
};

TEST_F(GestureTest, ResultIsZeroBeforeAnyStrokeHasEnded) {
    EXPECT_EQ(gesture.GestureResult(), "0");
    gesture.Start(engine::TouchPhase::Began, 10, 10);
    gesture.Start(engine::TouchPhase::Moved, 100, 10);
    EXPECT_EQ(gesture.GestureResult(), "0");
    // It is the move that turns recording on; after the touch-down alone it is still off, as the
    // tap test shows.
    EXPECT_TRUE(gesture.recording);
}

// Without a move there are no direction codes, and the empty string matches SwipeR, the same
// answer SignOf("") gives.
TEST_F(GestureTest, TapGivesSwipeRight) {
    gesture.Start(engine::TouchPhase::Began, 50, 50);
    EXPECT_FALSE(gesture.recording);
    gesture.Start(engine::TouchPhase::Ended, 50, 50);
    EXPECT_EQ(gesture.GestureResult(), "SwipeR");
}

// A straight drag up has no swipe of its own: it reads as the letter I.
TEST_F(GestureTest, StraightDragsGiveSwipesAndI) {
    const struct {
        Point to;
        const char* sign;
    } cases[] = {
        {{300, 100}, "SwipeR"},
        {{-100, 100}, "SwipeL"},
        {{100, 300}, "SwipeD"},
        {{100, -100}, "I"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(signOf(polyline({{100, 100}, c.to})), c.sign) << c.sign;
        // The points and codes are emptied when the stroke ends, yet the sign was still readable
        // just above, so the result must be held apart from them.
        EXPECT_TRUE(gesture.linePoints.empty());
        EXPECT_TRUE(gesture.anglesMap.empty());
        EXPECT_FALSE(gesture.recording);
    }
}

// Two points carry no direction, however far apart they are, so the code string is empty and the
// result falls to SwipeR. Real drags need some points in between to be told apart.
TEST_F(GestureTest, DownAndOneFarMoveKeepsTwoPointsAndGivesSwipeRightInAnyDirection) {
    for (const Point to : {Point{400, 0}, Point{-400, 0}, Point{0, 400}, Point{0, -400}, Point{-300, -300}}) {
        EXPECT_EQ(signOf({{0, 0}, to}), "SwipeR") << to.x << "," << to.y;
    }
}

TEST_F(GestureTest, RestingJitterInsideTheToleranceAddsNoCodes) {
    std::vector<Point> points = polyline({{0, 0}, {100, 0}});
    // The farthest of these, (105, 4), is about 6.4 from the corner at (100, 0), too near for
    // thinning to keep it.
    for (const Point jitter : {Point{103, 2}, Point{98, -3}, Point{105, 4}, Point{101, -6}, Point{96, 1}})
        points.push_back(jitter);
    const std::vector<Point> down = polyline({{100, 0}, {100, 100}});
    // Skips the first point of down, the corner (100, 0), which the first run has already added.
    points.insert(points.end(), down.begin() + 1, down.end());

    EXPECT_EQ(directionString(points), "02");
    EXPECT_EQ(signOf(points), "T");
}

// The edges of 200 and 150 give 10 and 8 pieces, 19 points in all, yet one code is left for each
// edge.
TEST_F(GestureTest, RepeatedHeadingsCollapseIntoOneCode) {
    const std::vector<Point> points = polyline({{0, 0}, {200, 0}, {200, 150}});
    ASSERT_GT(points.size(), 10u);
    EXPECT_EQ(directionString(points), "02");
    EXPECT_EQ(signOf(points), "T");
}

// A touch the system cancels still yields a sign and clears the stroke, just as lifting the finger
// does.
TEST_F(GestureTest, CancelClassifiesLikeRelease) {
    EXPECT_EQ(signOf(polyline({{0, 0}, {100, 0}, {100, 100}}), engine::TouchPhase::Cancelled), "T");
    EXPECT_TRUE(gesture.linePoints.empty());
    EXPECT_FALSE(gesture.recording);
}

TEST_F(GestureTest, EndingPositionIsNotRecorded) {
    // The release happens far below the last move; only the recorded right drag counts.
    const std::vector<Point> points = polyline({{0, 0}, {200, 0}});
    gesture.Start(engine::TouchPhase::Began, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        gesture.Start(engine::TouchPhase::Moved, points[i].x, points[i].y);
    // Were (200, 400) recorded, the stroke would turn down and read "02", a T.
    gesture.Start(engine::TouchPhase::Ended, 200, 400);
    EXPECT_EQ(gesture.GestureResult(), "SwipeR");
}

// Both last points are too near (60, 0) to be kept: (62, 5) is 5.4 away and (57, 8) is 8.5. The
// closing heading then comes from the second to last, about 68 degrees below right, which is code
// 2.
TEST(GestureThinning, ClosesOnTheSecondToLastPointWhenTheLastTwoWereDropped) {
    // (62, 5) heads down from (60, 0); the last point (57, 8) would head down-left.
    EXPECT_EQ(directionString({{0, 0}, {30, 0}, {60, 0}, {62, 5}, {57, 8}}), "02");
    // When the last point is kept by distance, it is the one used.
    EXPECT_EQ(directionString({{0, 0}, {30, 0}, {60, 0}, {60, 30}}), "02");
}

TEST(GestureThinning, UsesTheGivenToleranceAndStoresIt) {
    engine::Console console;
    lib_gesture gesture(console);
    const std::vector<Point> points{{0, 0}, {30, 0}, {60, 0}, {60, 30}, {60, 60}};
    // Neighbours are 30 apart, so at 10 all five points stay: two pieces right and two down.
    gesture.LowPointsToMatch(points, 10);
    EXPECT_EQ(gesture.anglesMap, (std::vector<int>{0, 2}));

    // At 70 only the first and the last point are kept: two points carry no direction.
    gesture.anglesMap.clear();
    // From (0, 0), the point (60, 30) is 67.1 away and is dropped, while (60, 60) is 84.9 away and
    // is kept. The codes were emptied first, so those of the run at 10 cannot hide the result.
    gesture.LowPointsToMatch(points, 70);
    EXPECT_EQ(gesture.tolerance, 70);
    // linePoints holds the points as given, not the thinned ones, and the second run replaced the
    // first run's five instead of adding to them.
    EXPECT_EQ(gesture.linePoints.size(), points.size());
    EXPECT_TRUE(gesture.anglesMap.empty());
}

TEST(GestureThinning, EmptyAndSinglePointsGiveNoCodes) {
    EXPECT_EQ(directionString({}), "");
    EXPECT_EQ(directionString({{5, 5}}), "");
}

// Codes go clockwise on screen in steps of 45 degrees from 0, right. The sectors do not touch
// everywhere: a heading in a gap between two gives no code at all. The edges are not symmetric
// either, as -22.5 is still right while 22.5 is nothing.
TEST(GestureSegmentCode, SectorsAndSeams) {
    // The heading angle: 0 right, -90 down, -180 left, 90 (or -270) up.
    const struct {
        double angle;
        std::optional<int> code;
    } cases[] = {
        {0, 0},
        {21.5, 0},
        {-22.5, 0},
        {22.5, std::nullopt},
        {-23.5, std::nullopt},
        {-45, 1},
        {-59.5, std::nullopt},
        {-90, 2},
        {-105.5, std::nullopt},
        {-135, 3},
        {-150.5, std::nullopt},
        {-180, 4},
        {-196.5, std::nullopt},
        {-225, 5},
        {-240, 5},
        {45, 7},
        {59.5, 7},
        {61, 6},
        {90, 6},
        // Up and slightly to the left reads as up.
        {-242, 6},
        {-255, 6},
        {-269, 6},
    };
    for (const auto& c : cases) {
        // Turns the heading into a point 100 away. Heading 0 gives a = 90 degrees and (100, 0),
        // right; -90 gives a = 0 and (0, 100), down; 90 gives a = 180 and (0, -100), up.
        const double a = (c.angle + 90) * std::numbers::pi / 180;
        const Point to{100 * std::sin(a), 100 * std::cos(a)};
        EXPECT_EQ(lib_gesture::SegmentCode({0, 0}, to), c.code) << "angle " << c.angle;
    }
}

// For a point straight up, atan2(dx, dy) gives 180 degrees when dx is 0 but -180 when it is -0.0.
// That is heading 90 in one case and -270 in the other, and both have to read as up.
TEST(GestureSegmentCode, StraightUpWithNegativeZeroDx) {
    EXPECT_EQ(lib_gesture::SegmentCode({0, 0}, {-0.0, -50}), 6);
}

// Ten to the left over a hundred up is about 6 degrees off vertical, a heading near -264, which
// belongs to up and not to up-left.
TEST_F(GestureTest, UpAndSlightlyLeftGivesI) {
    const std::vector<Point> points = polyline({{100, 200}, {90, 100}, {80, 0}});
    EXPECT_EQ(directionString(points), "6");
    EXPECT_EQ(signOf(points), "I");
}

TEST_F(GestureTest, DrawnShapes) {
    const struct {
        const char* name;
        std::vector<Point> points;
        const char* directions;
        const char* sign;
    } cases[] = {
        {"T", polyline({{0, 0}, {100, 0}, {100, 120}}), "02", "T"},
        {"T with a cut corner", polyline({{0, 0}, {90, 0}, {110, 20}, {110, 120}}), "012", "T"},
        {"L", polyline({{100, 100}, {0, 100}, {0, 0}}), "46", "L"},
        {"V", polyline({{100, 0}, {50, 50}, {0, 0}}), "35", "V"},
        {"Z", polyline({{0, 0}, {100, 0}, {0, 100}, {100, 100}}), "030", "Z"},
        {"N", polyline({{0, 100}, {0, 0}, {80, 100}, {80, 0}}), "616", "N"},
        {"A", polyline({{100, 100}, {50, 50}, {0, 100}}), "53", "A"},
        {"F", polyline({{100, 0}, {0, 0}, {0, 120}}), "42", "F"},
        {"O anticlockwise", arc(-360), "432107654", "O"},
        {"O clockwise", arc(360), "012345670", "O"},
        {"C", arc(-180), "43210", "C"},
        {"square", polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), "0246", "Square"},
        {"square down first", polyline({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}), "2064", "Square"},
        {"triangle", polyline({{50, 0}, {0, 50}, {100, 50}, {50, 0}}), "305", "Triangle"},
        {"triangle right first", polyline({{0, 0}, {50, 50}, {0, 50}, {0, 0}}), "146", "Triangle"},
    };
    // The codes are checked before the sign, so a failure shows whether thinning or matching went
    // wrong. A circle's string starts and ends with the same code because the pen returns to its
    // first heading: clockwise it is 0 to 7 and then 0 again.
    for (const auto& c : cases) {
        EXPECT_EQ(directionString(c.points), c.directions) << c.name;
        EXPECT_EQ(signOf(c.points), c.sign) << c.name;
    }
}

// Reading the result in the middle of a stroke gives the sign of the stroke before; a new
// touch-down does not reset it.
TEST_F(GestureTest, ResultStaysUntilTheNextStrokeEnds) {
    signOf(polyline({{0, 0}, {0, 100}}));
    ASSERT_EQ(gesture.GestureResult(), "SwipeD");
    gesture.Start(engine::TouchPhase::Began, 0, 0);
    gesture.Start(engine::TouchPhase::Moved, 100, 0);
    EXPECT_EQ(gesture.GestureResult(), "SwipeD");
}

// Insertions, deletions and replacements cost one each, and a swap of neighbours costs two, as
// "02" and "20" show. "0246" becomes "2460" by dropping the leading 0 and adding one at the end.
// The distance must be the same both ways round.
TEST(GestureMatching, EditDistance) {
    const struct {
        const char* a;
        const char* b;
        std::size_t distance;
    } cases[] = {
        {"", "", 0},     {"", "0246", 4},     {"02", "02", 0},          {"012", "02", 1},
        {"02", "20", 2}, {"0246", "2460", 2}, {"kitten", "sitting", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lib_gesture::EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(lib_gesture::EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

TEST(GestureMatching, EarliestRowWinsTies) {
    // "" is one edit from every one-digit row: the first of them is SwipeR.
    EXPECT_EQ(lib_gesture::SignOf(""), "SwipeR");
    // "5" is one edit from "53" (the first row), "35" and every one-digit row.
    EXPECT_EQ(lib_gesture::SignOf("5"), "A");
    // "7" is one edit from the one-digit rows only.
    EXPECT_EQ(lib_gesture::SignOf("7"), "SwipeR");
    // An exact row is always the nearest.
    EXPECT_EQ(lib_gesture::SignOf("2460"), "Square");
    EXPECT_EQ(lib_gesture::SignOf("7624"), "Triangle");
}

TEST(GestureTable, RowsPairDirectionsWithSigns) {
    std::size_t triangles = 0, squares = 0, as = 0;
    for (std::size_t row = 0; row < lib_gesture::kGestureRows; ++row) {
        const std::string_view dirs = lib_gesture::gestures[row];
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            EXPECT_TRUE(dirs[i] >= '0' && dirs[i] <= '7') << "row " << row + 1;
            // Thinning folds repeated headings into one code, so a row with a doubled digit could
            // never be matched exactly.
            if (i > 0) {
                EXPECT_NE(dirs[i], dirs[i - 1]) << "row " << row + 1;
            }
        }
        // Every row is its own nearest match unless an earlier row has the same string.
        EXPECT_EQ(lib_gesture::SignOf(dirs), lib_gesture::gesturesSign[row]) << "row " << row + 1;
        const std::string_view sign = lib_gesture::gesturesSign[row];
        triangles += sign == "Triangle";
        squares += sign == "Square";
        as += sign == "A";
    }
    // These totals pin the table: adding or removing a row for one of these signs means changing
    // its number here too.
    EXPECT_EQ(triangles, 7u);
    EXPECT_EQ(squares, 5u);
    EXPECT_EQ(as, 5u);
}

TEST_F(GestureTest, ExitStopsListeningAndReportsWhenDebugging) {
    gesture.EnableDebug(true);
    gesture.Start(engine::TouchPhase::Began, 0, 0);
    gesture.Start(engine::TouchPhase::Moved, 0, 100);
    gesture.Exit();
    EXPECT_TRUE(gesture.linePoints.empty());
    EXPECT_TRUE(gesture.anglesMap.empty());
    EXPECT_EQ(console.lines(), std::vector<std::string>{"--> GESTURE.CleanUp(): FINISHED."});

    // After Exit a whole new stroke is ignored, and the result is still "0" because no stroke had
    // ended before it either.
    draw(gesture, polyline({{0, 0}, {0, 100}}));
    EXPECT_TRUE(gesture.linePoints.empty());
    EXPECT_EQ(gesture.GestureResult(), "0");
}

TEST_F(GestureTest, ExitIsQuietWithoutDebug) {
    // Switched on and off again, so this checks that the flag can be cleared and not just that it
    // starts out off.
    gesture.EnableDebug(true);
    gesture.EnableDebug(false);
    gesture.Exit();
    EXPECT_TRUE(console.lines().empty());
}

}  // namespace
}  // namespace wordlark
