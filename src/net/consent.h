#pragma once
// A grown-up's answer to whether the child plays on the public ranking board, as the player record keeps
// it: `consent` ("board" or "device"; absent: not asked), `consent_date` ("YYYY-MM-DD") and
// `consent_photo` (whether the photo may be uploaded too). Pure functions; files from before these keys
// read as "not asked" and keep every other key.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wordlark {

enum class ConsentAnswer {
    NotAsked,  // nothing about the child leaves the device
    Board,     // the child plays on the ranking board
    Device,    // everything stays on this device
};

struct Consent {
    ConsentAnswer answer = ConsentAnswer::NotAsked;
    std::string date;    // "YYYY-MM-DD" of the answer; empty when not asked or not recorded
    bool photo = false;  // the photo may be uploaded (only with Board)

    bool sharesWithBoard() const { return answer == ConsentAnswer::Board; }
    bool sharesPhoto() const { return sharesWithBoard() && photo; }
};

inline constexpr const char* kConsentBoard = "board";
inline constexpr const char* kConsentDevice = "device";

// "board" or "device"; nothing for any other text.
std::optional<ConsentAnswer> consentAnswerFromText(std::string_view text);
const char* consentText(ConsentAnswer answer);  // "board", "device", "" for NotAsked

// The answer the first element of `playerinfo` holds. A missing or unknown `consent` is not asked; a
// `consent_photo` that is not the boolean true is no photo.
Consent consentFromRecord(const nlohmann::json& playerinfo);

// `record` (an object) with the answer written into its three keys; NotAsked removes them.
nlohmann::json withConsent(nlohmann::json record, const Consent& consent);

// The calendar date of `secondsSinceEpoch` (UTC) as "YYYY-MM-DD".
std::string consentDate(long long secondsSinceEpoch);

}  // namespace wordlark
