#pragma once
// The three categories of words: their descriptors (the record that a grid or the quiz hub hands to the
// next screen as its parameters), the vocabulary list file of each, and the file names derived from an
// item's word.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {
class Console;
}

namespace wordlark {

class utility;

struct CategoryDescriptor {
    std::string cate_type;    // "animals", "fruits" or "food"
    std::string home_screen;  // scene name of the category's grid
    std::string image_path;   // folder prefix of the pictures, ending in "/"
    std::string sound_path;   // folder prefix of the spoken words, ending in "/"
};

// The three descriptors, in menu order: animals, fruits, food.
const std::array<CategoryDescriptor, 3>& categoryDescriptors();

// The descriptor of a category key; nullptr for any other key.
const CategoryDescriptor* descriptorFor(std::string_view cate_type);
// The descriptor named by the `cate_type` of screen parameters; nullptr when the parameters name none of
// the three.
const CategoryDescriptor* descriptorFromParams(const nlohmann::json& params);
// The descriptor as screen parameters: an object with its four fields.
nlohmann::json toParams(const CategoryDescriptor& d);

// The vocabulary list file of a category key ("fruits" reads "fruit.json"); empty for an unknown key.
std::string listFileFor(std::string_view cate_type);
// The background picture shared by a category's grid and its cards; empty for an unknown key.
std::string backgroundFor(std::string_view cate_type);

// Decodes the category's list file from the resource folder. A missing, unreadable or non-array file
// gives a console line and an empty list.
nlohmann::json readVocabularyList(const utility& util, engine::Console& console, std::string_view cate_type);

// Items of a list, by position from 1; nullptr outside 1..length or when the list is no array.
const nlohmann::json* itemAt(const nlohmann::json& list, int position);
// Length of a list (0 when it is no array).
int listLength(const nlohmann::json& list);

// The item's `en` as stored ("" when absent or not text).
std::string itemEnglish(const nlohmann::json& item);
// The item word: `en` with A..Z turned into a..z, nothing else changed.
std::string itemWord(const nlohmann::json& item);
// The item's `sound` flag; absent or not a boolean counts as false.
bool itemHasCry(const nlohmann::json& item);
// The item's translation for the interface language: `zh-Hans` for "zh-Hans", `zh-Hant` otherwise.
std::string itemTranslation(const nlohmann::json& item, std::string_view lang);

// File names in the resource folder, joined without any separator added.
std::string pictureFile(const CategoryDescriptor& d, std::string_view word);    // image_path + word + ".png"
std::string wordSoundFile(const CategoryDescriptor& d, std::string_view word);  // sound_path + word + ".mp3"
std::string cryFile(std::string_view word);  // "animals_sound/" + word + ".mp3"
std::string letterSoundFile(char letter);    // "letter_sound/" + letter + ".mp3"

}  // namespace wordlark
