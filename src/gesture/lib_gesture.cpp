#include "gesture/lib_gesture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace wordlark {

namespace {

constexpr std::string_view kExitLine = "--> GESTURE.CleanUp(): FINISHED.";

static_assert(std::none_of(lib_gesture::gestures.begin(), lib_gesture::gestures.end(),
                           [](std::string_view s) { return s.empty(); }),
              "every gesture row needs a direction string");
static_assert(std::none_of(lib_gesture::gesturesSign.begin(), lib_gesture::gesturesSign.end(),
                           [](std::string_view s) { return s.empty(); }),
              "every gesture row needs a sign");

// One sector of the heading angle. The angle is measured so that 0 is right, -90 down, -180 left and
// 90 up (it runs over (-270, 90]). Sectors are tried in order; the first that holds the angle gives the
// code. Angles outside all sectors are the one-degree seams and give no code.
struct Sector {
    double low;
    bool lowIncluded;
    double high;
    bool highIncluded;
    int code;

    constexpr bool holds(double angle) const {
        const bool aboveLow = lowIncluded ? angle >= low : angle > low;
        const bool belowHigh = highIncluded ? angle <= high : angle < high;
        return aboveLow && belowHigh;
    }
};

constexpr double kAngleFloor = -270;  // excluded
constexpr double kAngleCeiling = 90;  // included

constexpr std::array<Sector, 9> kSectors{{
    {-23, false, 22, false, 0},
    {-59, false, -24, false, 1},
    {-105, false, -60, false, 2},
    {-150, false, -106, false, 3},
    {-196, false, -151, false, 4},
    {-241, false, -197, false, 5},
    {60, false, kAngleCeiling, true, 6},
    {23, false, 60, true, 7},
    // Up and slightly to the left also reads as up, so a stroke drawn a little off vertical towards
    // the left is not lost.
    {kAngleFloor, false, -241, true, 6},
}};

// The heading angle of a segment, in (-270, 90].
double headingAngle(lib_gesture::Point from, lib_gesture::Point to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    double degrees = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
    // atan2 may answer -180 for a negative zero dx; the heading is the same as +180.
    if (degrees <= -180.0) degrees += 360.0;
    return degrees - 90.0;
}

double distance(lib_gesture::Point a, lib_gesture::Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

std::string directionString(const std::vector<int>& codes) {
    std::string out;
    out.reserve(codes.size());
    for (int code : codes) out.push_back(static_cast<char>('0' + code));
    return out;
}

}  // namespace

lib_gesture::lib_gesture(engine::Console& console) : console_(console) {}

void lib_gesture::Start(engine::TouchPhase phase, double x, double y) {
    if (!listening) return;
    switch (phase) {
        case engine::TouchPhase::Began:
            linePoints.push_back({x, y});
            break;
        case engine::TouchPhase::Moved:
            linePoints.push_back({x, y});
            recording = true;
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            recording = false;
            classifyStroke();
            linePoints.clear();
            anglesMap.clear();
            break;
    }
}

void lib_gesture::LowPointsToMatch(std::vector<Point> points, double newTolerance) {
    linePoints = std::move(points);
    tolerance = newTolerance;
    if (linePoints.empty()) return;

    const std::size_t count = linePoints.size();
    std::vector<Point> kept{linePoints.front()};
    std::size_t lastKept = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (distance(linePoints[i], kept.back()) < tolerance) continue;
        kept.push_back(linePoints[i]);
        lastKept = i;
    }
    // The second-to-last recorded point closes the stroke when thinning stopped short of it.
    if (count >= 2 && lastKept < count - 2) kept.push_back(linePoints[count - 2]);

    // One or two kept points carry no direction at all.
    if (kept.size() <= 2) return;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        const std::optional<int> code = SegmentCode(kept[i], kept[i + 1]);
        if (!code) continue;
        if (!anglesMap.empty() && anglesMap.back() == *code) continue;
        anglesMap.push_back(*code);
    }
}

void lib_gesture::Exit() {
    listening = false;
    recording = false;
    linePoints.clear();
    anglesMap.clear();
    if (debug) console_.line(kExitLine);
}

std::optional<int> lib_gesture::SegmentCode(Point from, Point to) {
    const double angle = headingAngle(from, to);
    for (const Sector& sector : kSectors)
        if (sector.holds(angle)) return sector.code;
    return std::nullopt;
}

std::size_t lib_gesture::EditDistance(std::string_view a, std::string_view b) {
    // Two rows of the classic table: row[j] is the distance between the current prefix of a and b[0, j).
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::string_view lib_gesture::SignOf(std::string_view directionString) {
    std::size_t best = 0;
    std::size_t bestDistance = EditDistance(directionString, gestures[0]);
    for (std::size_t row = 1; row < kGestureRows; ++row) {
        const std::size_t d = EditDistance(directionString, gestures[row]);
        if (d < bestDistance) {
            best = row;
            bestDistance = d;
        }
    }
    return gesturesSign[best];
}

void lib_gesture::classifyStroke() {
    LowPointsToMatch(std::move(linePoints), tolerance);
    finalResult = std::string(SignOf(directionString(anglesMap)));
}

}  // namespace wordlark
