#pragma once
// The quiz hub's fish: five small fish that swim over the whole screen at a constant speed per frame,
// bounce on the edges of the visible area (a horizontal bounce turns the fish round), and blush from red
// to blue for a few seconds when tapped.
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace wordlark {

class FishTank {
public:
    static constexpr int kFishCount = 5;
    static constexpr float kFishWidth = 48, kFishHeight = 32;
    static constexpr int kStartSpread = 100;      // start within +-100 of the centre
    static constexpr int kMinVx = 2, kMaxVx = 5;  // units per frame
    static constexpr int kMinVy = -2, kMaxVy = 2;
    static constexpr double kDissolveMs = 500;
    static constexpr int kMinReturnMs = 3000, kMaxReturnMs = 10000;
    static constexpr const char* kRedPicture = "images/fish.small.red.png";
    static constexpr const char* kBluePicture = "images/fish.small.blue.png";

    struct Fish {
        std::shared_ptr<engine::Group> body;
        std::shared_ptr<engine::Image> red, blue;
        float vx = 0, vy = 0;
    };

    // `left`..`right`, `top`..`bottom`: the tank's edges in content units.
    FishTank(engine::Engine& eng, engine::Owner owner, float left, float top, float right, float bottom)
        : eng_(eng), owner_(owner), left_(left), top_(top), right_(right), bottom_(bottom) {}

    // Creates the fish into `layer` at random places and speeds (the list starts empty each time).
    void create(engine::Group& layer);
    // One frame of swimming, fish by fish in creation order.
    void swim();
    // Forgets the fish (their layer is emptied by the screen).
    void clear() { fish_.clear(); }

    const std::vector<Fish>& fish() const { return fish_; }

private:
    bool onTap(size_t index, const engine::TouchEvent& e);

    engine::Engine& eng_;
    engine::Owner owner_;
    float left_, top_, right_, bottom_;
    std::vector<Fish> fish_;
};

}  // namespace wordlark
