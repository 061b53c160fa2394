/*
 * Keeps the text, caret and selection anchor as byte offsets, and redraws from them. Touches and
 * keys arrive through handleTouch and handleKey, which change that state by way of insert,
 * eraseRange and moveCaret. Those restart the blink and call layout(), which scrolls the text and
 * places the caret, selection and underline. A typed change or a deletion ends in report(), after
 * the field is consistent again, while setText() changes the text silently. Text being composed is
 * held apart from the text and drawn at the caret.
 */
#include "controls/text_field.h"

#include <algorithm>

#include "controls/utf8.h"

namespace wordlark {

namespace {

constexpr float kPadding = 6;
constexpr float kCaretWidth = 2;
constexpr double kBlinkMs = 500;
constexpr float kBorder = 2;
constexpr engine::Color kFill{1, 1, 1, 1};
constexpr engine::Color kBorderIdle{1.0f, 0.62f, 0.15f, 1};      // warm orange
constexpr engine::Color kBorderFocused{0.16f, 0.55f, 0.95f, 1};  // bright blue
constexpr engine::Color kInk{0.14f, 0.16f, 0.28f, 1};
constexpr engine::Color kSelection{0.55f, 0.8f, 1.0f, 0.8f};
constexpr engine::Color kCaret{0.16f, 0.55f, 0.95f, 1};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Testing single bytes is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or above,
// so none passes for a digit.
std::string digitsOnly(const std::string& s) {
    std::string out;
    for (char c : s)
        if (isDigit(c)) out.push_back(c);
    return out;
}

}  // namespace

// Two steps, because weak_from_this() in attach() gives an empty pointer until a shared_ptr owns
// the field, which is not yet so in the constructor.
std::shared_ptr<TextField> TextField::create(engine::Engine& eng, Options options) {
    auto field = std::make_shared<TextField>(eng, std::move(options));
    field->attach();
    return field;
}

TextField::TextField(engine::Engine& eng, Options options) : eng_(eng), options_(std::move(options)) {
    const float w = options_.width, h = options_.height;
    box_ = std::make_shared<engine::RectShape>(w, h, h * 0.3f);
    // The box is placed by its centre, which puts the field's origin at the box's left edge.
    box_->x = w / 2;
    box_->fill = kFill;
    box_->stroke = kBorderIdle;
    box_->strokeWidth = kBorder;
    insertObject(box_);

    selection_ = std::make_shared<engine::RectShape>(0, h * 0.7f);
    selection_->anchor = {0, 0.5f};
    selection_->fill = kSelection;
    selection_->visible = false;
    insertObject(selection_);

    textView_ = std::make_shared<engine::Text>(eng_.renderer, "", options_.style, kInk);
    textView_->anchor = {0, 0.5f};
    textView_->x = kPadding;
    insertObject(textView_);

    underline_ = std::make_shared<engine::RectShape>(0, 1.5f);
    underline_->anchor = {0, 0.5f};
    underline_->fill = kInk;
    underline_->visible = false;
    insertObject(underline_);

    caretBar_ = std::make_shared<engine::RectShape>(kCaretWidth, h * 0.65f);
    caretBar_->anchor = {0, 0.5f};
    caretBar_->fill = kCaret;
    caretBar_->visible = false;
    insertObject(caretBar_);

    // The box takes every touch on the field.
    box_->onTouch = [this](const engine::TouchEvent& e) { return handleTouch(e); };
    layout();
}

void TextField::attach() {
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    // The listener holds the field weakly, so being registered doesn't keep it alive; once the
    // field is gone it reports the key as not taken.
    keyListener_ = eng_.input.addKeyListener([weak](const engine::KeyEvent& e) {
        auto self = weak.lock();
        return self && static_cast<TextField&>(*self).handleKey(e);
    });
}

TextField::~TextField() {
    if (keyListener_) eng_.input.removeKeyListener(keyListener_);
    eng_.clock.cancelOwner(this);
    // Only a focused field withdraws the request for text, so destroying an idle one leaves
    // another field's request standing.
    if (focused_) eng_.input.wantsText = false;
}

// Control characters, and in numeric mode non-digits, are dropped here too; the length limits and
// `accepts` are applied in insert() only.
void TextField::setText(const std::string& text) {
    std::string clean = utf8::withoutControls(text);
    if (options_.numeric) clean = digitsOnly(clean);
    text_ = std::move(clean);
    composition_.clear();
    caret_ = anchor_ = text_.size();
    firstShown_ = 0;
    layout();
}

void TextField::focus() {
    if (focused_) return;
    focused_ = true;
    box_->stroke = kBorderFocused;
    caret_ = anchor_ = text_.size();
    if (onBegin) onBegin(*this);
    if (!options_.diagnosticsLabel.empty())
        eng_.console.line(options_.diagnosticsLabel + " editing began: \"" + text_ + "\"");
    // Comes after onBegin: if that callback blurs another field, its blur() clears wantsText, and
    // this line sets it again.
    eng_.input.wantsText = true;
    eng_.input.wantsDigits = options_.numeric;
    restartBlink();
    layout();
}

// Drops an unfinished composition and collapses the selection to the caret. onEnd runs last, when
// the field is already idle, so a blur() from inside it returns at once.
void TextField::blur() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    anchor_ = caret_;
    box_->stroke = kBorderIdle;
    eng_.input.wantsText = false;
    if (blinkTimer_) eng_.clock.cancel(blinkTimer_);
    blinkTimer_ = {};
    layout();
    if (onEnd) onEnd(*this);
}

