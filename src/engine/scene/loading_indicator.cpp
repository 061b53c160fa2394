/*
 * Builds a pill, a track and a bar once, in one group placed at the given centre, and afterwards
 * changes only the group's visibility and the bar's width and position.
 */
#include "engine/scene/loading_indicator.h"

#include <algorithm>

namespace engine {
namespace {

constexpr Color kPill{0, 0, 0, 0.55f};
constexpr Color kTrack{1, 1, 1, 0.25f};
constexpr Color kBar{1, 1, 1, 0.95f};

}  // namespace

LoadingIndicator::LoadingIndicator(Group& layer, float centreX, float centreY)
    : group_(std::make_shared<Group>()) {
    group_->x = centreX;
    group_->y = centreY;
    group_->visible = false;
    auto pill = std::make_shared<RectShape>(kWidth, kHeight, kHeight / 2);
    pill->fill = kPill;
    group_->insertObject(pill);
    // The inset applies on both sides: 120 by 18 leaves a track of 112 by 10.
    const float inner = kWidth - 2 * kBarInset, h = kHeight - 2 * kBarInset;
    auto track = std::make_shared<RectShape>(inner, h, h / 2);
    track->fill = kTrack;
    group_->insertObject(track);
    bar_ = std::make_shared<RectShape>(h, h, h / 2);
    bar_->fill = kBar;
    group_->insertObject(bar_);
    layer.insertObject(group_);
}

void LoadingIndicator::update(double waitedMs, float progress) {
    // A negative wait is below the limit too, so it hides the indicator.
    group_->visible = waitedMs >= kShowAfterMs;
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    // The bar grows from the left end of the track; never thinner than it is tall (a round dot).
    const float inner = kWidth - 2 * kBarInset, h = kHeight - 2 * kBarInset;
    // Positions are centres: progress 0.5 gives width 56 at x -28, and progress 0 gives width 10
    // at x -51, so the left end stays at -56.
    bar_->width = std::max(h, inner * progress_);
    bar_->x = -inner / 2 + bar_->width / 2;
}

}  // namespace engine
