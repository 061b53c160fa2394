#pragma once
// The ranking board in the upper half of the quiz hub: the list `myapp.ranking_data` ten rows at a time
// (rank, flag, name with country, gender icon, age, total score; medal bars on the first page), paged by
// vertical swipes on the board.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace wordlark {

class App;

class RankingBoard {
public:
    static constexpr int kPageRows = 10;
    static constexpr std::size_t kNameBytes = 10;

    explicit RankingBoard(App& app);

    // Board background and column titles into the screen's own view.
    void build(engine::Group& view);
    // Fresh page state from the list's length, the first page drawn into `rows`, and the background takes
    // the swipes (`touch_rank_menu`).
    void show(const engine::GroupPtr& rows);
    // Draws the current page (the board's `list_ranking_data`).
    void list_ranking_data();
    // A new list arrived: its length is taken again and the current page drawn from it.
    void listReplaced();
    // Empties the rows and removes the swipe handler.
    void hide();
    // The line above the board that says it shows the shipped example players because the ranking
    // service cannot be reached.
    void showOfflineNotice(bool shown);
    bool offlineNoticeShown() const;

    int listLength() const { return length_; }
    int firstShown() const { return first_; }
    int lastShown() const { return last_; }

    // The name as the board shows it: at most 10 bytes, cut before a character that would not fit whole.
    static std::string shownName(const std::string& name);

private:
    static void fitTitles(const std::vector<std::shared_ptr<engine::Text>>& titles);
    void buildOfflineNotice(engine::Group& view);
    bool touch_rank_menu(const engine::TouchEvent& e);
    void drawRow(int n, int rank, const nlohmann::json& row);
    void placeNameAndCountry(engine::Text* name, engine::Text* country, float room) const;
    int currentLength() const;

    App& app_;
    engine::Engine& eng_;
    std::shared_ptr<engine::Image> background_;
    engine::GroupPtr offlineNotice_;
    engine::GroupPtr rows_;
    float countryX_ = 0, playerX_ = 0, genderX_ = 0, ageX_ = 0, scoreX_ = 0;
    int length_ = 0;
    int first_ = 1;
    int last_ = kPageRows;
    float startY_ = 0;
    std::optional<float> endY_;
};

}  // namespace wordlark