bool TextField::handleTouch(const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            pressed_ = true;
            // Ties the rest of this touch to the box, so its end arrives here even when the finger
            // has slid off; both Ended and Cancelled release it.
            eng_.input.setFocus(box_.get(), e.id);
            break;
        case engine::TouchPhase::Moved:
            break;
        case engine::TouchPhase::Ended: {
            bool inside = false;
            engine::Affine inv;
            engine::Vec2 local{};
            // The touch is in world coordinates, so it goes through the inverse transform. If
            // there is no inverse, the touch counts as outside.
            if (box_->worldTransform().invert(inv)) {
                local = inv.apply({e.x, e.y});
                inside = box_->containsLocal(local);
            }
            eng_.input.setFocus(nullptr, e.id);
            if (pressed_ && inside) {
                // focus() puts the caret at the end of the text, so it must run before the caret
                // moves to the tapped place.
                focus();
                // The box's local x runs from -width/2; the text starts at the padding.
                moveCaret(offsetAt(local.x + options_.width / 2));
            }
            pressed_ = false;
            break;
        }
        case engine::TouchPhase::Cancelled:
            pressed_ = false;
            eng_.input.setFocus(nullptr, e.id);
            break;
    }
    return true;
}

// Returns whether the key was taken; an unfocused field takes none.
bool TextField::handleKey(const engine::KeyEvent& e) {
    if (!focused_) return false;
    using Kind = engine::KeyEvent::Kind;
    if (e.kind == Kind::Text) {
        // The final text replaces the composition. It is cleared first because insert() redraws
        // even when it takes nothing.
        composition_.clear();
        insert(e.text);
        return true;
    }
    if (e.kind == Kind::Composition) {
        composition_ = options_.numeric ? std::string() : utf8::withoutControls(e.text);
        restartBlink();
        layout();
        return true;
    }
    const std::string& k = e.key;
    if (k == "Backspace") {
        if (selectionStart() != selectionEnd())
            eraseRange(selectionStart(), selectionEnd());
        else if (caret_ > 0)
            eraseRange(utf8::prev(text_, caret_), caret_);
    } else if (k == "Delete") {
        if (selectionStart() != selectionEnd())
            eraseRange(selectionStart(), selectionEnd());
        else if (caret_ < text_.size())
            eraseRange(caret_, utf8::next(text_, caret_));
    } else if (k == "Left") {
        // With a selection, Left and Right only collapse it to its start or end: with bytes 2 to 5
        // selected, Left goes to 2 and Right to 5.
        moveCaret(selectionStart() != selectionEnd() ? selectionStart() : utf8::prev(text_, caret_));
    } else if (k == "Right") {
        moveCaret(selectionStart() != selectionEnd() ? selectionEnd() : utf8::next(text_, caret_));
    } else if (k == "Home") {
        moveCaret(0);
    } else if (k == "End") {
        moveCaret(text_.size());
    } else if (k == "SelectAll") {
        anchor_ = 0;
        caret_ = text_.size();
        layout();
    } else if (k == "Return") {
        // Submitted before the blur, so the handler runs ahead of onEnd.
        if (onSubmit) onSubmit(*this);
        if (options_.returnKey == ReturnKey::Dismiss) blur();
    } else if (k.size() == 1 && k[0] >= 'a' && k[0] <= 'z') {
        // The letter's text follows as a Text event.
    } else {
        return false;
    }
    return true;
}

