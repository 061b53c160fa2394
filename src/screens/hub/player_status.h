#pragma once
// The player's own standing on the quiz hub's bottom bar: the highest level reached, the total score of
// the level table, and the player's rank once the ranking service has answered it.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "net/player_record.h"

namespace wordlark {

class App;

class PlayerStatus {
public:
    explicit PlayerStatus(App& app) : app_(app) {}

    // Draws the texts into `view`, centred on the bar's height at `barY`.
    void build(engine::Group& view, float barY);
    // Shows the level table summary.
    void showSummary(const LevelSummary& summary);
    // Shows the rank as the service answered it; an answer that is not a plain number shows "-".
    void showRank(const std::string& answer);

    // Before a grown-up agreed to the board: "on this device" where the rank would stand.
    void showOnDevice();

    // The rank text for an answer of the rank request.
    static std::string rankText(const std::string& answer);

private:
    App& app_;
    std::shared_ptr<engine::Text> level_, score_, rank_, onDevice_;
    std::shared_ptr<engine::Image> rankIcon_;
};

}  // namespace wordlark
