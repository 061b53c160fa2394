#include "screens/hub/fish_tank.h"

namespace wordlark {

void FishTank::create(engine::Group& layer) {
    fish_.clear();
    const float cx = (left_ + right_) / 2, cy = (top_ + bottom_) / 2;
    for (int i = 0; i < kFishCount; ++i) {
        Fish f;
        f.body = eng_.newGroup(layer);
        f.red = eng_.newImage(*f.body, kRedPicture, kFishWidth, kFishHeight, 0, 0);
        f.blue = eng_.newImage(*f.body, kBluePicture, kFishWidth, kFishHeight, 0, 0);
        f.blue->visible = false;
        f.body->x = cx + static_cast<float>(eng_.rng.integer(-kStartSpread, kStartSpread));
        f.body->y = cy + static_cast<float>(eng_.rng.integer(-kStartSpread, kStartSpread));
        f.vx = static_cast<float>(eng_.rng.integer(kMinVx, kMaxVx));
        f.vy = static_cast<float>(eng_.rng.integer(kMinVy, kMaxVy));
        const size_t index = fish_.size();
        // The handler lives on the fish's own body, and the tank outlives the fish layer's contents.
        f.body->onTouch = [this, index](const engine::TouchEvent& e) { return onTap(index, e); };
        fish_.push_back(std::move(f));
    }
}

void FishTank::swim() {
    const float halfW = kFishWidth / 2, halfH = kFishHeight / 2;
    for (Fish& f : fish_) {
        engine::Group& b = *f.body;
        float dx = f.vx, dy = f.vy;
        bool turn = false, flip = false;
        const float rightEdge = b.x + halfW, leftEdge = b.x - halfW;
        if (rightEdge + dx > right_) {
            turn = true;
            dx = right_ - rightEdge;
        } else if (leftEdge + dx < left_) {
            turn = true;
            dx = left_ - leftEdge;
        }
        const float bottomEdge = b.y + halfH, topEdge = b.y - halfH;
        if (bottomEdge + dy > bottom_) {
            flip = true;
            dy = bottom_ - bottomEdge;
        } else if (topEdge + dy < top_) {
            flip = true;
            dy = top_ - topEdge;
        }
        if (turn) {
            f.vx = -f.vx;
            b.xScale = -b.xScale;
        }
        if (flip) f.vy = -f.vy;
        b.x += dx;
        b.y += dy;
    }
}

bool FishTank::onTap(size_t index, const engine::TouchEvent& e) {
    // Only the release belongs to the fish; the other phases go on to what lies beneath.
    if (e.phase != engine::TouchPhase::Ended) return false;
    if (index >= fish_.size()) return true;
    Fish& f = fish_[index];
    // A fish changes only while it shows its red picture alone, so taps on a blushing fish do nothing.
    if (f.red->visible && !f.blue->visible) {
        eng_.tweens.dissolve(f.red, f.blue, kDissolveMs, 0, owner_);
        const int back = eng_.rng.integer(kMinReturnMs, kMaxReturnMs);
        eng_.tweens.dissolve(f.blue, f.red, kDissolveMs, back, owner_);
    }
    return true;
}

}  // namespace wordlark
