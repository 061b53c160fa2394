#include "screens/hub/ranking_board.h"

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "app/translations.h"
#include "controls/utf8.h"
#include "net/player_record.h"

namespace wordlark {

namespace {

constexpr float kBoardY = 180;
constexpr float kBoardWidth = 320, kBoardHeight = 260;
constexpr float kTitleY = 70;
constexpr float kRowTop = 75;  // row n is centred at 75 + 22 n
constexpr float kRowStep = 22;
constexpr float kBarWidth = 300, kBarHeight = 20;
constexpr float kTitleSize = 12;
constexpr float kTitleGap = 3;
constexpr float kRowTextSize = 12;
constexpr float kCountryNameSize = 7;
constexpr float kNameCountryGap = 3;
constexpr float kCountryLineDrop = 1.5f;  // the smaller text sits on about the name's baseline
constexpr float kScoreSize = 10;
constexpr float kFlagWidth = 20, kFlagHeight = 17;
constexpr float kIconHalfWidth = 5;         // the gender icon is 10 wide
constexpr float kScorePillHalfWidth = 28;   // the row bar's dark pill under the score
constexpr float kCellGap = 2;               // between a value and the next column
constexpr float kSmallestFit = 0.6f;        // a value is drawn no smaller than this to fit its column
constexpr std::size_t kMostCellChars = 24;  // a longer value from the list is cut before it is measured
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// The offline notice: white on a dark pill in the open water above the board.
constexpr float kNoticeY = 28, kNoticeHeight = 22, kNoticeInset = 12, kNoticePadding = 10;
constexpr float kNoticeTextSize = 12;
constexpr engine::Color kNoticeFill{0.05f, 0.2f, 0.35f, 0.8f};
constexpr engine::Color kBlack{0, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// A row's value as text: strings as they are, numbers in decimal; anything else counts as absent.
std::optional<std::string> cell(const nlohmann::json& row, const char* key) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
    if (it->is_number_float()) return it->dump();
    return std::nullopt;
}

// The flag picture of a country code: only a code of two letters names one.
std::optional<std::string> flagPicture(const std::string& code) {
    if (code.size() != 2) return std::nullopt;
    std::string upper;
    for (char c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        upper.push_back(c);
    }
    return "country/" + upper + ".png";
}

// Keeps a text inside `room` units of width: drawn smaller down to kSmallestFit, then cut at its end with
// an ellipsis.
void fitInto(engine::Text& text, float room) {
    if (text.width <= room || text.width <= 0) return;
    const float scale = std::max(kSmallestFit, room / text.width);
    text.xScale = text.yScale = scale;
    std::string shown = text.text();
    while (text.width * scale > room && !shown.empty()) {
        shown.erase(utf8::prev(shown, shown.size()));
        text.setText(shown + kEllipsis);
    }
}

}  // namespace

RankingBoard::RankingBoard(App& app) : app_(app), eng_(app.engine()) {}

std::string RankingBoard::shownName(const std::string& name) { return utf8::cutToBytes(name, kNameBytes); }

void RankingBoard::build(engine::Group& view) {
    const float W = app_.W();
    const std::string& lang = app_.lang();
    background_ = eng_.newImage(view, "images/bg_rank.png", kBoardWidth, kBoardHeight, W / 2, kBoardY);

    const float rankX = W / 2 - 130;
    countryX_ = rankX + 35;
    playerX_ = countryX_ + 60;
    genderX_ = playerX_ + 80;
    ageX_ = genderX_ + 30;
    scoreX_ = ageX_ + 40;
    eng_.newImage(view, "images/rank_icon.png", 30, 20, rankX, kTitleY);
    eng_.newImage(view, "images/country_icon.png", 20, 20, countryX_, kTitleY);
    const auto title = app_.boldFont(kTitleSize);
    std::vector<std::shared_ptr<engine::Text>> titles;
    for (const auto& [key, x] :
         {std::pair{"Player", playerX_}, {"Gender", genderX_}, {"Age", ageX_}, {"Total Score", scoreX_}})
        titles.push_back(eng_.newText(view, std::string(translate(key, lang)), x, kTitleY, title, kBlack));
    fitTitles(titles);
    buildOfflineNotice(view);
}

void RankingBoard::buildOfflineNotice(engine::Group& view) {
    const float W = app_.W();
    offlineNotice_ = eng_.newGroup(view);
    offlineNotice_->visible = false;
    const float most = W - 2 * kNoticeInset;
    auto pill = eng_.newRect(*offlineNotice_, W / 2, kNoticeY, most, kNoticeHeight, kNoticeHeight / 2);
    pill->fill = kNoticeFill;
    auto line = eng_.newText(*offlineNotice_, std::string(translate("Offline list", app_.lang())), W / 2,
                             kNoticeY, app_.boldFont(kNoticeTextSize), kWhite);
    fitInto(*line, most - 2 * kNoticePadding);
    pill->width = std::min(most, line->width * line->xScale + 2 * kNoticePadding);
}

void RankingBoard::showOfflineNotice(bool shown) {
    if (offlineNotice_) offlineNotice_->visible = shown;
}

bool RankingBoard::offlineNoticeShown() const { return offlineNotice_ && offlineNotice_->visible; }

void RankingBoard::fitTitles(const std::vector<std::shared_ptr<engine::Text>>& titles) {
    // Neighbouring titles that would run into each other ("Gender" and "Age" stand 30 apart) are both
    // drawn smaller, in the same proportion, until a small gap parts them.
    for (size_t i = 0; i + 1 < titles.size(); ++i) {
        engine::Text& a = *titles[i];
        engine::Text& b = *titles[i + 1];
        const float halfWidths = (a.width * a.xScale + b.width * b.xScale) / 2;
        const float room = b.x - a.x - kTitleGap;
        if (halfWidths <= room || halfWidths <= 0) continue;
        const float f = std::max(0.0f, room) / halfWidths;
        for (engine::Text* t : {&a, &b}) {
            t->xScale *= f;
            t->yScale *= f;
        }
    }
}

int RankingBoard::currentLength() const {
    const auto& list = app_.myapp.ranking_data;
    return list.is_array() ? static_cast<int>(list.size()) : 0;
}

void RankingBoard::show(const engine::GroupPtr& rows) {
    rows_ = rows;
    background_->onTouch = [this](const engine::TouchEvent& e) { return touch_rank_menu(e); };
    endY_.reset();
    length_ = currentLength();
    first_ = 1;
    last_ = std::min(kPageRows, length_);
    list_ranking_data();
}

void RankingBoard::listReplaced() {
    length_ = currentLength();
    // The page keeps its first rank and holds ten rows again as far as the new list reaches.
    last_ = std::min(first_ + kPageRows - 1, length_);
    list_ranking_data();
}

void RankingBoard::hide() {
    if (!background_) return;
    background_->onTouch = nullptr;
    if (eng_.input.focus() == background_.get()) eng_.input.setFocus(nullptr);
    if (rows_) utility::CleanGroup(rows_.get());
    rows_.reset();
}

void RankingBoard::list_ranking_data() {
    if (!rows_) return;
    utility::CleanGroup(rows_.get());
    eng_.console.line("#myApp.ranking_data:" + std::to_string(length_));
    if (length_ == 0) return;
    const auto& list = app_.myapp.ranking_data;
    // The list in memory may have changed since its length was taken: never read past its end.
    const int end = std::min({last_, length_, currentLength()});
    for (int rank = first_, n = 1; rank <= end; ++rank, ++n)
        drawRow(n, rank, list[static_cast<size_t>(rank - 1)]);
}

void RankingBoard::drawRow(int n, int rank, const nlohmann::json& row) {
    engine::Group& layer = *rows_;
    const float W = app_.W();
    const float y = kRowTop + kRowStep * static_cast<float>(n);
    const auto text = app_.boldFont(kRowTextSize);

    eng_.newImage(layer, "images/rank_4.png", kBarWidth, kBarHeight, W / 2, y);
    eng_.newText(layer, std::to_string(rank), countryX_ - 40, y, text, kBlack);
    if (first_ == 1 && n <= 3)
        eng_.newImage(layer, "images/rank_" + std::to_string(n) + ".png", kBarWidth, kBarHeight, W / 2, y);
    // Each value keeps to its column: the player's between the flag and the gender icon, the age between
    // the gender icon and the score's pill, the score on its pill.
    const float playerRoom =
        2 * std::min(playerX_ - countryX_ - kFlagWidth / 2, genderX_ - kIconHalfWidth - playerX_) - kCellGap;
    const float ageRoom =
        2 * std::min(ageX_ - genderX_ - kIconHalfWidth, scoreX_ - kScorePillHalfWidth - ageX_) - kCellGap;
    const float scoreRoom = 2 * kScorePillHalfWidth - kCellGap;
    auto cellText = [&](const std::string& value, float x, float cy, const engine::TextStyle& style,
                        engine::Color color, float room) {
        auto t = eng_.newText(layer, value.substr(0, utf8::offsetOfChar(value, kMostCellChars)), x, cy, style,
                              color);
        fitInto(*t, room);
    };
    std::shared_ptr<engine::Text> countryLine, nameText;
    if (auto country = cell(row, "country")) {
        if (auto countryName = cell(row, "country_name")) {
            const std::string shown = "(" + *countryName + ")";
            countryLine =
                eng_.newText(layer, shown.substr(0, utf8::offsetOfChar(shown, kMostCellChars)), playerX_,
                             y + kCountryLineDrop, app_.boldFont(kCountryNameSize), kWhite);
        }
        if (auto flag = flagPicture(*country))
            eng_.newImage(layer, *flag, kFlagWidth, kFlagHeight, countryX_, y);
    }
    if (auto name = cell(row, "playername"))
        nameText = eng_.newText(layer, shownName(*name), playerX_, y, text, kBlack);
    placeNameAndCountry(nameText.get(), countryLine.get(), playerRoom);
    // Any gender but "M", whatever its type, shows the girl.
    if (row.is_object() && row.contains("gender") && !row["gender"].is_null()) {
        auto gender = cell(row, "gender");
        eng_.newImage(layer, gender && *gender == kBoyGender ? "images/boy.png" : "images/girl.png", 10, 20,
                      genderX_, y);
    }
    if (auto age = cell(row, "age")) cellText(*age, ageX_, y, text, kBlack, ageRoom);
    if (auto score = cell(row, "total_score"))
        cellText(*score, scoreX_, y - 1, app_.boldFont(kScoreSize), kWhite, scoreRoom);
}

// The name and its "(country)" stand side by side on the row's middle line, the pair centred on the player
// column: a name of 12 points over a country line of 7 does not fit inside a bar 20 high (the name would
// reach the row above and the country line the bar's lower edge). The country line takes the room the
// name leaves.
void RankingBoard::placeNameAndCountry(engine::Text* name, engine::Text* country, float room) const {
    const float nameWidth = name ? name->width * name->xScale : 0;
    float gap = 0, countryWidth = 0;
    if (country) {
        gap = name ? kNameCountryGap : 0;
        fitInto(*country, std::max(0.0f, room - nameWidth - gap));
        countryWidth = country->width * country->xScale;
    }
    const float left = playerX_ - (nameWidth + gap + countryWidth) / 2;
    if (name) name->x = left + nameWidth / 2;
    if (country) country->x = left + nameWidth + gap + countryWidth / 2;
}

bool RankingBoard::touch_rank_menu(const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            eng_.input.setFocus(background_.get(), e.id);
            startY_ = e.y;
            endY_.reset();
            break;
        case engine::TouchPhase::Moved:
            if (eng_.input.focus(e.id) == background_.get()) endY_ = e.y;
            break;
        case engine::TouchPhase::Ended:
            if (eng_.input.focus(e.id) != background_.get()) break;
            eng_.input.setFocus(nullptr, e.id);
            if (!endY_) break;
            if (*endY_ < startY_) {
                eng_.console.line("move up");
                if (last_ != length_) {
                    first_ = last_ + 1;
                    last_ = last_ + kPageRows < length_ ? last_ + kPageRows : length_;
                }
            } else if (first_ != 1) {
                const int back = first_ - kPageRows;
                eng_.console.line("tmp:" + std::to_string(back));
                if (back > 0) {
                    first_ = back;
                    last_ = first_ + kPageRows - 1;
                }
            }
            list_ranking_data();
            break;
        case engine::TouchPhase::Cancelled:
            if (eng_.input.focus(e.id) == background_.get()) eng_.input.setFocus(nullptr, e.id);
            break;
    }
    return true;
}

}  // namespace wordlark
