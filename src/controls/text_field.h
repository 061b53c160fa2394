#pragma once
// A one-line text field drawn by the app: a rounded white box with the text, a blinking caret and a
// selection. A tap gives it the keyboard focus; while focused it takes typed text (KeyEvent Text, with
// input-method composition shown in place) and the editing keys Backspace, Delete, Left, Right, Home,
// End, SelectAll and Return. Letter keys that arrive as KeyEvent Down are ignored: their text comes as a
// Text event. In numeric mode only the digits 0-9 are taken.
//
// The field's origin is its left edge at its vertical centre, so `x` and `y` place it the way a form
// lays out its fields. Build it with `TextField::create`.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.h"
#include "engine/display/shape.h"
#include "engine/display/text.h"
#include "engine/engine.h"

namespace wordlark {

// One change of the text, as the field reports it.
struct TextEdit {
    std::string newCharacters;  // what was typed or pasted; empty for a deletion
    std::string oldText;        // the text before the change
    int startPosition = 0;      // characters before the changed range (0-based)
    std::string text;           // the text after the change
};

enum class ReturnKey {
    KeepKeyboard,  // Return is reported and the field stays focused
    Dismiss,       // Return is reported and the field gives the keyboard away
};

class TextField : public engine::Group {
public:
    struct Options {
        float width = 180;
        float height = 30;
        engine::TextStyle style;
        bool numeric = false;
        std::size_t maxChars = 0;  // 0: no limit
        std::size_t maxBytes = 0;  // UTF-8 bytes of the whole text, cut on a character boundary; 0: no limit
        // When set, a typed or pasted text is taken only when the whole text after it passes.
        std::function<bool(const std::string&)> accepts;
        ReturnKey returnKey = ReturnKey::KeepKeyboard;
        // When set, editing writes diagnostic console lines under this label.
        std::string diagnosticsLabel;
    };

    static std::shared_ptr<TextField> create(engine::Engine& eng, Options options);
    TextField(engine::Engine& eng, Options options);
    ~TextField() override;

    const std::string& text() const { return text_; }
    // Replaces the text without reporting an edit (filling a form); the caret goes to the end.
    void setText(const std::string& text);
    bool focused() const { return focused_; }
    void focus();
    void blur();
    // Caret and selection as byte offsets into `text()`, on character boundaries.
    std::size_t caret() const { return caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    const std::string& composition() const { return composition_; }
    const Options& options() const { return options_; }

    std::function<void(TextField&)> onBegin;  // the field took the focus
    std::function<void(TextField&, const TextEdit&)> onEdit;
    std::function<void(TextField&)> onSubmit;  // Return
    std::function<void(TextField&)> onEnd;     // the field gave the focus away

    const char* kind() const override { return "textfield"; }

private:
    void attach();
    bool handleKey(const engine::KeyEvent& e);
    bool handleTouch(const engine::TouchEvent& e);
    void insert(const std::string& typed);
    void eraseRange(std::size_t from, std::size_t to);
    void moveCaret(std::size_t to);
    void report(const TextEdit& edit);
    void restartBlink();
    void layout();
    std::size_t offsetAt(float localX);
    float widthOf(const std::string& s);

    engine::Engine& eng_;
    Options options_;
    std::shared_ptr<engine::RectShape> box_, selection_, caretBar_, underline_;
    std::shared_ptr<engine::Text> textView_;
    std::string text_;
    std::string composition_;
    std::size_t caret_ = 0, anchor_ = 0;
    std::size_t firstShown_ = 0;  // byte offset of the first character drawn (long texts scroll)
    bool focused_ = false;
    bool pressed_ = false;
    engine::ListenerId keyListener_;
    engine::TimerId blinkTimer_;
};

}  // namespace wordlark