// Replaces the selection, or inserts at the caret when there is none. The typed text is narrowed
// in turn by the character filter, the character limit, the byte limit and `accepts`; whatever
// remains goes in.
void TextField::insert(const std::string& typed) {
    std::string add = utf8::withoutControls(typed);
    if (options_.numeric) {
        std::string digits = digitsOnly(add);
        if (digits.size() != add.size() && !options_.diagnosticsLabel.empty())
            eng_.console.line(options_.diagnosticsLabel + " takes digits only");
        add = std::move(digits);
    }
    const std::size_t from = selectionStart(), to = selectionEnd();
    if (options_.maxChars > 0) {
        // The selected characters are about to go, so they free room. With a limit of 5 and "ell"
        // selected in "hello", 2 are kept and 3 may come in.
        std::size_t kept =
            utf8::countChars(text_) - utf8::countChars(std::string_view(text_).substr(from, to - from));
        std::size_t room = options_.maxChars > kept ? options_.maxChars - kept : 0;
        add = add.substr(0, utf8::offsetOfChar(add, room));
    }
    if (options_.maxBytes > 0) {
        // The same count in bytes. With room for 2 bytes, a character of 3 bytes is left out
        // whole.
        const std::size_t kept = text_.size() - (to - from);
        add = utf8::cutToBytes(add, options_.maxBytes > kept ? options_.maxBytes - kept : 0);
    }
    if (!add.empty() && options_.accepts) {
        // Tried on a copy, since `accepts` judges the whole resulting text; a refusal drops the
        // entire addition.
        std::string after = text_;
        after.replace(from, to - from, add);
        if (!options_.accepts(after)) add.clear();
    }
    // The text and selection stay as they were and nothing is reported, but a composition the
    // caller has cleared must still vanish from the screen.
    if (add.empty()) {
        layout();
        return;
    }
    TextEdit edit;
    edit.newCharacters = add;
    edit.oldText = text_;
    // Counted in characters, not bytes, and before the text changes: after "né" the byte offset is
    // 3 and the position 2.
    edit.startPosition = static_cast<int>(utf8::countChars(text_, from));
    text_.replace(from, to - from, add);
    caret_ = anchor_ = from + add.size();
    edit.text = text_;
    restartBlink();
    layout();
    report(edit);
}

// Both offsets must lie on character boundaries, as the callers' do. An empty range is ignored and
// reports nothing.
void TextField::eraseRange(std::size_t from, std::size_t to) {
    if (to <= from) return;
    TextEdit edit;
    edit.oldText = text_;
    edit.startPosition = static_cast<int>(utf8::countChars(text_, from));
    text_.erase(from, to - from);
    caret_ = anchor_ = from;
    edit.text = text_;
    restartBlink();
    layout();
    report(edit);
}

// Moves the anchor along with the caret, which ends any selection.
void TextField::moveCaret(std::size_t to) {
    caret_ = anchor_ = std::min(to, text_.size());
    restartBlink();
    layout();
}

void TextField::report(const TextEdit& edit) {
    if (!options_.diagnosticsLabel.empty())
        eng_.console.line(options_.diagnosticsLabel + " edit: new characters \"" + edit.newCharacters +
                          "\", old text \"" + edit.oldText + "\", start position " +
                          std::to_string(edit.startPosition) + ", text \"" + edit.text + "\"");
    if (onEdit) onEdit(*this, edit);
}

