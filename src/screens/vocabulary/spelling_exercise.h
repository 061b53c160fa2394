#pragma once
// The spelling exercise at the end of every card: the tap-finger lead-in, the masked letters, the
// on-screen keyboard of the 26 letters (and the physical keyboard while it shows), the hint button, the
// faces, the capital-letter flourish, the spark burst and the per-frame completion check.
#include <array>
#include <memory>

#include "engine/display/image.h"
#include "engine/display/shape.h"
#include "engine/engine.h"
#include "engine/input/touch.h"
#include "engine/time/scheduler.h"
#include "engine/widgets/image_button.h"
#include "screens/vocabulary/card.h"

namespace wordlark {

class App;

class SpellingExercise {
public:
    static constexpr int kKeys = 26;

    SpellingExercise(App& app, CardHost& host);
    ~SpellingExercise();
    SpellingExercise(const SpellingExercise&) = delete;
    SpellingExercise& operator=(const SpellingExercise&) = delete;

    // Screen elements, built at each show where the viewer's drawing order puts them.
    void buildHintButton(engine::Group& parent);
    void buildKeyboardAndFaces(engine::Group& parent);
    // The spark burst's emitter and particle type (the previous hide removed them).
    void setUpSparks();
    // Per-frame completion check, from the show until the screen's owner cancels it at hide.
    void startCompletionCheck();
    // At hide: lets go of the physical keyboard.
    void stop();

    // 300 ms after the card became ready.
    void leadIn(Card& card);
    // On moving to another card: no letter expected, every key at full opacity.
    void reset();
    // When the next card starts, after its animations were stopped where they stood: the faces go back to
    // their place off screen at their own size, and the hint button hides until the next exercise.
    void clearLeftovers();
    // The panel and the keys show or hide together; the hinted key becomes the first letter's key.
    void showKeyboard(bool on);

    // Handlers (the on-screen key j from 1 to 26, or the same letter typed on the physical keyboard).
    void keyReleased(int j);
    void hintReleased();

    // The slot the child must type next; 0 while no letter is expected.
    int expectedPosition() const { return expected_; }
    bool keyboardShown() const { return panel_ && panel_->visible; }

private:
    void startExercise(Card& card);
    void rightLetter(Card& card, LetterSlot& slot, int j);
    void wrongLetter();
    void showFace(const std::shared_ptr<engine::Image>& face);
    void flourish(Card& card, const engine::ImageButton& key, char letter);
    void sparkAt(LetterSlot& slot);
    void checkCompletion();
    bool onKey(const engine::KeyEvent& e);
    engine::ImageButton* key(int j) const;
    static int keyOf(char letter);

    App& app_;
    engine::Engine& eng_;  // outlives the app: the destructor uses only this
    CardHost& host_;
    std::shared_ptr<engine::ImageButton> hint_;
    std::shared_ptr<engine::RectShape> panel_;
    std::array<std::shared_ptr<engine::ImageButton>, kKeys> keys_;
    std::shared_ptr<engine::Image> happy_, sad_;
    int expected_ = 0;
    int hinted_ = 0;  // key 1..26, 0 none
    engine::ListenerId keyListener_;
};

}  // namespace wordlark
