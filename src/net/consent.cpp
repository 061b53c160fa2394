/*
 * Moves the consent answer between the player record's JSON and a struct, and formats the date
 * that goes with it. Reading starts from "not asked" and leaves that only for a known answer text;
 * writing sets the three keys together or removes them together.
 */
#include "net/consent.h"

#include <cstdio>

namespace wordlark {

std::optional<ConsentAnswer> consentAnswerFromText(std::string_view text) {
    if (text == kConsentBoard) return ConsentAnswer::Board;
    if (text == kConsentDevice) return ConsentAnswer::Device;
    return std::nullopt;
}

const char* consentText(ConsentAnswer answer) {
    switch (answer) {
        case ConsentAnswer::Board:
            return kConsentBoard;
        case ConsentAnswer::Device:
            return kConsentDevice;
        case ConsentAnswer::NotAsked:
            break;
    }
    return "";
}

Consent consentFromRecord(const nlohmann::json& playerinfo) {
    Consent c;
    if (!playerinfo.is_array() || playerinfo.empty() || !playerinfo.front().is_object()) return c;
    const nlohmann::json& record = playerinfo.front();
    const auto answer = record.find("consent");
    if (answer == record.end() || !answer->is_string()) return c;
    const std::optional<ConsentAnswer> a = consentAnswerFromText(answer->get<std::string>());
    // Leaving here means a date or photo flag without a known answer is ignored.
    if (!a) return c;
    c.answer = *a;
    if (const auto date = record.find("consent_date"); date != record.end() && date->is_string())
        c.date = date->get<std::string>();
    if (const auto photo = record.find("consent_photo"); photo != record.end() && photo->is_boolean())
        c.photo = photo->get<bool>();
    return c;
}

nlohmann::json withConsent(nlohmann::json record, const Consent& consent) {
    if (!record.is_object()) record = nlohmann::json::object();
    if (consent.answer == ConsentAnswer::NotAsked) {
        for (const char* key : {"consent", "consent_date", "consent_photo"}) record.erase(key);
        return record;
    }
    record["consent"] = consentText(consent.answer);
    record["consent_date"] = consent.date;
    // Stores the effective permission, not the raw flag: a Device answer with photo set writes
    // false.
    record["consent_photo"] = consent.sharesPhoto();
    return record;
}

std::string consentDate(long long secondsSinceEpoch) {
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
    long long days = secondsSinceEpoch / 86400;
    // Division cuts toward zero, so times before 1970 need a step down: -1 second gives day 0,
    // corrected to -1, which is 1969-12-31.
    if (secondsSinceEpoch % 86400 < 0) --days;
    // Counts from 0000-03-01 instead, which puts the leap day at the end of each counted year.
    days += 719468;
    // Whole 400-year cycles of 146097 days, rounded down for negative days too.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // Year within the cycle, 0 to 399; the extra terms take out leap days before dividing by 365.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and January and February belong to the next civil year. Day 0
    // of 1970 gives doe 135080, yoe 369, doy 306, mp 10: month 1, day 1, year 369 + 1600 + 1 =
    // 1970.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", static_cast<int>(y), static_cast<int>(m),
                  static_cast<int>(d));
    return out;
}

}  // namespace wordlark
