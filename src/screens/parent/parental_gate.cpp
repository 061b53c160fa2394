// The grown-ups' check drawn over a screen: a dimmed backdrop that takes every touch, a panel with the
// question in words, the digits typed so far, a line for hints and the wait, a number pad of big keys
// (1-9, C, 0, OK) and a close button. The rules are gate_rules.h's.
#include "screens/parent/parental_gate.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/translations.h"
#include "screens/parent/dialog_look.h"
#include "screens/parent/gate_rules.h"

namespace wordlark {

namespace {

constexpr float kPanelMaxWidth = 300;
constexpr float kPanelMargin = 10;
constexpr float kPanelHeight = 420;
constexpr float kKeyWidth = 72, kKeyHeight = 52, kKeyGap = 8;
constexpr float kCloseSize = 40;
constexpr float kTitleSize = 16, kQuestionSize = 20, kEntrySize = 30, kMessageSize = 13, kKeySize = 24;
constexpr int kClearKey = kParentalGateClearKey, kOkKey = kParentalGateOkKey;
using dialog::kDim, dialog::kPanel, dialog::kInk;
constexpr engine::Color kPanelEdge = dialog::kEdge;
constexpr engine::Color kKeyFill = dialog::kYellow;
constexpr engine::Color kKeyDown{0.95f, 0.65f, 0.2f, 1};
constexpr engine::Color kOkFill = dialog::kGreen;
constexpr engine::Color kEntryFill{1, 1, 1, 1};
constexpr engine::Color kWarn{0.75f, 0.15f, 0.1f, 1};

// Draws `text` no wider than `room`, smaller when it must be.
void fitWidth(engine::Text& text, float room) {
    if (text.width <= room || text.width <= 0) return;
    text.xScale = text.yScale = room / text.width;
}

class Gate : public std::enable_shared_from_this<Gate> {
public:
    Gate(App& app, std::function<void()> onPassed, std::function<void()> onClosed)
        : app_(app),
          eng_(app.engine()),
          check_(app.engine().rng),
          onPassed_(std::move(onPassed)),
          onClosed_(std::move(onClosed)) {}

    void build(engine::Group& layer) {
        const float W = app_.W(), H = app_.H();
        const std::string& lang = app_.lang();
        // Above the screen and its particles, for as long as the screen keeps `layer`.
        root_ = eng_.newDialog(layer);
        root_->name = kParentalGateName;
        // The backdrop takes every touch, so nothing under the check can be reached.
        auto dim = eng_.newRect(*root_, W / 2, H / 2, W, H);
        dim->fill = kDim;
        dim->onTouch = [](const engine::TouchEvent&) { return true; };

        const float panelW = std::min(kPanelMaxWidth, W - 2 * kPanelMargin);
        const float panelH = std::min(kPanelHeight, H - 2 * kPanelMargin);
        const float top = H / 2 - panelH / 2;
        auto panel = eng_.newRect(*root_, W / 2, H / 2, panelW, panelH, 16);
        panel->fill = kPanel;
        panel->stroke = kPanelEdge;
        panel->strokeWidth = 3;
        panel->onTouch = [](const engine::TouchEvent&) { return true; };

        auto title = eng_.newText(*root_, std::string(uiText("gate title", lang)), W / 2, top + 24,
                                  app_.boldFont(kTitleSize), kInk);
        fitWidth(*title, panelW - 2 * kCloseSize);
        question_ = eng_.newText(*root_, "", W / 2, top + 58, app_.boldFont(kQuestionSize), kInk);
        question_->name = kParentalGateQuestionName;
        questionRoom_ = panelW - 20;

        auto entryBox = eng_.newRect(*root_, W / 2, top + 100, 120, 44, 10);
        entryBox->fill = kEntryFill;
        entryBox->stroke = kPanelEdge;
        entryBox->strokeWidth = 2;
        entry_ = eng_.newText(*root_, "", W / 2, top + 100, app_.boldFont(kEntrySize), kInk);
        message_ = eng_.newText(*root_, "", W / 2, top + 138, app_.systemFont(kMessageSize), kInk);
        messageRoom_ = panelW - 16;

        // The pad: three columns of four rows, centred under the message.
        const float padTop = top + 160;
        const float keyW = std::min(kKeyWidth, (panelW - 4 * kKeyGap) / 3);
        const int labels[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {kClearKey, 0, kOkKey}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col)
                addKey(labels[row][col], W / 2 + static_cast<float>(col - 1) * (keyW + kKeyGap),
                       padTop + kKeyHeight / 2 + static_cast<float>(row) * (kKeyHeight + kKeyGap), keyW);

        addCloseButton(W / 2 + panelW / 2 - kCloseSize / 2 - 6, top + kCloseSize / 2 + 6);
        showQuestion();
        setMessage(std::string(uiText("gate hint", lang)), kInk);

        // The wait's countdown, and the end of the check when its layer was emptied by its screen.
        frameTask_ = eng_.clock.onFrame([self = shared_from_this()](double, double) { self->tick(); }, this);
    }

private:
    void addKey(int key, float x, float y, float w) {
        auto rect = eng_.newRect(*root_, x, y, w, kKeyHeight, 12);
        const engine::Color fill = key == kOkKey ? kOkFill : kKeyFill;
        rect->fill = fill;
        rect->stroke = kPanelEdge;
        rect->strokeWidth = 2;
        rect->name = kParentalGateKeyName;
        rect->number = key;
        const std::string label = key == kOkKey      ? std::string(uiText("gate ok", app_.lang()))
                                  : key == kClearKey ? std::string("C")
                                                     : std::to_string(key);
        eng_.newText(*root_, label, x, y, app_.boldFont(kKeySize), kInk);
        std::weak_ptr<Gate> weak = weak_from_this();
        std::weak_ptr<engine::RectShape> weakRect = rect;
        rect->onTouch = [weak, weakRect, key, fill](const engine::TouchEvent& e) {
            auto self = weak.lock();
            auto r = weakRect.lock();
            if (!self || !r) return true;
            if (e.phase == engine::TouchPhase::Began) r->fill = kKeyDown;
            if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled)
                r->fill = fill;
            if (e.phase == engine::TouchPhase::Ended) self->press(key);
            return true;
        };
    }

