#pragma once
// The few pieces the grown-ups' screens are built from: a text button, a row of choices of which one is
// on, a child's face (photo, animal or an empty circle with the child's number) and the texts of the
// grown-ups' table in the interface language.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/shape.h"
#include "engine/display/text.h"

namespace wordlark {

class App;

namespace parent {

// The grown-ups' text of `key` in the interface language.
std::string text(const App& app, const char* key);

inline constexpr engine::Color kInk{0.18f, 0.16f, 0.3f, 1};
inline constexpr engine::Color kPaper{0.98f, 0.97f, 0.93f, 1};
inline constexpr engine::Color kAccent{0.29f, 0.56f, 0.89f, 1};
inline constexpr engine::Color kPale{0.88f, 0.9f, 0.95f, 1};
inline constexpr engine::Color kWarn{0.85f, 0.25f, 0.2f, 1};

// A rounded button with a one-line text, centred at (x, y), acting when a touch that began on it ends on
// it. Named `name` for tests.
std::shared_ptr<engine::Group> newTextButton(App& app, engine::Group& parent, const std::string& label,
                                             float x, float y, float w, float h, std::function<void()> onTap,
                                             const std::string& name, engine::Color fill = kPale,
                                             engine::Color ink = kInk, float textSize = 13);

// A row of choices from `left` to `right` at `y`; the one at `on` is filled. Each choice is a text button
// named `name` + ":" + its index.
void newChoices(App& app, engine::Group& parent, const std::vector<std::string>& labels, std::size_t on,
                float left, float right, float y, const std::string& name,
                std::function<void(std::size_t)> chosen);

// A child as the pickers show them.
struct ChildFace {
    std::string picture;  // the photo's full name, an animal picture, or empty (no face yet)
    std::string name;     // the player's name, or "Child" and the child's number
    bool photo = false;
};
ChildFace childFace(App& app, std::size_t child);

// The face in a frame, centred at (x, y); `onTap` (when given) runs when it is tapped.
std::shared_ptr<engine::Group> newFace(App& app, engine::Group& parent, const ChildFace& face,
                                       std::size_t child, float size, float x, float y,
                                       std::function<void()> onTap = {});

// The grown-ups' button: a small padlock drawn from rectangles, centred at (x, y), about `size` across.
std::shared_ptr<engine::Group> newGrownUpButton(App& app, engine::Group& parent, float x, float y, float size,
                                                std::function<void()> onTap);

// The animals a child without a photo may take as their face.
const std::vector<std::string>& avatarAnimals();

}  // namespace parent
}  // namespace wordlark
