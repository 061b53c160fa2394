/*
 * Two constant tables, both keyed by cate_type, answer every question about a category: one holds
 * the descriptors passed between screens, the other the list and background files. The key travels
 * inside screen parameters and is looked up again on arrival, so the tables must agree on its
 * spelling. Items stay raw JSON, and the item functions turn absent or wrongly typed fields into
 * empty or false values instead of failing.
 */
#include "app/category.h"

#include "app/utility.h"
#include "engine/console.h"

namespace wordlark {

namespace {

// The strings are built during static initialisation, so initialisers of globals in other source
// files must not rely on this table.
const std::array<CategoryDescriptor, 3> kDescriptors{{
    {"animals", "scr_animals_list", "images/animals/", "english/animal/"},
    {"fruits", "scr_fruit_list", "images/fruit/", "english/fruit/"},
    {"food", "scr_food_list", "images/food/", "english/food/"},
}};

struct CategoryFiles {
    std::string_view cate_type;
    std::string_view listFile;
    std::string_view background;
};

// Each key must match one in kDescriptors exactly; a category added to just one table would have a
// descriptor but no list, or the reverse.
constexpr std::array<CategoryFiles, 3> kFiles{{
    {"animals", "animals.json", "images/bg_animal_menu3.png"},
    {"fruits", "fruit.json", "images/bg_fruit.png"},
    {"food", "food.json", "images/bg_food.png"},
}};

const CategoryFiles* filesFor(std::string_view cate_type) {
    for (const auto& f : kFiles)
        if (f.cate_type == cate_type) return &f;
    return nullptr;
}

constexpr std::string_view kCryFolder = "animals_sound/";
constexpr std::string_view kLetterFolder = "letter_sound/";
constexpr std::string_view kPictureExt = ".png";
constexpr std::string_view kSoundExt = ".mp3";

std::string join(std::string_view a, std::string_view b, std::string_view c) {
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

// The type is tested before get, which throws on a value that is not a string; a number under `en`
// therefore reads as "".
std::string stringField(const nlohmann::json& item, const char* key) {
    if (!item.is_object()) return {};
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

const std::array<CategoryDescriptor, 3>& categoryDescriptors() { return kDescriptors; }

const CategoryDescriptor* descriptorFor(std::string_view cate_type) {
    for (const auto& d : kDescriptors)
        if (d.cate_type == cate_type) return &d;
    return nullptr;
}

// Just the key is read back; the other fields come from the table, so changed paths in the
// parameters have no effect.
const CategoryDescriptor* descriptorFromParams(const nlohmann::json& params) {
    return descriptorFor(stringField(params, "cate_type"));
}

nlohmann::json toParams(const CategoryDescriptor& d) {
    return {{"cate_type", d.cate_type},
            {"home_screen", d.home_screen},
            {"image_path", d.image_path},
            {"sound_path", d.sound_path}};
}

std::string listFileFor(std::string_view cate_type) {
    const auto* f = filesFor(cate_type);
    return f ? std::string(f->listFile) : std::string();
}

std::string backgroundFor(std::string_view cate_type) {
    const auto* f = filesFor(cate_type);
    return f ? std::string(f->background) : std::string();
}

// Each failure returns an empty array, never null, so itemAt and listLength work on the result
// without a check.
nlohmann::json readVocabularyList(const utility& util, engine::Console& console, std::string_view cate_type) {
    std::string file = listFileFor(cate_type);
    if (file.empty()) {
        console.line("unknown category \"" + std::string(cate_type) + "\"; the list is empty");
        return nlohmann::json::array();
    }
    auto text = util.jsonFile(file);
    if (!text) {
        console.line("vocabulary list " + file + " is missing; the list is empty");
        return nlohmann::json::array();
    }
    nlohmann::json list = utility::parseJson(text);
    if (!list.is_array()) {
        console.line("vocabulary list " + file + " is not a JSON array; the list is empty");
        return nlohmann::json::array();
    }
    return list;
}

// The pointer refers into `list`, so it holds only while that list lives unchanged. With three
// items, position 3 gives index 2, while 0 and 4 give nullptr.
const nlohmann::json* itemAt(const nlohmann::json& list, int position) {
    if (!list.is_array() || position < 1 || static_cast<size_t>(position) > list.size()) return nullptr;
    return &list[static_cast<size_t>(position - 1)];
}

int listLength(const nlohmann::json& list) { return list.is_array() ? static_cast<int>(list.size()) : 0; }

std::string itemEnglish(const nlohmann::json& item) { return stringField(item, "en"); }

std::string itemWord(const nlohmann::json& item) {
    std::string w = itemEnglish(item);
    // Works on bytes and ignores the locale: "Polar Bear" becomes "polar bear", keeping its space,
    // and UTF-8 letters outside ASCII pass through untouched. File names are built from words, so
    // changing this rule changes which files are looked for.
    for (char& c : w)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return w;
}

bool itemHasCry(const nlohmann::json& item) {
    if (!item.is_object()) return false;
    auto it = item.find("sound");
    return it != item.end() && it->is_boolean() && it->get<bool>();
}

std::string itemTranslation(const nlohmann::json& item, std::string_view lang) {
    return stringField(item, lang == "zh-Hans" ? "zh-Hans" : "zh-Hant");
}

std::string pictureFile(const CategoryDescriptor& d, std::string_view word) {
    return join(d.image_path, word, kPictureExt);
}
std::string wordSoundFile(const CategoryDescriptor& d, std::string_view word) {
    return join(d.sound_path, word, kSoundExt);
}
std::string cryFile(std::string_view word) { return join(kCryFolder, word, kSoundExt); }
std::string letterSoundFile(char letter) {
    // The view covers one char of the parameter and needs no terminator; join copies it before the
    // parameter goes.
    return join(kLetterFolder, std::string_view(&letter, 1), kSoundExt);
}

}  // namespace wordlark