    void addCloseButton(float x, float y) {
        auto close = eng_.newRect(*root_, x, y, kCloseSize, kCloseSize, kCloseSize / 2);
        close->fill = dialog::kCloseFill;
        close->stroke = kPanelEdge;
        close->strokeWidth = 2;
        close->name = kParentalGateCloseName;
        eng_.newText(*root_, "X", x, y, app_.boldFont(18), kInk);
        std::weak_ptr<Gate> weak = weak_from_this();
        close->onTouch = [weak](const engine::TouchEvent& e) {
            if (auto self = weak.lock(); self && e.phase == engine::TouchPhase::Ended) self->finish(false);
            return true;
        };
    }

    void press(int key) {
        if (done_) return;
        const double now = eng_.now();
        if (check_.waiting(now)) return;  // the pad is still during the wait
        if (key == kClearKey) {
            typed_.clear();
        } else if (key == kOkKey) {
            judge(now);
            return;
        } else if (typed_.size() < gate::kMostDigits) {
            typed_ += static_cast<char>('0' + key);
        }
        entry_->setText(typed_);
    }

    void judge(double now) {
        const gate::Verdict v = check_.answer(typed_, now);
        typed_.clear();
        entry_->setText("");
        switch (v) {
            case gate::Verdict::Right:
                finish(true);
                return;
            case gate::Verdict::Wrong:
                eng_.audio.play(app_.myapp.sounds.bad);
                setMessage(std::string(uiText("gate wrong", app_.lang())), kWarn);
                break;
            case gate::Verdict::WaitNow:
                eng_.audio.play(app_.myapp.sounds.bad);
                showWait(now);
                break;
            case gate::Verdict::Waiting:
                break;
        }
        showQuestion();
    }

    void showQuestion() {
        // The console (not the child's screen) gets each new question in plain English words, for the
        // grown-up following along there and for the browser tests that answer the check by touch.
        if (asked_ != check_.question()) {
            asked_ = check_.question();
            eng_.console.line("the grown-ups' check asks: " + gate::questionWords(*asked_, "en"));
        }
        question_->xScale = question_->yScale = 1;
        question_->setText(gate::questionText(check_.question(), app_.lang()));
        fitWidth(*question_, questionRoom_);
        question_->visible = !check_.waiting(eng_.now());
    }

    void showWait(double now) {
        shownSeconds_ = check_.secondsLeft(now);
        setMessage(uiText("gate wait", app_.lang(), std::to_string(shownSeconds_)), kWarn);
        question_->visible = false;
    }

    void setMessage(const std::string& text, engine::Color color) {
        message_->xScale = message_->yScale = 1;
        message_->setText(text);
        message_->color = color;
        fitWidth(*message_, messageRoom_);
    }

    void tick() {
        if (done_) return;
        if (root_->isRemoved()) {
            // The screen under the check emptied its layer: the check ends without an answer.
            done_ = true;
            eng_.clock.cancel(frameTask_);
            return;
        }
        const double now = eng_.now();
        if (check_.waiting(now)) {
            if (check_.secondsLeft(now) != shownSeconds_) showWait(now);
        } else if (shownSeconds_ > 0) {
            shownSeconds_ = 0;
            setMessage(std::string(uiText("gate hint", app_.lang())), kInk);
            showQuestion();
        }
    }

    void finish(bool passed) {
        if (done_) return;
        done_ = true;
        eng_.clock.cancel(frameTask_);
        root_->removeSelf();
        // The key being released belongs to the check: it goes once this touch is over.
        eng_.clock.after(0, [keep = shared_from_this()] {});
        eng_.console.line(passed ? "the grown-ups' check was passed" : "the grown-ups' check was closed");
        if (passed && onPassed_) onPassed_();
        if (!passed && onClosed_) onClosed_();
    }

    App& app_;
    engine::Engine& eng_;
    gate::Check check_;
    std::optional<gate::Question> asked_;  // the question last written to the console
    std::function<void()> onPassed_, onClosed_;
    engine::GroupPtr root_;
    std::shared_ptr<engine::Text> question_, entry_, message_;
    float questionRoom_ = 0, messageRoom_ = 0;
    std::string typed_;
    int shownSeconds_ = 0;
    bool done_ = false;
    engine::TimerId frameTask_{};
};

}  // namespace

void openParentalGate(App& app, engine::Group& layer, std::function<void()> onPassed,
                      std::function<void()> onClosed) {
    auto gate = std::make_shared<Gate>(app, std::move(onPassed), std::move(onClosed));
    gate->build(layer);
}

}  // namespace wordlark
