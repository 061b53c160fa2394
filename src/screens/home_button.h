#pragma once
// The home button that most screens carry, and the slide by which a screen goes back: one picture, one
// pressed look, one size, one 100 ms slide to the left.
#include <functional>
#include <memory>

#include "engine/scene/scene_manager.h"
#include "engine/widgets/image_button.h"

namespace wordlark {

class App;

inline constexpr float kHomeButtonSize = 60;
inline constexpr double kSlideMs = 100;

// A slide to the left over kSlideMs: the way every screen moves on to the next or goes back.
inline engine::GotoOptions slideLeft() { return {engine::Transition::SlideLeft, kSlideMs, {}}; }

// The home button at (x, y) in `parent`, calling `onRelease` when released on it, and when the platform's
// Back is pressed while the button is shown on the current screen.
std::shared_ptr<engine::ImageButton> newHomeButton(App& app, engine::Group& parent, float x, float y,
                                                   std::function<void()> onRelease,
                                                   float size = kHomeButtonSize);

}  // namespace wordlark
