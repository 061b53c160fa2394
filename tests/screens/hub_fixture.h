#pragma once
// Shared set-up for the quiz hub, ranking board and profile screen tests: the app with the shipped
// resources and player files of the test's own in the documents folder, opened on one screen.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/harness.h"

namespace wordlark::testing {

struct PlayerFiles {
    nlohmann::json playerinfo = nlohmann::json::array({nlohmann::json{{"connected", false}}});
    nlohmann::json levels = nlohmann::json::array(
        {{{"highscore", 300}, {"complete", true}}, {{"highscore", 0}, {"complete", false}}});
    nlohmann::json ranking = nlohmann::json::array();
};

// `count` rows "Player1".. with country, gender, age and score.
inline nlohmann::json rankingRows(int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back({{"playername", "Player" + std::to_string(i)},
                        {"country", "TW"},
                        {"country_name", "Taiwan"},
                        {"gender", i % 2 ? "M" : "F"},
                        {"age", 5 + i % 6},
                        {"total_score", 5000 - 100 * i}});
    return rows;
}

inline nlohmann::json connectedRecord(long long id, const std::string& name = "Mia",
                                      const std::string& gender = "F", int age = 7) {
    return {{"connected", true},     {"playername", name}, {"country", "TW"},
            {"city", "Taipei"},      {"age", age},         {"gender", gender},
            {"mysql_player_id", id}, {"playerid", id},     {"rank_position", 0}};
}

// Boots the app with `files` in a documents folder that outlives the harness (so a test can restart).
class PlayerFilesApp {
public:
    explicit PlayerFilesApp(const PlayerFiles& files, HarnessOptions options = {},
                            const std::string& documents = {})
        : documents_(documents.empty() ? dir_.path() : documents) {
        if (documents.empty()) {
            writeFile(documents_ + "/playerinfo.json", files.playerinfo.dump());
            writeFile(documents_ + "/levels.json", files.levels.dump());
            writeFile(documents_ + "/ranking_data.json", files.ranking.dump());
        }
        options.documentsDir = documents_;
        harness_ = std::make_unique<Harness>(options);
    }
    Harness& h() { return *harness_; }
    // The current child's folder once the app runs (the files written here first are moved into it).
    std::string documents() const { return harness_ ? harness_->documents() : documents_; }
    // Ends the run of the app and starts a new one on the same documents folder.
    void restart(HarnessOptions options = {}) {
        harness_.reset();
        options.documentsDir = documents_;
        harness_ = std::make_unique<Harness>(options);
    }
    // Opens a screen straight from the main menu, as its button does, and waits for the transition.
    bool open(const std::string& screen) {
        harness_->eng().scenes.gotoScene(screen, {engine::Transition::SlideLeft, 100, {}});
        return harness_->waitForScene(screen);
    }

private:
    TempDir dir_;
    std::string documents_;
    std::unique_ptr<Harness> harness_;
};

// Every request sent so far whose URL contains `part`.
inline std::vector<engine::HttpRequest> sentTo(Harness& h, const std::string& part) {
    std::vector<engine::HttpRequest> out;
    for (const auto& r : h.http().sent)
        if (r.url.find(part) != std::string::npos) out.push_back(r);
    return out;
}

}  // namespace wordlark::testing
