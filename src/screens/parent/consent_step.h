#pragma once
// The consent step: a grown-up reads, in the interface language, what playing on the ranking board sends
// (name, age, gender, country, scores), to which service, what other players see, that the photo stays on
// the device unless ticked, and how to take it all back; then answers: play on the board, or keep
// everything on this device. The answer goes to the player session. It is reached through the grown-ups'
// check only.
#include <functional>
#include <string>
#include <vector>

#include "net/consent.h"

namespace engine {
class Group;
class Renderer;
struct TextStyle;
}  // namespace engine

namespace wordlark {

class App;

inline constexpr const char* kConsentStepName = "consent step";
inline constexpr const char* kConsentBoardButtonName = "consent board";
inline constexpr const char* kConsentDeviceButtonName = "consent device";
inline constexpr const char* kConsentPhotoBoxName = "consent photo";
inline constexpr const char* kConsentCloseName = "consent close";

// Shows the step on top of `layer`. `onAnswered` runs with the answer once the grown-up chose (the session
// has it by then; a withdrawal may still be on its way to the service); `onClosed` when closed without an
// answer. The step removes itself either way.
void openConsentStep(App& app, engine::Group& layer, std::function<void(ConsentAnswer)> onAnswered,
                     std::function<void()> onClosed = {});

// `text` cut into lines no wider than `width` in `style`: at spaces where the text has them, else (Chinese)
// between any two characters; a word longer than a line is cut between characters.
std::vector<std::string> wrapLines(engine::Renderer& renderer, const engine::TextStyle& style,
                                   const std::string& text, float width);

}  // namespace wordlark
