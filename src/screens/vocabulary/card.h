#pragma once
// One picture card of the viewer: the item it shows, its picture, title text and letter slots. The card's
// address is the owner token of every timer and tween it starts, so dropping a card cancels all of them in
// one call.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/category.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "engine/particles/particle_system.h"
#include "engine/time/scheduler.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/image_button.h"
#include "learning/events.h"

namespace wordlark {

// Where the letter circles of a word of n letters sit: circle i (1..n) is centred at (x0 + spacing * i, y).
struct SlotGeometry {
    float circleSize;
    float spacing;
    float x0;
    float y;
    float x(int i) const { return x0 + spacing * static_cast<float>(i); }
};
SlotGeometry slotGeometry(int letterCount, float W, float H);

// One letter of the word: its circle, and its letter text once the letter has dropped. The text carries its
// position (`number`) and its letter (`name`).
struct LetterSlot {
    char letter = 0;
    float x = 0, y = 0;
    std::shared_ptr<engine::Image> circle;
    std::shared_ptr<engine::Text> text;
    engine::TweenId blink;
    bool completed = false;
};

class Card {
public:
    Card(const CategoryDescriptor& category, int position, nlohmann::json item)
        : category(category), position(position), item(std::move(item)), word(itemWord(this->item)) {}
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    engine::Owner owner() const { return this; }
    int letterCount() const { return static_cast<int>(word.size()); }
    bool hasCry() const { return itemHasCry(item); }
    std::string wordSound() const { return wordSoundFile(category, word); }
    std::string cry() const { return cryFile(word); }
    std::string picture() const { return pictureFile(category, word); }
    // The word as the learning record names it.
    learning::WordId learningId() const { return {learning::categoryOf(category.cate_type), word}; }
    // The slot at a position from 1, or nullptr.
    LetterSlot* slot(int i) {
        return i >= 1 && i <= static_cast<int>(slots.size()) ? &slots[static_cast<size_t>(i - 1)] : nullptr;
    }

    const CategoryDescriptor& category;
    const int position;
    const nlohmann::json item;
    const std::string word;

    std::shared_ptr<engine::ImageButton> photo;
    std::shared_ptr<engine::Text> title;
    std::vector<LetterSlot> slots;
};

// What the spelling exercise needs from the viewer that hosts it.
class CardHost {
public:
    virtual ~CardHost() = default;
    // The card on show; nullptr while there is none.
    virtual Card* currentCard() = 0;
    // The layer above the screen that holds the current card.
    virtual engine::Group& cardLayer() = 0;
    // Moves to another card: "RIGHT" the next, "LEFT" the previous.
    virtual void onTouchLeftRight(std::string_view direction) = 0;
    // Owner token of the viewer's screen elements and of their animations.
    virtual engine::Owner screenOwner() const = 0;
    // The viewer's particle system (the letter sparks).
    virtual engine::ParticleSystem& screenParticles() = 0;
};

}  // namespace wordlark
