/*
 * Takes a child through spelling the word of the current card and then has the host move on.
 * leadIn starts a timer that leads to startExercise, which masks the letters and shows the
 * keyboard; on-screen and physical keys then meet in keyReleased. The shared state is expected_: 0
 * means no letter is awaited, 1 to n is the slot to type, and n + 1 means the word is complete,
 * which checkCompletion notices on a later frame. Timers and tweens belong either to the card or
 * to the host's screen, and that choice decides when they are cancelled.
 */
#include "screens/vocabulary/spelling_exercise.h"

#include <cctype>
#include <string>

#include "app/app.h"
#include "effects/decoration_presets.h"
#include "engine/text/bitmap_font.h"

namespace wordlark {

namespace {

using engine::Easing;
using engine::TweenTarget;

// Lead-in.
constexpr const char* kFinger = "images/one_tap_finger.png";
constexpr float kFingerSize = 128;
constexpr double kFingerMs = 1000;
// Counted from leadIn, as kFingerMs is, so the exercise starts one second after the finger has
// gone.
constexpr double kExerciseStartMs = 2000;
// Exercise start.
constexpr const char* kMask = "?";
constexpr double kBlinkMs = 3000;
constexpr float kTitleAwayX = 600;
constexpr double kSlideMs = 1500;
// Hint button.
constexpr const char* kHintPicture = "images/hint_image.png";
constexpr float kHintSize = 70;
constexpr float kOffScreen = -100;
constexpr float kHintX = 40, kHintBelowMiddle = 40;
// Keyboard.
constexpr float kPanelInset = 20, kPanelHeight = 150, kPanelAboveBottom = 80, kPanelRadius = 6,
                kPanelBorder = 2;
constexpr float kPanelAlpha = 0.4f;
constexpr const char* kKeyFolder = "images/keyboard/";
constexpr const char* kKeyPressed = "images/keyboard/green_ovr.png";
constexpr float kKeySize = 35;
constexpr int kKeysPerRow = 7;
// Column c is centred at 42 * c - 10, so the seven columns run from x = 32 to x = 284. Row r is
// centred at H - 170 + 36 * r, so the four rows run from H - 134 to H - 26, within the panel's
// span of H - 155 to H - 5.
constexpr float kKeyPitchX = 42, kKeyOffsetX = -10, kKeyPitchY = 36, kKeysTop = 170;
// Faces.
constexpr const char* kHappyFace = "images/face_happy.png";
constexpr const char* kSadFace = "images/face_sad.png";
constexpr float kFaceW = 50, kFaceH = 40;
constexpr float kFaceScale = 3;
// The face grows at the top of the screen, over the title's place (the title has slid away by then): there
// it hides no key while the child types the next letter, and no letter of the row.
constexpr float kFaceBelowTop = 4;
// 40 * 3 / 2 + 4 = 64: the centre of the fully grown face, whose top edge is then 4 below the top
// of the screen.
constexpr float kFaceY = kFaceH * kFaceScale / 2 + kFaceBelowTop;
constexpr double kFaceOutMs = 1500, kFaceBackMs = 100;
// Right letter.
constexpr double kGoodSoundDelayMs = 1000;
constexpr const char* kFlourishFont = "FONT1";
constexpr float kFlourishSpacing = -5;
constexpr float kFlourishRise = 100;
constexpr double kFlourishMs = 1000;
// Spark burst.
constexpr const char* kSparkEmitter = "SparkEmitter";
constexpr const char* kSparks = "Sparks";
constexpr float kSparkRate = 100;
constexpr double kSparkPeriodMs = 400;
// Completion sequence: word, cry, next card, each this long after the one before.
constexpr double kCompletionStepMs = 2000;

}  // namespace

SpellingExercise::SpellingExercise(App& app, CardHost& host) : app_(app), eng_(app.engine()), host_(host) {}

// The key listener's callback holds this object, so it must be gone before the object is.
SpellingExercise::~SpellingExercise() { stop(); }

// Numbers the keys from 1, so 'c' gives 3. Anything outside a to z, capitals included, gives 0,
// which key() turns into nullptr.
int SpellingExercise::keyOf(char letter) { return letter >= 'a' && letter <= 'z' ? letter - 'a' + 1 : 0; }

engine::ImageButton* SpellingExercise::key(int j) const {
    return j >= 1 && j <= kKeys ? keys_[static_cast<size_t>(j - 1)].get() : nullptr;
}

// ---- building ----

void SpellingExercise::buildHintButton(engine::Group& parent) {
    // Starts out of sight; startExercise slides it in.
    hint_ = app_.newButton(parent, kHintPicture, "", kHintSize, kHintSize, kOffScreen, kOffScreen,
                           [this](engine::ImageButton&) { hintReleased(); });
}

void SpellingExercise::buildKeyboardAndFaces(engine::Group& parent) {
    auto& eng = eng_;
    const float W = app_.W(), H = app_.H();
    panel_ = eng.newRect(parent, W / 2, H - kPanelAboveBottom, W - kPanelInset, kPanelHeight, kPanelRadius);
    panel_->fill = {0, 0, 0, 1};
    panel_->stroke = {1, 0, 0, 1};
    panel_->strokeWidth = kPanelBorder;
    panel_->alpha = kPanelAlpha;
    for (int j = 1; j <= kKeys; ++j) {
        // Integer division rounds up to the row: key 7 gives 13 / 7 = 1 and key 8 gives 14 / 7 =
        // 2. Key 26 lands in row 4, column 26 - 21 = 5.
        int r = (j + kKeysPerRow - 1) / kKeysPerRow;
        int c = j - kKeysPerRow * (r - 1);
        float x = kKeyPitchX * static_cast<float>(c) + kKeyOffsetX;
        float y = H - kKeysTop + kKeyPitchY * static_cast<float>(r);
        auto b = app_.newButton(parent, kKeyFolder + std::to_string(j) + ".png", kKeyPressed, kKeySize,
                                kKeySize, x, y, [this, j](engine::ImageButton&) { keyReleased(j); });
        // hintReleased finds the key again by its number, and keyReleased compares the first
        // character of its name with the slot's letter, so both must agree with j.
        b->number = j;
        b->name = std::string(1, static_cast<char>('a' + j - 1));
        keys_[static_cast<size_t>(j - 1)] = b;
    }
    happy_ = eng.newImage(parent, kHappyFace, kFaceW, kFaceH, kOffScreen, H / 2);
    sad_ = eng.newImage(parent, kSadFace, kFaceW, kFaceH, kOffScreen, H / 2);
    expected_ = 0;
    hinted_ = 0;
}

// Emitter and preset are joined by name, so both exist before attach. The centre position is
// provisional: sparkAt moves the emitter before it starts a burst.
void SpellingExercise::setUpSparks() {
    auto& particles = host_.screenParticles();
    particles.definePreset(kSparks, spellingSparks());
    if (!particles.hasEmitter(kSparkEmitter))
        particles.createEmitter(kSparkEmitter, app_.W() / 2, app_.H() / 2, 0, false, true);
    particles.attach(kSparkEmitter, kSparks, kSparkRate, kSparkPeriodMs, 0);
}

void SpellingExercise::startCompletionCheck() {
    eng_.clock.onFrame([this](double, double) { checkCompletion(); }, host_.screenOwner());
}

// Clearing the id makes a second call do nothing and lets showKeyboard add a listener again.
void SpellingExercise::stop() {
    if (keyListener_) eng_.input.removeKeyListener(keyListener_);
    keyListener_ = {};
}

// ---- what the viewer calls ----

void SpellingExercise::leadIn(Card& card) {
    auto& eng = eng_;
    const float W = app_.W(), H = app_.H();
    engine::Group& layer = host_.cardLayer();
    // Until the finger goes, the screen takes no touches at all.
    auto mask = eng.newRect(layer, W / 2, H / 2, W, H);
    mask->fill = {0, 0, 0, 0};
    mask->alpha = 0;
    // The mask cannot be seen, so hit testing is switched on explicitly to let touches reach its
    // handler, which claims them by returning true.
    mask->hitTestable = true;
    mask->onTouch = [](const engine::TouchEvent&) { return true; };
    auto finger = eng.newImage(layer, kFinger, kFingerSize, kFingerSize, W / 2, H / 2);
    // Weak pointers keep the timer from holding the two objects alive; if either has already gone,
    // its lock gives null and the step is skipped.
    std::weak_ptr<engine::DisplayObject> wm = mask, wf = finger;
    eng.clock.after(
        kFingerMs,
        [wm, wf] {
            if (auto m = wm.lock()) m->removeSelf();
            if (auto f = wf.lock()) f->removeSelf();
        },
        card.owner());
    expected_ = 1;
    // The callback refers to the card itself. Giving the timer the card's owner token means it is
    // cancelled when the card is dropped.
    eng.clock.after(
        kExerciseStartMs, [this, &card] { startExercise(card); }, card.owner());
}

// With 0 expected, slot() finds nothing, and checkCompletion cannot fire because it waits for at
// least 1. The opacity is restored because a blink stopped part way leaves its key faded.
void SpellingExercise::reset() {
    expected_ = 0;
    for (auto& k : keys_)
        if (k) k->alpha = 1;
}

void SpellingExercise::clearLeftovers() {
    const float H = app_.H();
    for (const auto& face : {happy_, sad_}) {
        if (!face) continue;
        // The tween goes first, or a face still in motion would overwrite the values set below.
        eng_.tweens.cancelObject(face.get());
        face->x = kOffScreen;
        face->y = H / 2;
        face->xScale = face->yScale = 1;
    }
    if (hint_) hint_->visible = false;
}

void SpellingExercise::showKeyboard(bool on) {
    // The panel and all the keys are made in the same call, so a panel that exists means the keys
    // can be used below without a null check.
    if (!panel_) return;
    panel_->visible = on;
    for (auto& k : keys_) k->visible = on;
    Card* card = host_.currentCard();
    // An empty word, or one whose first character is not a to z, leaves no key hinted.
    hinted_ = card && !card->word.empty() ? keyOf(card->word.front()) : 0;
    auto& input = eng_.input;
    // Showing a keyboard that is already shown keeps the one listener; a second would handle a
    // typed letter twice.
    if (on && !keyListener_) {
        keyListener_ =
            input.addKeyListener([this](const engine::KeyEvent& e) { return onKey(e); }, host_.screenOwner());
    } else if (!on) {
        stop();
    }
}

// ---- the exercise ----

void SpellingExercise::startExercise(Card& card) {
    auto& eng = eng_;
    // Changing the text to the mask leaves it in its place, where sparkAt later reads the
    // position. The blink id is kept so that sparkAt can stop this circle alone.
    for (auto& slot : card.slots) {
        if (slot.text) slot.text->setText(kMask);
        slot.blink = eng.tweens.blink(slot.circle, kBlinkMs, card.owner());
    }
    if (card.title)
        eng.tweens.to(card.title, TweenTarget{.x = kTitleAwayX}, kSlideMs, Easing::InOutQuad, {},
                      card.owner());
    showKeyboard(true);
    if (hint_) {
        hint_->visible = true;
        // The button outlasts the card, so the screen owns its tween. On later cards it starts
        // from where it last stood, since clearLeftovers hides it without moving it.
        eng.tweens.to(hint_, TweenTarget{.x = kHintX, .y = app_.H() / 2 + kHintBelowMiddle}, kSlideMs,
                      Easing::InOutQuad, {}, host_.screenOwner());
    }
}

// Judges one letter against the expected slot. For "cat" with expected_ at 2, key 1 is right and
// expected_ becomes 3; another key is wrong and it stays at 2.
void SpellingExercise::keyReleased(int j) {
    auto& eng = eng_;
    // Whether the guess is right or wrong, it ends the hint. Cancelling a blink does not restore
    // the opacity, so that is set by hand.
    if (engine::ImageButton* h = key(hinted_)) {
        eng.tweens.cancelObject(h);
        h->alpha = 1;
    }
    Card* card = host_.currentCard();
    engine::ImageButton* k = key(j);
    LetterSlot* slot = card ? card->slot(expected_) : nullptr;
    const bool right = k && slot && slot->letter == k->name.front();
    if (card)
        app_.learning().report(
            {right ? learning::EventKind::KeyRight : learning::EventKind::KeyWrong, card->learningId()});
    if (right) {
        rightLetter(*card, *slot, j);
    } else {
        wrongLetter();
    }
}

// Expects a key number that exists, as keyReleased has checked, because the key is dereferenced
// for the flourish.
void SpellingExercise::rightLetter(Card& card, LetterSlot& slot, int j) {
    auto& eng = eng_;
    const char letter = slot.letter;
    if (slot.text) slot.text->setText(std::string(1, letter));
    slot.completed = true;
    eng.audio.playFile(letterSoundFile(letter));
    const int good = app_.myapp.sounds.good;
    // The delay lets the letter's own sound be heard first. The card owns the timer, so leaving
    // the card drops the sound.
    eng.clock.after(
        kGoodSoundDelayMs, [&eng, good] { eng.audio.play(good); }, card.owner());
    showFace(happy_);
    flourish(card, *key(j), letter);
    sparkAt(slot);
    ++expected_;
}

// expected_ is left alone, so the child tries the same slot again.
void SpellingExercise::wrongLetter() {
    eng_.audio.play(app_.myapp.sounds.bad);
    showFace(sad_);
}

void SpellingExercise::showFace(const std::shared_ptr<engine::Image>& face) {
    if (!face) return;
    auto& tweens = eng_.tweens;
    const float H = app_.H();
    const engine::Owner owner = host_.screenOwner();
    // A quick second answer restarts the face from where it stands instead of running two
    // sequences against each other.
    tweens.cancelObject(face.get());
    tweens.sequence(
        face,
        {{TweenTarget{.x = app_.W() / 2, .y = kFaceY, .xScale = kFaceScale, .yScale = kFaceScale, .alpha = 1},
          kFaceOutMs, Easing::InOutQuad},
         {TweenTarget{.x = kOffScreen, .y = H / 2, .xScale = 1, .yScale = 1}, kFaceBackMs,
          Easing::InOutQuad}},
        {}, owner);
}

void SpellingExercise::flourish(Card& card, const engine::ImageButton& key, char letter) {
    auto& eng = eng_;
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    const char capital = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    auto text = engine::newBitmapText(eng, host_.cardLayer(), kFlourishFont, std::string(1, capital), key.x,
                                      key.y, kFlourishSpacing);
    if (!text) return;
    engine::Wobble wobble;
    wobble.rotation = 15;
    wobble.xScale = 0.5f;
    wobble.yScale = 0.5f;
    wobble.x = 8;
    wobble.y = 16;
    wobble.frequency = 300;
    wobble.durationMs = kFlourishMs;
    text->startWobble(eng.clock, wobble, {}, card.owner());
    // Rise and fade last as long as the wobble, so the letter is invisible by the time the wobble
    // ends.
    eng.tweens.to(text, TweenTarget{.y = key.y - kFlourishRise, .alpha = 0}, kFlourishMs, Easing::Linear, {},
                  card.owner());
}

void SpellingExercise::sparkAt(LetterSlot& slot) {
    auto& eng = eng_;
    // The blink must stop before the opacity is set, or it would go on changing it.
    eng.tweens.cancel(slot.blink);
    slot.blink = {};
    if (slot.circle) slot.circle->alpha = 1;
    float x = slot.text ? slot.text->x : slot.x, y = slot.text ? slot.text->y : slot.y;
    // Moved before the start, so that the burst does not begin at the previous letter.
    host_.screenParticles().setPosition(kSparkEmitter, x, y);
    host_.screenParticles().start(kSparkEmitter);
}

// Speaks the expected letter and blinks its key until the next key is released. Without an
// expected slot, or with a letter that has no key, nothing is played or reported.
void SpellingExercise::hintReleased() {
    Card* card = host_.currentCard();
    LetterSlot* slot = card ? card->slot(expected_) : nullptr;
    engine::ImageButton* k = slot ? key(keyOf(slot->letter)) : nullptr;
    if (!k) return;
    app_.learning().report({learning::EventKind::Hint, card->learningId()});
    auto& eng = eng_;
    eng.audio.playFile(letterSoundFile(slot->letter));
    // Pressing the hint again replaces the running blink rather than adding a second one.
    eng.tweens.cancelObject(k);
    k->alpha = 1;
    eng.tweens.blink(keys_[static_cast<size_t>(k->number - 1)], kBlinkMs, host_.screenOwner());
    hinted_ = k->number;
}

void SpellingExercise::checkCompletion() {
    Card* card = host_.currentCard();
    // "cat" is complete when expected_ is 4. The test for slots matters for an empty word, where
    // the 1 set by leadIn would equal 0 + 1 at once.
    if (!card || card->slots.empty() || expected_ != card->letterCount() + 1) return;
    // Leaving n + 1 keeps the next frame from starting the sequence again.
    expected_ = 1;
    if (hint_) hint_->visible = false;
    app_.learning().report({learning::EventKind::SpellingDone, card->learningId()});
    auto& eng = eng_;
    const engine::Owner owner = card->owner();
    // The word is spoken after 2 seconds, the cry follows at 4 and the next card at 6; without a
    // cry that step passes in silence. The callbacks hold a plain card pointer, which is sound
    // because dropping the card cancels its timers.
    eng.clock.after(
        kCompletionStepMs,
        [this, &eng, card, owner] {
            eng.audio.playFile(card->wordSound());
            eng.clock.after(
                kCompletionStepMs,
                [this, &eng, card, owner] {
                    if (card->hasCry()) eng.audio.playFile(card->cry());
                    eng.clock.after(
                        kCompletionStepMs, [this] { host_.onTouchLeftRight("RIGHT"); }, owner);
                },
                owner);
        },
        owner);
}

// Keys whose names are longer than one character are ignored, and a capital counts as its small
// letter. A digit such as '5' has no key number, so it is refused with false.
bool SpellingExercise::onKey(const engine::KeyEvent& e) {
    if (e.kind != engine::KeyEvent::Kind::Down || e.key.size() != 1) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(e.key.front())));
    const int j = keyOf(c);
    if (!j || !keyboardShown()) return false;
    keyReleased(j);
    return true;
}

}  // namespace wordlark
