#pragma once
// A bar chart built from the display tree's rectangles and texts: one bar per value on a pale card, the
// largest value written at the top left, and labels under a few bars. Sized for a phone: 30 bars fit
// in 300 units with a gap between them.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/ports/renderer.h"

namespace wordlark {

struct BarChartOptions {
    float width = 300, height = 80;  // the card, in content units
    std::vector<int> values;         // one bar each, left to right
    // A text under the bar of that index (for example the first, middle and last day).
    std::vector<std::pair<std::size_t, std::string>> labels;
    engine::Color bar{0.29f, 0.56f, 0.89f, 1};
    engine::Color card{1, 1, 1, 0.85f};
    engine::Color ink{0.2f, 0.2f, 0.3f, 1};
    engine::TextStyle style;  // for the numbers and labels
};

// Where the chart's parts sit, for the group and for tests: bar i spans [left, left + width) and rises
// from `baseline` by its value over the largest (the largest bar is `plotHeight` tall).
struct BarChartLayout {
    float left = 0, barWidth = 0, gap = 0, baseline = 0, plotHeight = 0;
    int largest = 0;
};
BarChartLayout barChartLayout(const BarChartOptions& o);

// The chart as a group whose top left corner is its position. Bars are named "bar" with their index as
// `number`; a value of 0 has no bar.
std::shared_ptr<engine::Group> newBarChart(engine::Renderer& renderer, const BarChartOptions& o);

}  // namespace wordlark
