/*
 * Lookups that let a test speak of what is on screen by name, position or wording instead of by
 * pointer. The finders walk the stage and consider only visible objects; the tap helpers pass what
 * was found to tapCentre, which taps through the harness. Small list and picture helpers turn the
 * results into values that a test can compare.
 */
#include "support/screen_readers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "controls/text_field.h"

namespace wordlark::testing {

engine::DisplayObject* named(Harness& h, const std::string& name) {
    engine::DisplayObject* found = nullptr;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (!found && o.name == name && o.effectivelyVisible()) found = &o;
    });
    return found;
}

namespace {

// Takes null so that a lookup can be passed straight in; a missing object then becomes false.
bool tapCentre(Harness& h, const engine::DisplayObject* o) {
    if (!o) return false;
    const engine::Vec2 c = h.centre(*o);
    h.tap(c.x, c.y);
    return true;
}

}  // namespace

bool tapNamed(Harness& h, const std::string& name) { return tapCentre(h, named(h, name)); }

// Skips objects without a touch handler, so a label sharing the name is not picked. A negative
// number accepts any number.
engine::DisplayObject* touchableNamed(Harness& h, const std::string& name, int number) {
    engine::DisplayObject* found = nullptr;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (found || o.name != name || !o.onTouch || !o.effectivelyVisible()) return;
        if (number >= 0 && o.number != number) return;
        found = &o;
    });
    return found;
}

bool tapTouchable(Harness& h, const std::string& name, int number) {
    return tapCentre(h, touchableNamed(h, name, number));
}

engine::Text* namedText(Harness& h, const std::string& name) {
    for (auto* t : h.allTexts())
        if (t->name == name) return t;
    return nullptr;
}

// The comparison is exact, so y must be the very float the layout gave the field.
TextField* fieldAt(Harness& h, float y) {
    for (auto* f : allOf<TextField>(h))
        if (f->y == y) return f;
    return nullptr;
}

// Searches the overlay, not the root, and leaves out buttons without a name.
std::vector<engine::ImageButton*> quizPictures(Harness& h) {
    std::vector<engine::ImageButton*> out;
    h.eng().stage.overlay->forEach([&](engine::DisplayObject& o) {
        if (auto* b = dynamic_cast<engine::ImageButton*>(&o);
            b && !b->name.empty() && b->effectivelyVisible())
            out.push_back(b);
    });
    return out;
}

// Takes the first visible text ending in a question mark and drops the mark: "apple?" gives
// "apple". Empty when there is none.
std::string quizWord(Harness& h) {
    for (auto* t : h.allTexts())
        if (!t->text().empty() && t->text().back() == '?') return t->text().substr(0, t->text().size() - 1);
    return {};
}

// Sorting the pairs by y gives the numbers from the smallest y up, whatever the tree order. Text
// that does not start with a number counts as 0.
std::vector<int> numbersInColumn(Harness& h, float x) {
    std::vector<std::pair<float, int>> found;
    for (auto* t : h.allTexts())
        if (t->x == x) found.emplace_back(t->y, std::atoi(t->text().c_str()));
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (auto& [y, number] : found) out.push_back(number);
    return out;
}

// Both ends are included: 3 to 5 gives 3, 4, 5. The list is empty when from is larger than to.
std::vector<int> numbersFrom(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

size_t countOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

bool anyStartsWith(const std::vector<std::string>& v, const std::string& prefix) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

// A failed screenshot gives the empty picture of width 0, so check the width before relying on a
// pixel count.
PicturePixels pixelsShown(Harness& h, const std::string& path) {
    if (!h.shot(path)) return {};
    return PicturePixels::read(path);
}

// The process id in the folder name keeps test programs running side by side from overwriting each
// other's pictures; within one process the same folder and name give the same file.
std::string runPicturePath(const std::string& folder, const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (folder + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

}  // namespace wordlark::testing
