#pragma once
// Readers of the screen shown now, shared by the screen, end-to-end and monkey tests: objects found by
// their names, the quiz's pictures and word, the board's rank column, text fields by their place, and a
// folder of this run's own for pictures a test draws and reads back.
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/picture_pixels.h"

namespace wordlark {
class TextField;
}

namespace wordlark::testing {

// The first visible object named `name`, or null.
engine::DisplayObject* named(Harness& h, const std::string& name);
// Taps the centre of the first visible object named `name`; false when there is none.
bool tapNamed(Harness& h, const std::string& name);
// The first visible object named `name` that takes touches and, unless `number` is negative, carries that
// number (a text button's rectangle, a face); null when there is none.
engine::DisplayObject* touchableNamed(Harness& h, const std::string& name, int number = -1);
// Taps the centre of touchableNamed(h, name, number); false when there is none.
bool tapTouchable(Harness& h, const std::string& name, int number = -1);
// The first visible text named `name`, or null.
engine::Text* namedText(Harness& h, const std::string& name);

// Every object of type T on the stage, shown or not, in drawing order.
template <class T>
std::vector<T*> allOf(Harness& h) {
    std::vector<T*> out;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (auto* t = dynamic_cast<T*>(&o)) out.push_back(t);
    });
    return out;
}
// The first text field whose top stands at `y`, or null.
TextField* fieldAt(Harness& h, float y);

// The picture buttons of the quiz question on screen, in slot order.
std::vector<engine::ImageButton*> quizPictures(Harness& h);
// The word under the quiz's pictures, without its "?"; empty when none is shown.
std::string quizWord(Harness& h);

// The numbers of the texts standing at `x` (the ranking board's rank column), top to bottom.
std::vector<int> numbersInColumn(Harness& h, float x);
// from, from + 1, .., to.
std::vector<int> numbersFrom(int from, int to);

size_t countOf(const std::vector<std::string>& v, const std::string& s);
bool anyStartsWith(const std::vector<std::string>& v, const std::string& prefix);

// The screen shown now, written to the PNG file `path` and read back; empty (width 0) when either fails.
PicturePixels pixelsShown(Harness& h, const std::string& path);

// `name`.png in the folder "`folder`-<process id>" under the system's temporary folder (made when
// missing). The pictures stay for a developer to look at; the process id keeps two runs (other suites,
// other checkouts) from drawing over each other's pictures while one of them reads its own back.
std::string runPicturePath(const std::string& folder, const std::string& name);

}  // namespace wordlark::testing
