/*
 * Builds the consent dialog in code, measures and stacks its text from the top, and turns a touch
 * into one answer or a plain close. openConsentStep makes the step and lets go of it; from then on
 * a per-frame callback owns it, while the touch handlers hold weak pointers. A button goes through
 * agree or keepOnDevice, which tell the player session first, then through answered, which takes
 * the dialog down and calls back. Closing without an answer leaves the session untouched.
 * wrapLines stands apart from the step and supplies its line breaks.
 */
#include "screens/parent/consent_step.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/player_session.h"
#include "app/translations.h"
#include "controls/utf8.h"
#include "screens/parent/dialog_look.h"

namespace wordlark {

namespace {

constexpr float kMargin = 8;
constexpr float kPadding = 12;
constexpr float kTitleSize = 17, kBodySize = 12, kButtonTextSize = 14;
constexpr float kLineStep = 15, kParagraphGap = 6;
constexpr float kBoxSize = 26;
constexpr float kButtonHeight = 42, kButtonGap = 8;
constexpr float kCloseSize = 36;
using dialog::kDim, dialog::kPanel, dialog::kEdge, dialog::kInk;
constexpr engine::Color kBoardFill = dialog::kGreen;
constexpr engine::Color kDeviceFill = dialog::kYellow;
constexpr engine::Color kTick{0.25f, 0.55f, 0.2f, 1};

// A character from U+3000 on (Chinese, full-width punctuation): a line may break before it.
bool isWide(const std::string& text, std::size_t i) { return static_cast<unsigned char>(text[i]) >= 0xE3; }

// Full-width punctuation that closes: it stays on the line of the character before it.
bool noLineStart(const std::string& text, std::size_t i) {
    // The marks are compared as UTF-8 byte sequences at byte offset i, so i has to be the start of
    // a character.
    for (const char* mark : {"，", "。", "、", "：", "？", "！", "」", "）"})
        if (text.compare(i, std::string_view(mark).size(), mark) == 0) return true;
    return false;
}

class ConsentStep : public std::enable_shared_from_this<ConsentStep> {
public:
    ConsentStep(App& app, std::function<void(ConsentAnswer)> onAnswered, std::function<void()> onClosed)
        : app_(app), eng_(app.engine()), onAnswered_(std::move(onAnswered)), onClosed_(std::move(onClosed)) {}

