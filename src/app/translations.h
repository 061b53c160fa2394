#pragma once
// The table of interface strings: one text per key and language. Keys are case-sensitive and may hold
// spaces ("Total Score"). Every key has the twelve columns of `kLanguageColumns` except "Level", which has
// only "en", "zh-Hant" and "zh-Hans". No cell holds an empty text.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace wordlark {

inline constexpr std::array<std::string_view, 12> kLanguageColumns{
    "en", "zh-Hant", "zh-Hans", "ko", "ja", "es", "fr", "de", "no", "it", "ru", "pt",
};

// The text of `key` in `lang`; empty for an unknown key or a column the key does not have. There is no
// fallback to another language.
std::string_view translate(std::string_view key, std::string_view lang);

// True when the table has a text for `key` in `lang`.
bool hasColumn(std::string_view key, std::string_view lang);

// Every key of the table, in table order.
std::span<const std::string_view> translationKeys();

// The app's own texts beside that table (the grown-ups' check, the consent step, the hub's "on this
// device", the sticker book's page names, the parent area and the children picker), in the three
// interface languages "en", "zh-Hant" and "zh-Hans";
// any other language reads the English text, an unknown key reads empty. A text may hold "{}" where the
// caller puts a value.
std::string_view uiText(std::string_view key, std::string_view lang);
// `uiText` with its first "{}" replaced by `value`.
std::string uiText(std::string_view key, std::string_view lang, std::string_view value);
std::span<const std::string_view> uiTextKeys();

}  // namespace wordlark
