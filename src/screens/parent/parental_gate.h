#pragma once
// The grown-ups' check: one adult-level question over the current screen. Everything a grown-up must do
// (agree to the board, open the parent area, first use of the camera, leave the app by a link) goes
// through it; a child tapping around cannot pass it.
#include <functional>

namespace engine {
class Group;
}

namespace wordlark {

class App;

// Names the check's parts carry (DisplayObject::name), for tests and traces: the check's own group, its
// question text, the pad's keys (`number` 0-9, 10 for C, 11 for OK) and the close button.
inline constexpr const char* kParentalGateName = "parental gate";
inline constexpr const char* kParentalGateQuestionName = "parental gate question";
inline constexpr const char* kParentalGateKeyName = "parental gate key";
inline constexpr const char* kParentalGateCloseName = "parental gate close";
inline constexpr int kParentalGateClearKey = 10, kParentalGateOkKey = 11;

// Shows the check on top of `layer`. `onPassed` runs once the question was answered right; `onClosed` when
// it was closed without an answer. The check removes itself from the layer either way.
void openParentalGate(App& app, engine::Group& layer, std::function<void()> onPassed,
                      std::function<void()> onClosed = {});

}  // namespace wordlark