// Shows the caret and starts a new interval, so it stays solid for 500 ms after each edit or move
// instead of vanishing mid-typing. The timer is started under `this`, which lets the destructor
// cancel it.
void TextField::restartBlink() {
    if (blinkTimer_) eng_.clock.cancel(blinkTimer_);
    blinkTimer_ = {};
    if (!focused_) return;
    caretBar_->visible = true;
    std::weak_ptr<engine::DisplayObject> weak = caretBar_;
    blinkTimer_ = eng_.clock.every(
        kBlinkMs, 0,
        [weak] {
            if (auto bar = weak.lock()) bar->visible = !bar->visible;
        },
        this);
}

float TextField::widthOf(const std::string& s) {
    if (s.empty()) return 0;
    return eng_.renderer.measureText(options_.style, s).w;
}

// Must run after any change to the text, caret, anchor, composition or focus, as nothing else
// brings the drawn parts up to date.
void TextField::layout() {
    const float inner = options_.width - 2 * kPadding;
    if (firstShown_ > text_.size()) firstShown_ = 0;
    // Scroll so that the caret (and any composition at it) stays inside the box.
    if (caret_ < firstShown_) firstShown_ = caret_;
    // Drops characters from the left until the part up to the caret fits. It ends at the latest
    // when the first shown character is the one at the caret.
    while (firstShown_ < caret_ &&
           widthOf(text_.substr(firstShown_, caret_ - firstShown_) + composition_) > inner)
        firstShown_ = utf8::next(text_, firstShown_);

    const std::string before = text_.substr(firstShown_, caret_ - firstShown_);
    std::string shown = before + composition_;
    // Then as many characters after the caret as fit.
    for (std::size_t i = caret_; i < text_.size();) {
        std::size_t n = utf8::next(text_, i);
        std::string longer = shown + text_.substr(i, n - i);
        if (widthOf(longer) > inner) break;
        shown = std::move(longer);
        i = n;
    }
    textView_->setText(shown);

    // The x of a byte offset within the drawn text. Offsets past the caret include the
    // composition's width, and those scrolled off to the left land on the padding.
    auto xAt = [&](std::size_t offset) {
        offset = std::clamp(offset, firstShown_, text_.size());
        std::string part = text_.substr(firstShown_, offset - firstShown_);
        if (offset > caret_) part = before + composition_ + text_.substr(caret_, offset - caret_);
        return kPadding + std::min(inner, widthOf(part));
    };
    const float caretX = kPadding + std::min(inner, widthOf(before + composition_));
    caretBar_->x = caretX;
    // Only hides the caret; restartBlink() is what shows it, so a redraw doesn't disturb the
    // blinking.
    if (!focused_) caretBar_->visible = false;

    const bool selecting = focused_ && selectionStart() != selectionEnd();
    selection_->visible = selecting;
    if (selecting) {
        float x0 = xAt(selectionStart()), x1 = xAt(selectionEnd());
        selection_->x = x0;
        selection_->width = std::max(0.0f, x1 - x0);
    }
    underline_->visible = focused_ && !composition_.empty();
    if (underline_->visible) {
        float x0 = kPadding + widthOf(before);
        underline_->x = x0;
        underline_->width = std::max(0.0f, caretX - x0);
        underline_->y = textView_->height * 0.4f;
    }
}

// Measures whole prefixes from the first shown character. With boundaries at 6, 16 and 26, a tap
// at 20 is 14, 4 and 6 away and picks the second; a tie keeps the earlier one.
std::size_t TextField::offsetAt(float localX) {
    // The character boundary nearest to the point, among the characters drawn.
    std::size_t best = firstShown_;
    float bestDistance = std::abs(localX - kPadding);
    for (std::size_t i = firstShown_; i < text_.size();) {
        i = utf8::next(text_, i);
        float x = kPadding + widthOf(text_.substr(firstShown_, i - firstShown_));
        if (x > options_.width) break;
        float d = std::abs(localX - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace wordlark
