#pragma once
// Test support for the picture cards: a resource folder with chosen words at the front of each list and
// empty recordings for every sound the cards can ask for (the headless audio plays only files that exist),
// and helpers to open a grid or a card and to reach the moments of a card's life.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/category.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "support/screen_readers.h"

namespace wordlark::testing {

inline nlohmann::json word(const std::string& en, std::optional<bool> sound = std::nullopt) {
    nlohmann::json item{{"en", en}, {"zh-Hant", en + "-繁"}, {"zh-Hans", en + "-简"}};
    if (sound) item["sound"] = *sound;
    return item;
}

// `front` followed by generated words up to `count` items.
inline nlohmann::json listOf(std::vector<nlohmann::json> front, const std::string& prefix, int count) {
    nlohmann::json list = nlohmann::json::array();
    for (auto& item : front) list.push_back(std::move(item));
    nlohmann::json rest = generatedList(prefix, count, false);
    for (size_t i = list.size(); i < static_cast<size_t>(count); ++i) list.push_back(rest[i]);
    return list;
}

inline void touchFile(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
}

// A resource folder holding `content` and an (empty) recording for every sound of every item.
struct CardsResources {
    explicit CardsResources(FixtureContent content = {}) {
        if (content.animals.is_null()) content.animals = generatedList("ani", content.animalsCount, true);
        if (content.fruit.is_null()) content.fruit = generatedList("fru", content.fruitCount, false);
        if (content.food.is_null()) content.food = generatedList("foo", content.foodCount, false);
        path = writeResourceFixture(dir.path() + "/res", content);
        for (const char* m : {"music/Day_With_Kate_060_sec_mp3.mp3", "music/claphand.mp3", "music/bad.mp3"})
            touchFile(path + "/" + m);
        for (char c = 'a'; c <= 'z'; ++c) touchFile(path + "/" + letterSoundFile(c));
        const std::pair<const char*, const nlohmann::json*> lists[] = {
            {"animals", &content.animals}, {"fruits", &content.fruit}, {"food", &content.food}};
        for (const auto& [cate, list] : lists) {
            const CategoryDescriptor& d = *descriptorFor(cate);
            for (const auto& item : *list) {
                touchFile(path + "/" + wordSoundFile(d, itemWord(item)));
                touchFile(path + "/" + cryFile(itemWord(item)));
            }
        }
    }
    TempDir dir;
    std::string path;
};

constexpr double kCrossFadeMs = 250;

// Opens the card viewer on item `position` of a category, as a grid does; returns the time the card
// was built (the show happens at once, before the cross-fade).
inline double openCard(Harness& h, const std::string& cate, int position) {
    h.app().myapp.img_index = position;
    double t0 = h.now();
    h.eng().scenes.gotoScene("scr_vocabulary",
                             {engine::Transition::CrossFade, kCrossFadeMs, toParams(*descriptorFor(cate))});
    return t0;
}

inline void openGrid(Harness& h, const std::string& scene) {
    h.eng().scenes.gotoScene(scene, {engine::Transition::SlideLeft, 100, {}});
    ASSERT_TRUE(h.waitForScene(scene));
}

// Moments of a card of n letters, in ms after it was built.
inline double wordSpokenAt(int n) { return n * 1000.0 + 1500; }
inline double leadInAt(int n) { return wordSpokenAt(n) + 300; }
inline double exerciseAt(int n) { return leadInAt(n) + 2000; }

// Runs the clock until `ms` after `t0`.
inline void runUntil(Harness& h, double t0, double ms) {
    double target = t0 + ms;
    if (target > h.now()) h.advance(target - h.now());
}

// The text of the title on the card layer.
inline std::string cardTitle(Harness& h) {
    for (const auto& o : h.eng().stage.overlay->children()) {
        if (!o->isGroup()) continue;
        for (const auto& c : static_cast<engine::Group&>(*o).children())
            if (auto* t = dynamic_cast<engine::Text*>(c.get()); t && t->text().find(' ') != std::string::npos)
                return t->text();
    }
    return {};
}

// The letter texts on the card layer, in slot order (by their position tag).
inline std::vector<engine::Text*> slotTexts(Harness& h) {
    std::vector<engine::Text*> out;
    for (const auto& o : h.eng().stage.overlay->children()) {
        if (!o->isGroup()) continue;
        for (const auto& c : static_cast<engine::Group&>(*o).children())
            if (auto* t = dynamic_cast<engine::Text*>(c.get()); t && t->number > 0) out.push_back(t);
    }
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->number < b->number; });
    return out;
}

inline std::string slotString(Harness& h) {
    std::string s;
    for (auto* t : slotTexts(h)) s += t->text();
    return s;
}

// Key j of the on-screen keyboard (1 "a" .. 26 "z").
inline std::string keyPicture(char letter) {
    return "images/keyboard/" + std::to_string(letter - 'a' + 1) + ".png";
}

}  // namespace wordlark::testing
