// The one-line text field and the UTF-8 helpers under it: editing keys, typed and composed text, the
// numeric mode, focus, Return, the edits it reports, scrolling of long texts and clean removal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/text_field.h"
#include "controls/utf8.h"
#include "support/harness.h"

namespace wordlark::testing {
namespace {

// Drives real text fields through the harness with taps, key names, typed text and compositions,
// then checks the stored text, the caret, the callbacks and the input state. A test places a field
// in the overlay, usually taps it to give it focus, plays its input and reads the result; without
// focus, keys do not reach it. Carets are checked as byte offsets, while the positions in reported
// edits count characters. The last two tests need no harness and check the cutting and stepping
// functions directly, malformed bytes included.
constexpr float kFieldX = 100, kFieldY = 100;

HarnessOptions unstarted() {
    HarnessOptions o;
    o.start = false;
    return o;
}

class TextFieldTest : public ::testing::Test {
protected:
    TextFieldTest() : h_(unstarted()) {}

    // Inserts a field at the fixed position. A style of size 14 in the font "system" is raised to
    // 18, so a test that wants exactly that pair cannot get it through here.
    std::shared_ptr<TextField> place(TextField::Options o = {}) {
        if (o.style.size == 14 && o.style.font == "system") o.style.size = 18;
        auto f = TextField::create(h_.eng(), o);
        f->x = kFieldX;
        f->y = kFieldY;
        h_.eng().stage.overlay->insertObject(f);
        return f;
    }
    // Focuses by a tap and puts the caret at the end.
    void focus(TextField& f) {
        // The field's x is its left edge, so half the width aims at its middle. A tap places the
        // caret by position, so End follows to give the same start whatever the text.
        h_.tap(f.x + f.options().width / 2, f.y);
        h_.key("End");
    }
    // "t:" typed text, "c:" composition, anything else a key name.
    void play(const std::vector<std::string>& actions) {
        // An rfind from position 0 that returns 0 means "starts with". The colon matters: "c:ni"
        // is a composition, but a plain "c" is sent as a key.
        for (const auto& a : actions) {
            if (a.rfind("t:", 0) == 0)
                h_.text(a.substr(2));
            else if (a.rfind("c:", 0) == 0)
                h_.platform().key({engine::KeyEvent::Kind::Composition, "", a.substr(2)});
            else
                h_.key(a);
        }
    }