    void build(engine::Group& layer) {
        const float W = app_.W(), H = app_.H();
        const std::string& lang = app_.lang();
        const Consent now = app_.session().consent();
        // The tick starts from what the session reports now, so a grown-up who agrees again
        // without touching it hands back the same photo answer.
        photo_ = now.sharesPhoto();

        // Above the screen and its particles, for as long as the screen keeps `layer`.
        root_ = eng_.newDialog(layer);
        root_->name = kConsentStepName;
        auto dim = eng_.newRect(*root_, W / 2, H / 2, W, H);
        dim->fill = kDim;
        // The dimmed area and the panel answer true to every touch, so that one beside the buttons
        // is taken as handled here and not passed to the screen below.
        dim->onTouch = [](const engine::TouchEvent&) { return true; };
        const float panelW = W - 2 * kMargin, panelH = H - 2 * kMargin;
        auto panel = eng_.newRect(*root_, W / 2, H / 2, panelW, panelH, 14);
        panel->fill = kPanel;
        panel->stroke = kEdge;
        panel->strokeWidth = 3;
        panel->onTouch = [](const engine::TouchEvent&) { return true; };

        const float left = kMargin + kPadding, room = panelW - 2 * kPadding;
        float y = kMargin + kPadding + 12;
        auto title = eng_.newText(*root_, std::string(uiText("consent title", lang)), W / 2, y,
                                  app_.boldFont(kTitleSize), kInk);
        // Centred between the panel's edges, it keeps clear of the close button on either side.
        const float titleRoom = room - 2 * (kCloseSize + 2);
        // Shrinks the title evenly and never enlarges it. With W at 320, room is 280 and titleRoom
        // 204, so a title 255 wide is drawn at scale 0.8.
        if (title->width > titleRoom) title->xScale = title->yScale = titleRoom / title->width;
        y += 26;

        const std::string service = app_.ranking().baseUrl();
        const std::pair<std::string, bool> paragraphs[] = {
            {uiText("consent sent", lang, service), false},
            {std::string(uiText("consent nickname", lang)), true},
            {std::string(uiText("consent seen", lang)), false},
            {std::string(uiText("consent photo", lang)), false},
            {std::string(uiText("consent take back", lang)), false},
        };
        for (const auto& [text, bold] : paragraphs) {
            const auto style = bold ? app_.boldFont(kBodySize) : app_.systemFont(kBodySize);
            // y is the middle of the line being placed, matching the anchor at left centre. A
            // paragraph of three lines moves y on by 3 * 15 + 6 = 51, so longer translations push
            // everything after them down.
            for (const std::string& line : wrapLines(eng_.renderer, style, text, room)) {
                auto t = eng_.newText(*root_, line, left, y, style, kInk);
                t->anchor = {0, 0.5f};
                y += kLineStep;
            }
            y += kParagraphGap;
        }

        // The photo's box.
        y += kBoxSize / 2;
        auto box = eng_.newRect(*root_, left + kBoxSize / 2, y, kBoxSize, kBoxSize, 5);
        box->fill = {1, 1, 1, 1};
        box->stroke = kEdge;
        box->strokeWidth = 2;
        box->name = kConsentPhotoBoxName;
        tick_ = eng_.newRect(*root_, left + kBoxSize / 2, y, kBoxSize - 10, kBoxSize - 10, 3);
        tick_->fill = kTick;
        tick_->visible = photo_;
        auto label = eng_.newText(*root_, std::string(uiText("consent tick photo", lang)),
                                  left + kBoxSize + 10, y, app_.boldFont(kBodySize + 1), kInk);
        label->anchor = {0, 0.5f};
        // The whole line toggles: a box alone is a small target.
        auto line = eng_.newRect(*root_, W / 2, y, room, kBoxSize + 8);
        // The fill is fully transparent, so hitTestable is set to let the strip receive touches
        // all the same.
        line->fill = {0, 0, 0, 0};
        line->hitTestable = true;
        // The shapes under root_ keep these handlers and the step keeps root_, so a shared pointer
        // here would form a cycle and the step would never be freed.
        std::weak_ptr<ConsentStep> weak = weak_from_this();
        auto toggle = [weak](const engine::TouchEvent& e) {
            if (auto self = weak.lock(); self && e.phase == engine::TouchPhase::Ended) self->togglePhoto();
            return true;
        };
        line->onTouch = toggle;
        box->onTouch = toggle;
        y += kBoxSize / 2 + 10;

        // Created empty because showState only changes the text of an existing object.
        state_ = eng_.newText(*root_, "", W / 2, y, app_.systemFont(kBodySize), kInk);
        showState(now.answer);
        y += 14;

        // The two answers, at the bottom of the panel (below the text when the text runs long).
        const float bottom = std::max(y + 2 * kButtonHeight + kButtonGap + 6, H - kMargin - kPadding);
        addButton(kConsentDeviceButtonName, uiText("consent device", lang), W / 2, bottom - kButtonHeight / 2,
                  room, kDeviceFill, [](ConsentStep& s) { s.keepOnDevice(); });
        addButton(kConsentBoardButtonName, uiText("consent board", lang), W / 2,
                  bottom - kButtonHeight * 1.5f - kButtonGap, room, kBoardFill,
                  [](ConsentStep& s) { s.agree(); });

        auto close = eng_.newRect(*root_, kMargin + panelW - kCloseSize / 2 - 4, kMargin + kCloseSize / 2 + 4,
                                  kCloseSize, kCloseSize, kCloseSize / 2);
        close->fill = dialog::kCloseFill;
        close->stroke = kEdge;
        close->strokeWidth = 2;
        close->name = kConsentCloseName;
        eng_.newText(*root_, "X", close->x, close->y, app_.boldFont(16), kInk);
        close->onTouch = [weak](const engine::TouchEvent& e) {
            if (auto self = weak.lock(); self && e.phase == engine::TouchPhase::Ended) self->finish();
            return true;
        };
        // The step lives while it is shown; a screen that empties its layer ends it.
        life_ = eng_.clock.onFrame(
            [self = shared_from_this()](double, double) {
                // When the layer is emptied from outside, close is called directly, so neither
                // onAnswered_ nor onClosed_ runs.
                if (self->root_->isRemoved()) self->close();
            },
            this);
    }

private:
    // Both answer buttons are made here. act is a plain function pointer, so the lambdas passed in
    // may capture nothing and get the step as their argument.
    void addButton(const char* name, std::string_view text, float x, float y, float w, engine::Color fill,
                   void (*act)(ConsentStep&)) {
        auto button = eng_.newRect(*root_, x, y, w, kButtonHeight, 12);
        button->fill = fill;
        button->stroke = kEdge;
        button->strokeWidth = 2;
        button->name = name;
        auto label = eng_.newText(*root_, std::string(text), x, y, app_.boldFont(kButtonTextSize), kInk);
        // Keeps 8 free on each side of the label by scaling it down; a label that fits stays at
        // full size.
        if (label->width > w - 16) label->xScale = label->yScale = (w - 16) / label->width;
        std::weak_ptr<ConsentStep> weak = weak_from_this();
        button->onTouch = [weak, act](const engine::TouchEvent& e) {
            // done_ is tested before act because agree and keepOnDevice change the session before
            // answered makes its own check. Without it, a second release in the closing moment
            // could send another answer.
            if (auto self = weak.lock(); self && e.phase == engine::TouchPhase::Ended && !self->done_)
                act(*self);
            return true;
        };
    }

