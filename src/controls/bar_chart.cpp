/*
 * Turns a list of values into a chart in two steps. barChartLayout does the arithmetic alone, from
 * the options to positions and sizes. newBarChart then builds the display objects from that
 * result, placing bars and labels with the same left, barWidth and gap, so a label stays centred
 * under its bar unless the card's edge pushes it inwards.
 */
#include "controls/bar_chart.h"

#include <algorithm>

#include "engine/display/shape.h"
#include "engine/display/text.h"

namespace wordlark {

namespace {

constexpr float kPadding = 6;
constexpr float kLabelBand = 14;   // under the baseline, for the labels
constexpr float kNumberBand = 14;  // above the plot, for the largest value
constexpr float kGapShare = 0.25f;
constexpr float kCorner = 6;
constexpr float kAxisThickness = 1;

}  // namespace

BarChartLayout barChartLayout(const BarChartOptions& o) {
    BarChartLayout l;
    // At least one slot, so an empty list doesn't divide by zero.
    const std::size_t n = std::max<std::size_t>(o.values.size(), 1);
    const float plotWidth = o.width - 2 * kPadding;
    // Each slot holds one bar and one gap. With 30 values in a width of 300, the plot is 288 wide,
    // a slot 9.6, the gap 2.4 and the bar 7.2.
    const float slot = plotWidth / static_cast<float>(n);
    l.gap = slot * kGapShare;
    l.barWidth = slot - l.gap;
    // Half a gap before the first bar leaves the other half after the last, which centres the row.
    l.left = kPadding + l.gap / 2;
    l.baseline = o.height - kPadding - kLabelBand;
    // For a height of 80 the baseline is at 60 and the tallest bar gets 40.
    l.plotHeight = l.baseline - kPadding - kNumberBand;
    l.largest = 0;
    for (int v : o.values) l.largest = std::max(l.largest, v);
    return l;
}

std::shared_ptr<engine::Group> newBarChart(engine::Renderer& renderer, const BarChartOptions& o) {
    auto chart = std::make_shared<engine::Group>();
    const BarChartLayout l = barChartLayout(o);

    auto card = std::make_shared<engine::RectShape>(o.width, o.height, kCorner);
    card->anchor = {0, 0};
    card->fill = o.card;
    chart->insertObject(card);

    auto axis = std::make_shared<engine::RectShape>(o.width - 2 * kPadding, kAxisThickness);
    axis->anchor = {0, 0};
    axis->x = kPadding;
    axis->y = l.baseline;
    axis->fill = {o.ink.r, o.ink.g, o.ink.b, 0.4f};
    chart->insertObject(axis);

    for (std::size_t i = 0; i < o.values.size(); ++i) {
        const int v = o.values[i];
        if (v <= 0 || l.largest <= 0) continue;
        // A tiny value still gets a bar one unit tall: 1 beside a largest of 100 would otherwise
        // be 0.4 with a plot height of 40.
        const float h = std::max(1.0f, l.plotHeight * static_cast<float>(v) / static_cast<float>(l.largest));
        auto bar = std::make_shared<engine::RectShape>(l.barWidth, h);
        // Anchored at the bottom left, so the height grows upwards from the baseline.
        bar->anchor = {0, 1};
        bar->x = l.left + static_cast<float>(i) * (l.barWidth + l.gap);
        bar->y = l.baseline;
        bar->fill = o.bar;
        bar->name = "bar";
        bar->number = static_cast<int>(i);
        chart->insertObject(bar);
    }

    auto largest = std::make_shared<engine::Text>(renderer, std::to_string(l.largest), o.style, o.ink);
    largest->anchor = {0, 0.5f};
    largest->x = kPadding;
    largest->y = kPadding + kNumberBand / 2;
    largest->name = "largest";
    chart->insertObject(largest);

    for (const auto& [index, text] : o.labels) {
        // A label whose index has no value is skipped.
        if (index >= o.values.size()) continue;
        auto label = std::make_shared<engine::Text>(renderer, text, o.style, o.ink);
        float centre = l.left + static_cast<float>(index) * (l.barWidth + l.gap) + l.barWidth / 2;
        // Kept inside the card at both ends.
        const float half = label->width / 2;
        centre = std::clamp(centre, kPadding + half, o.width - kPadding - half);
        label->x = centre;
        label->y = l.baseline + kLabelBand / 2 + 1;
        label->name = "label";
        chart->insertObject(label);
    }
    return chart;
}

}  // namespace wordlark