    Harness h_;
};

// Each row gets its own field: the start text is set, the caret put at its end, the actions
// played, then text and caret compared.
TEST_F(TextFieldTest, EditingKeysWorkOnWholeCharacters) {
    struct Case {
        const char* what;
        std::string start;
        std::vector<std::string> actions;
        std::string text;
        // Committing 你 after "ab" gives 2 + 3 = 5.
        std::size_t caret;  // bytes
        bool numeric = false;
        // With 0 the typed text is not cut. Otherwise the limit counts what stays after a
        // selection is replaced: with 3, "xyz1" over a selected "abc" leaves "xyz".
        std::size_t maxChars = 0;
    };
    const Case cases[] = {
        {"typing appends", "ab", {"t:c"}, "abc", 3},
        {"typing at the caret", "abc", {"Left", "Left", "t:X"}, "aXbc", 2},
        {"backspace takes a whole character", "小明", {"Backspace"}, "小", 3},
        {"delete takes the character after the caret", "小明", {"Home", "Delete"}, "明", 0},
        {"right steps over a whole character", "éb", {"Home", "Right", "t:x"}, "éxb", 3},
        {"backspace at the start does nothing", "ab", {"Home", "Backspace"}, "ab", 0},
        {"delete at the end does nothing", "ab", {"Delete"}, "ab", 2},
        {"left stops at the start", "a", {"Left", "Left", "Left"}, "a", 0},
        {"right stops at the end", "a", {"Right", "Right"}, "a", 1},
        {"typing replaces a selection", "abc", {"SelectAll", "t:Z"}, "Z", 1},
        {"backspace removes a selection", "abc", {"SelectAll", "Backspace"}, "", 0},
        {"left collapses a selection to its start", "abc", {"SelectAll", "Left", "t:Q"}, "Qabc", 1},
        {"right collapses a selection to its end", "abc", {"SelectAll", "Right", "t:Q"}, "abcQ", 4},
        {"composition is shown, not stored", "ab", {"c:ni"}, "ab", 2},
        {"committed text replaces the composition", "ab", {"c:ni", "t:你"}, "ab你", 5},
        {"control characters are dropped", "", {"t:a\nb\tc"}, "abc", 3},
        {"letter keys bring no text of their own", "ab", {"c", "a", "z"}, "ab", 2},
        {"unknown keys change nothing", "ab", {"F5", "Escape"}, "ab", 2},
        {"numeric fields take digits only", "", {"t:4x2", "t:-", "t:٣"}, "42", 2, true},
        {"numeric fields ignore compositions", "1", {"c:ni"}, "1", 1, true},
        {"the length limit cuts what is typed", "", {"t:abcdef"}, "abc", 3, false, 3},
        {"a selection makes room under the limit", "abc", {"SelectAll", "t:xyz1"}, "xyz", 3, false, 3},
        {"a full field takes nothing more", "abc", {"t:d"}, "abc", 3, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextField::Options o;
        o.numeric = c.numeric;
        o.maxChars = c.maxChars;
        auto f = place(o);
        f->setText(c.start);
        focus(*f);
        play(c.actions);
        EXPECT_EQ(f->text(), c.text);
        EXPECT_EQ(f->caret(), c.caret);
        // The next row's field stands at the same place, so the old one leaves the overlay first
        // and cannot share its taps.
        f->removeSelf();
    }
}

// Typing, Backspace and Delete each report one edit; moving the caret with Home reports none,
// which is why five calls after setText end in three edits.
TEST_F(TextFieldTest, ReportsEachEditWithItsParts) {
    auto f = place();
    std::vector<TextEdit> edits;
    f->onEdit = [&](TextField&, const TextEdit& e) { edits.push_back(e); };
    f->setText("小明");  // filling a form is not an edit
    focus(*f);
    h_.text("xy");
    h_.key("Backspace");
    h_.key("Home");
    h_.key("Delete");
    // Stops the test here when the count is wrong, since the checks below index the list.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].newCharacters, "xy");
    EXPECT_EQ(edits[0].oldText, "小明");
    // The caret stands at byte 6 after 小明, but the edit reports 2.
    EXPECT_EQ(edits[0].startPosition, 2) << "counted in characters";
    EXPECT_EQ(edits[0].text, "小明xy");
    EXPECT_EQ(edits[1].newCharacters, "");
    // For a removal the start is that of the removed character: y was the fourth, so index 3.
    EXPECT_EQ(edits[1].startPosition, 3);
    EXPECT_EQ(edits[1].text, "小明x");
    EXPECT_EQ(edits[2].startPosition, 0);
    EXPECT_EQ(edits[2].text, "明x");
}

// A field with a label writes its start of editing and its edits to the console; one without a
// label writes neither.
TEST_F(TextFieldTest, WritesDiagnosticsUnderItsLabel) {
    TextField::Options o;
    o.diagnosticsLabel = "name field";
    auto f = place(o);
    f->setText("Al");
    focus(*f);
    h_.text("i");
    EXPECT_TRUE(h_.consoleHas("name field editing began: \"Al\""));
    EXPECT_TRUE(h_.consoleHas(
        "name field edit: new characters \"i\", old text \"Al\", start position 2, text \"Ali\""));
    auto quiet = place();
    // The labelled field has already written its lines. They are cleared so that the final check
    // sees just what follows.
    h_.eng().console.clear();
    focus(*quiet);
    h_.text("x");
    EXPECT_TRUE(h_.console().empty());
}

// Focus decides both whether typed text arrives and whether wantsText is set, so the two are
// checked together before, during and after it.
TEST_F(TextFieldTest, TakesKeysOnlyWhileFocused) {
    auto f = place();
    int begun = 0, ended = 0;
    f->onBegin = [&](TextField&) { ++begun; };
    f->onEnd = [&](TextField&) { ++ended; };
    h_.text("a");
    EXPECT_EQ(f->text(), "");
    EXPECT_FALSE(h_.eng().input.wantsText);
    // A tap outside the box does not focus it.
    h_.tap(kFieldX - 10, kFieldY);
    EXPECT_FALSE(f->focused());
    h_.tap(kFieldX + 20, kFieldY);
    EXPECT_TRUE(f->focused());
    EXPECT_TRUE(h_.eng().input.wantsText);
    EXPECT_EQ(begun, 1);
    h_.text("a");
    EXPECT_EQ(f->text(), "a");
    f->blur();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(h_.eng().input.wantsText);
    // A false result shows that no listener took the key, which is stronger than the unchanged
    // text below.
    EXPECT_FALSE(h_.eng().input.dispatchKey({engine::KeyEvent::Kind::Text, "", "b"}));
    EXPECT_EQ(f->text(), "a");
}

// Return calls onSubmit once in both modes; the mode decides just whether focus and wantsText
// survive it.
TEST_F(TextFieldTest, ReturnIsReportedAndDismissesOnlyWhenAskedTo) {
    for (ReturnKey mode : {ReturnKey::KeepKeyboard, ReturnKey::Dismiss}) {
        TextField::Options o;
        o.returnKey = mode;
        auto f = place(o);
        int submitted = 0;
        f->onSubmit = [&](TextField&) { ++submitted; };
        focus(*f);
        h_.key("Return");
        EXPECT_EQ(submitted, 1);
        EXPECT_EQ(f->focused(), mode == ReturnKey::KeepKeyboard);
        EXPECT_EQ(h_.eng().input.wantsText, mode == ReturnKey::KeepKeyboard);
        f->removeSelf();
    }
}

TEST_F(TextFieldTest, ATapPlacesTheCaretNearTheFinger) {
    auto f = place();
    f->setText("abcdefgh");
    h_.tap(kFieldX + 6, kFieldY);  // on the first letter's left edge
    EXPECT_EQ(f->caret(), 0u);
    h_.tap(kFieldX + f->options().width - 4, kFieldY);  // far right: the end
    EXPECT_EQ(f->caret(), 8u);
}

TEST_F(TextFieldTest, ALongTextScrollsInsideTheBox) {
    TextField::Options o;
    // Narrow enough that forty W's cannot fit, so the field has to show a part of its text.
    o.width = 60;
    auto f = place(o);
    focus(*f);
    h_.text(std::string(40, 'W'));
    // The tests find the shown text at child 2 and the caret at child 4, so a change in the order
    // in which the field adds its children breaks them.
    auto* shown = dynamic_cast<engine::Text*>(f->children()[2].get());
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->text().size(), 40u);
    // Positions are in the field's own coordinates, where 0 is the left edge and the width is the
    // right one.
    EXPECT_LE(shown->x + shown->width, o.width);
    auto* caret = f->children()[4].get();
    EXPECT_LE(caret->x, o.width);
    EXPECT_GE(caret->x, 0);
    h_.key("Home");
    // Also fails on an empty text, so something must be shown once the view has moved back to the
    // start.
    EXPECT_EQ(shown->text().rfind("W", 0), 0u);
    EXPECT_LE(caret->x, 10);
}

TEST_F(TextFieldTest, TheCaretBlinksWhileFocused) {
    auto f = place();
    auto* caret = f->children()[4].get();
    EXPECT_FALSE(caret->visible);
    focus(*f);
    EXPECT_TRUE(caret->visible);
    // The two steps reach 520 and 1020 after focus. A change every 500 fits both, each check
    // falling 20 past a change.
    h_.advance(520);
    EXPECT_FALSE(caret->visible);
    h_.advance(500);
    EXPECT_TRUE(caret->visible);
    f->blur();
    EXPECT_FALSE(caret->visible);
}

TEST_F(TextFieldTest, RemovingAFocusedFieldGivesTheKeyboardBackAndStopsListening) {
    auto f = place();
    focus(*f);
    ASSERT_TRUE(h_.eng().input.wantsText);
    // Watches the field without owning it. Once the test drops its own pointer, the field expires
    // just when neither the stage nor a listener or timer still holds it.
    std::weak_ptr<TextField> weak = f;
    f->removeSelf();
    f.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(h_.eng().input.wantsText);
    EXPECT_FALSE(h_.eng().input.dispatchKey({engine::KeyEvent::Kind::Text, "", "b"}));
    h_.advance(1000);  // no blink timer left behind
}

TEST(Utf8Test, CutsAtTheLastWholeCharacterWithinTheBudget) {
    struct Case {
        std::string text;
        std::size_t bytes;
        std::string cut;
    };
    // With a budget of 10, 小明小明 keeps three characters, 9 bytes, as the fourth would end at 12.
    // For é the budget of 1 is less than its 2 bytes, so nothing is left.
    const Case cases[] = {
        {"Christopher", 10, "Christophe"},
        {"short", 10, "short"},
        {"小明小明", 10, "小明小"},
        {"ab小明小明", 10, "ab小明"},
        {"😀😀😀", 10, "😀😀"},
        {"é", 1, ""},
        {"", 10, ""},
        {"a\xE4\xB8", 10, "a\xE4\xB8"},  // a cut-off character counts byte by byte
        {"\xFF\xFEz", 2, "\xFF\xFE"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::cutToBytes(c.text, c.bytes), c.cut) << c.text;
}

// The stray byte counts as one character of its own, so forward steps start at 0, 1, 4 and 5, and
// backward steps must meet the same starts.
TEST(Utf8Test, StepsOverCharactersAndMalformedBytes) {
    const std::string s = "a小\x80😀";  // 1 + 3 + 1 (stray) + 4 bytes
    EXPECT_EQ(utf8::countChars(s), 4u);
    std::vector<std::size_t> forward, backward;
    for (std::size_t i = 0; i < s.size(); i = utf8::next(s, i)) forward.push_back(i);
    // Begins at the end, 9, and puts each start at the front, so the list comes out ascending and
    // can be compared with the forward one.
    for (std::size_t i = s.size(); i > 0;) backward.insert(backward.begin(), i = utf8::prev(s, i));
    EXPECT_EQ(forward, (std::vector<std::size_t>{0, 1, 4, 5}));
    EXPECT_EQ(backward, forward);
    // Character 2 is the stray byte, after 1 + 3 bytes. An index past the last character gives the
    // end of the string.
    EXPECT_EQ(utf8::offsetOfChar(s, 2), 4u);
    EXPECT_EQ(utf8::offsetOfChar(s, 9), s.size());
    // Stepping stays put at either end, so a caller cannot walk out of the string.
    EXPECT_EQ(utf8::next(s, s.size()), s.size());
    EXPECT_EQ(utf8::prev(s, 0), 0u);
}

}  // namespace
}  // namespace wordlark::testing