    void togglePhoto() {
        photo_ = !photo_;
        tick_->visible = photo_;
    }

    void showState(ConsentAnswer answer) {
        // An answer that is neither Board nor Device gives a null key, and the line stays blank.
        const char* key = answer == ConsentAnswer::Board    ? "consent now board"
                          : answer == ConsentAnswer::Device ? "consent now device"
                                                            : nullptr;
        state_->setText(key ? std::string(uiText(key, app_.lang())) : std::string());
    }

    void agree() {
        // The session gets the answer before the callback runs, so the caller can already read it
        // there.
        app_.session().agreeToBoard(photo_);
        answered(ConsentAnswer::Board);
    }

    void keepOnDevice() {
        PlayerSession& session = app_.session();
        // Without a player id there is nothing to withdraw, and the session only has to note the
        // answer.
        if (!session.playerId()) {
            session.keepOnDevice();
            answered(ConsentAnswer::Device);
            return;
        }
        // On the board until now: the service is asked to delete the child's entry.
        session.withdraw([&console = eng_.console](bool ok) {
            console.line(ok ? "the agreement was taken back"
                            : "the agreement was taken back on this device only");
        });
        answered(ConsentAnswer::Device);
    }

    void answered(ConsentAnswer answer) {
        if (done_) return;
        // The dialog comes down before the callback, which therefore finds the layer without it.
        // The caller's own pointer to the step keeps onAnswered_ valid meanwhile.
        close();
        if (onAnswered_) onAnswered_(answer);
    }

    void finish() {
        if (done_) return;
        close();
        if (onClosed_) onClosed_();
    }

    void close() {
        // Set first, so that answered, finish and the buttons do nothing from here on. close
        // itself runs no callback; that is left to answered and finish.
        done_ = true;
        eng_.clock.cancel(life_);
        root_->removeSelf();
        // The button being released belongs to the step: it goes once this touch is over.
        eng_.clock.after(0, [keep = shared_from_this()] {});
    }

    App& app_;
    engine::Engine& eng_;
    std::function<void(ConsentAnswer)> onAnswered_;
    std::function<void()> onClosed_;
    engine::GroupPtr root_;
    std::shared_ptr<engine::RectShape> tick_;
    std::shared_ptr<engine::Text> state_;
    // The tick as shown, kept in step with tick_->visible. It reaches the session only through
    // agree, so ticking and then closing changes nothing.
    bool photo_ = false;
    bool done_ = false;
    // Handle of the frame callback that owns the step; close needs it to end that ownership.
    engine::TimerId life_{};
};

}  // namespace

// Fills each line greedily, piece by piece, with i and end as byte offsets that stay on character
// boundaries. Every round either moves i forward or empties a filled line, so the loop ends. Empty
// text gives no lines, and only spaces count as gaps: a newline is treated like a letter.
std::vector<std::string> wrapLines(engine::Renderer& renderer, const engine::TextStyle& style,
                                   const std::string& text, float width) {
    std::vector<std::string> lines;
    auto fits = [&](const std::string& s) { return renderer.measureText(style, s).w <= width; };
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        // The next piece: spaces and a word of Latin letters, or one Chinese character with the
        // punctuation that may not start a line.
        std::size_t end = i;
        while (end < text.size() && text[end] == ' ') ++end;
        if (end < text.size() && isWide(text, end)) {
            end = utf8::next(text, end);
            while (end < text.size() && noLineStart(text, end)) end = utf8::next(text, end);
        } else {
            while (end < text.size() && text[end] != ' ' && !isWide(text, end)) end = utf8::next(text, end);
        }
        // A piece carries its leading spaces: "one two" splits into "one" and " two". If both do
        // not fit together, "one" is stored, the space is skipped and "two" is read again as the
        // start of the next line.
        std::string piece = text.substr(i, end - i);
        if (fits(line + piece)) {
            line += piece;
            i = end;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
            // The new line starts at the word, not at the spaces before it.
            while (i < text.size() && text[i] == ' ') ++i;
            continue;
        }
        // A piece longer than a whole line: cut between characters.
        std::size_t cut = utf8::next(text, i);
        while (cut < end && fits(text.substr(i, utf8::next(text, cut) - i))) cut = utf8::next(text, cut);
        // At least one character is taken even if it is wider than the line, or i would stand
        // still. Where three letters fit, "abcdefgh" gives "abc" and "def", and "gh" goes back
        // through the loop so that the next word can join it.
        lines.push_back(text.substr(i, cut - i));
        i = cut;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void openConsentStep(App& app, engine::Group& layer, std::function<void(ConsentAnswer)> onAnswered,
                     std::function<void()> onClosed) {
    // The step has to be owned by a shared_ptr before build runs, because build calls
    // weak_from_this and shared_from_this; that work could not be done in the constructor.
    auto step = std::make_shared<ConsentStep>(app, std::move(onAnswered), std::move(onClosed));
    step->build(layer);
}

}  // namespace wordlark
