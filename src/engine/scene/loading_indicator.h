#pragma once
// The small progress bar a screen change shows while the next screen's files are still arriving: a dark
// pill at the centre of the content area with a bar that fills as they come. It appears only when the
// wait lasts (a quick load shows nothing) and goes the moment the screen change moves on.
#include <memory>

#include "engine/display/group.h"
#include "engine/display/shape.h"

namespace engine {

class LoadingIndicator {
public:
    static constexpr double kShowAfterMs = 150;
    static constexpr float kWidth = 120, kHeight = 18, kBarInset = 4;

    // `layer` is the stage's layer above the screens; the indicator sits at the content's centre.
    LoadingIndicator(Group& layer, float centreX, float centreY);

    // Once a frame: `waitedMs` since the wait began (negative: no wait), `progress` from 0 to 1.
    void update(double waitedMs, float progress);
    bool shown() const { return group_->visible; }
    float progress() const { return progress_; }

private:
    std::shared_ptr<Group> group_;
    std::shared_ptr<RectShape> bar_;
    float progress_ = 0;
};

}  // namespace engine
