#include "screens/hub/player_status.h"

#include <algorithm>

#include "app/app.h"
#include "app/translations.h"

namespace wordlark {

namespace {

constexpr float kTextSize = 13;
constexpr float kLevelX = 92;         // right of the Home button
constexpr float kScoreShare = 0.32f;  // the score starts this share of the way from the level to the edge
constexpr float kRankIconFromRight = 62;
constexpr float kRankTextFromRight = 44;
constexpr float kOnDeviceFromRight = 8;
constexpr float kOnDeviceGap = 10;
constexpr std::size_t kMaxRankDigits = 9;
constexpr engine::Color kInk{0.45f, 0.2f, 0.05f, 1};  // warm brown on the yellow bar
constexpr const char* kNoRank = "-";

}  // namespace

std::string PlayerStatus::rankText(const std::string& answer) {
    // The service answers the rank as the whole body; blanks around it are not part of it.
    const auto begin = answer.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return kNoRank;
    const auto end = answer.find_last_not_of(" \t\r\n");
    std::string digits = answer.substr(begin, end - begin + 1);
    if (digits.empty() || digits.size() > kMaxRankDigits) return kNoRank;
    for (char c : digits)
        if (c < '0' || c > '9') return kNoRank;
    return digits;
}

void PlayerStatus::build(engine::Group& view, float barY) {
    auto& eng = app_.engine();
    const float W = app_.W();
    const auto style = app_.boldFont(kTextSize);
    level_ = eng.newText(view, "", kLevelX, barY, style, kInk);
    level_->anchor = {0, 0.5f};
    score_ = eng.newText(view, "", kLevelX + (W - kLevelX) * kScoreShare, barY, style, kInk);
    score_->anchor = {0, 0.5f};
    rankIcon_ = eng.newImage(view, "images/rank_icon.png", 30, 20, W - kRankIconFromRight, barY);
    rank_ = eng.newText(view, kNoRank, W - kRankTextFromRight, barY, style, kInk);
    rank_->anchor = {0, 0.5f};
    onDevice_ = eng.newText(view, std::string(uiText("on this device", app_.lang())), W - kOnDeviceFromRight,
                            barY, style, kInk);
    onDevice_->anchor = {1, 0.5f};
    onDevice_->visible = false;
}

void PlayerStatus::showSummary(const LevelSummary& summary) {
    const std::string& lang = app_.lang();
    if (level_)
        level_->setText(std::string(translate("Level", lang)) + ":" + std::to_string(summary.level_reached));
    if (score_)
        score_->setText(std::string(translate("Total Score", lang)) + ":" +
                        std::to_string(summary.total_score));
}

void PlayerStatus::showRank(const std::string& answer) {
    if (!rank_) return;
    rank_->setText(rankText(answer));
    rank_->visible = rankIcon_->visible = true;
    onDevice_->visible = false;
}

void PlayerStatus::showOnDevice() {
    if (!rank_) return;
    rank_->visible = rankIcon_->visible = false;
    onDevice_->visible = true;
    // It keeps clear of the score's text, drawn smaller when the two would meet.
    const float room = onDevice_->x - (score_->x + score_->width * score_->xScale) - kOnDeviceGap;
    const float scale =
        onDevice_->width > room && onDevice_->width > 0 ? std::max(0.0f, room) / onDevice_->width : 1;
    onDevice_->xScale = onDevice_->yScale = scale;
}

}  // namespace wordlark
