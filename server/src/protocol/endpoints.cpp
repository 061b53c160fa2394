/*
 * Turns raw request text into checked values, calls the RankingService with them and maps its
 * answer to a Reply. The endpoints that take a form and a key work in one order: decode the form,
 * compare its field set, parse the values, hash the key, call the service. Each step returns at
 * the first failure, so the service is not reached by a malformed request, and such a request gets
 * 400 even when its key is missing too. Whether a key fits a player is decided by the service, not
 * here.
 */
#include "protocol/endpoints.h"

#include <algorithm>
#include <initializer_list>

#include "common/error_log.h"
#include "common/request_log.h"
#include "protocol/base64.h"
#include "protocol/form_decoder.h"
#include "protocol/jpeg_check.h"
#include "protocol/player_fields.h"

namespace rankd {
namespace {

Reply badRequest(std::string_view reason) {
    return Reply::text(kStatusBadRequest, "bad request: " + std::string(reason));
}
Reply forbidden() { return Reply::text(kStatusForbidden, "forbidden"); }
Reply ok() { return Reply::text(kStatusOk, "ok"); }

// A form with exactly the fields in `names` (in any order), or the reason why not.
std::string_view checkFieldSet(const DecodedForm& form, std::initializer_list<std::string_view> names) {
    // decodeForm has already refused repeated names, so passing both loops means that the form
    // holds each listed name once and nothing else.
    for (const FormField& field : form.fields) {
        if (std::find(names.begin(), names.end(), field.name) == names.end()) return "unexpected field";
    }
    for (const std::string_view name : names) {
        if (form.find(name) == nullptr) return "missing field";
    }
    return {};
}

// Field values of a form whose field set was checked.
std::string_view field(const DecodedForm& form, std::string_view name) { return *form.find(name); }

// Either `profile` is set and `error` is empty, or `profile` is empty and `error` names the first
// field that failed. The view points to a string literal, so it outlives the form.
struct ProfileOrError {
    std::optional<PlayerProfile> profile;
    std::string_view error;
};

// Call this only after checkFieldSet has accepted a set with these four names: field()
// dereferences what find() returns, which is null for an absent field.
ProfileOrError parseProfile(const DecodedForm& form) {
    auto name = decodePlayerName(field(form, "playername"));
    if (!name) return {std::nullopt, "playername"};
    auto country = decodeCountryCode(field(form, "country"));
    if (!country) return {std::nullopt, "country"};
    const auto age = parseDecimal(field(form, "age"), 0, kMaxAge);
    if (!age) return {std::nullopt, "age"};
    auto gender = parseGender(field(form, "gender"));
    if (!gender) return {std::nullopt, "gender"};
    return {PlayerProfile{std::move(*name), std::move(*country), static_cast<int>(*age), std::move(*gender)},
            {}};
}

// A missing header and a key that hashPlayerKey does not accept both give nothing, so callers
// handle the two cases with one check.
std::optional<KeyHash> keyHashOf(std::optional<std::string_view> playerKey) {
    return playerKey ? hashPlayerKey(*playerKey) : std::nullopt;
}

// Tests for granted, so any other value of Access ends in 403.
Reply grantedOrForbidden(Access access) { return access == Access::granted ? ok() : forbidden(); }

// Shared by both playerRank variants, so a rank reads the same whether it was waited for or
// delivered later.
Reply rankReply(std::optional<std::uint64_t> rank) {
    if (!rank) return Reply::text(kStatusNotFound, "unknown player");
    return Reply::text(kStatusOk, std::to_string(*rank));
}

}  // namespace

Reply Endpoints::playerInsert(std::string_view query, std::optional<std::string_view> playerKey) {
    const DecodedForm form = decodeForm(query);
    if (!form.ok()) return badRequest(form.error);
    // The flag is looked up before the field set is checked, because it decides which set applies.
    // It is then listed again in each set, or it would count as unexpected.
    const std::string* flag = form.find("flag");
    if (flag == nullptr) return badRequest("missing flag");

    if (*flag == "1") {
        if (const auto error = checkFieldSet(form, {"flag", "playername", "country", "age", "gender"});
            !error.empty()) {
            return badRequest(error);
        }
        const auto parsed = parseProfile(form);
        if (!parsed.profile) return badRequest(parsed.error);
        const auto keyHash = keyHashOf(playerKey);
        // Registration answers 400 for an unusable key, while the other flags answer 403: there is
        // no stored key yet that it could fail to match, so the request itself is incomplete.
        if (!keyHash) return badRequest("registration needs an X-Player-Key of 32 lower-case hex digits");
        return Reply::text(kStatusOk, std::to_string(service_.registerPlayer(*parsed.profile, *keyHash)));
    }
    if (*flag == "2") {
        if (const auto error =
                checkFieldSet(form, {"flag", "playername", "country", "age", "gender", "id", "withphoto"});
            !error.empty()) {
            return badRequest(error);
        }
        const auto parsed = parseProfile(form);
        if (!parsed.profile) return badRequest(parsed.error);
        const auto id = parsePlayerId(field(form, "id"));
        if (!id) return badRequest("id");
        if (!parseDecimal(field(form, "withphoto"), 0, 1)) return badRequest("withphoto");
        const auto keyHash = keyHashOf(playerKey);
        if (!keyHash) return forbidden();
        return grantedOrForbidden(service_.updateProfile(*id, *keyHash, *parsed.profile));
    }
    if (*flag == "3") {
        if (const auto error = checkFieldSet(form, {"flag", "total_score", "level_reached", "id"});
            !error.empty()) {
            return badRequest(error);
        }
        const auto totalScore = parseDecimal(field(form, "total_score"), 0, kMaxTotalScore);
        if (!totalScore) return badRequest("total_score");
        const auto level = parseDecimal(field(form, "level_reached"), kMinLevel, kMaxLevel);
        if (!level) return badRequest("level_reached");
        const auto id = parsePlayerId(field(form, "id"));
        if (!id) return badRequest("id");
        const auto keyHash = keyHashOf(playerKey);
        if (!keyHash) return forbidden();
        // The narrowing to int loses nothing, since parseDecimal has already held the level
        // between kMinLevel and kMaxLevel.
        return grantedOrForbidden(service_.submitScore(*id, *keyHash, *totalScore, static_cast<int>(*level)));
    }
    return badRequest("flag");
}

std::variant<PlayerId, Reply> Endpoints::rankQuery(std::string_view query) {
    const DecodedForm form = decodeForm(query);
    if (!form.ok()) return badRequest(form.error);
    if (const auto error = checkFieldSet(form, {"playerid"}); !error.empty()) return badRequest(error);
    const auto id = parsePlayerId(field(form, "playerid"));
    if (!id) return badRequest("playerid");
    return *id;
}

Reply Endpoints::playerRank(std::string_view query) {
    auto parsed = rankQuery(query);
    // get_if gives a pointer only when the variant holds a Reply, so past this line
    // std::get<PlayerId> cannot throw.
    if (auto* refused = std::get_if<Reply>(&parsed)) return std::move(*refused);
    return rankReply(service_.rankOf(std::get<PlayerId>(parsed)));
}

void Endpoints::playerRank(std::string_view query, const AnswerPlaces& places,
                           std::function<void(Reply)> done) {
    auto parsed = rankQuery(query);
    // A refused query calls `done` at once, inside this call, before playerRank returns. Callers
    // must therefore be ready for the reply before they get control back.
    if (auto* refused = std::get_if<Reply>(&parsed)) return done(std::move(*refused));
    service_.askRank(std::get<PlayerId>(parsed), places,
                     [done](std::optional<std::uint64_t> rank, std::exception_ptr failure) {
                         if (!failure) return done(rankReply(rank));
                         // Rethrowing is the way to sort an exception_ptr by type. StorageError
                         // stands first because a handler for std::exception placed before it
                         // would also catch types derived from that. The details go to the log;
                         // the client gets a short fixed text.
                         try {
                             std::rethrow_exception(failure);
                         } catch (const StorageError& error) {
                             logError(ErrorKind::storage, error.what());
                             done(Reply::text(kStatusServerError, "storage error"));
                         } catch (const std::exception& error) {
                             logError(ErrorKind::internal, error.what());
                             done(Reply::text(kStatusServerError, "internal error"));
                         }
                     });
}

Reply Endpoints::rankingAll(std::string_view query) {
    const DecodedForm form = decodeForm(query);
    if (!form.ok()) return badRequest(form.error);
    if (!form.fields.empty()) return badRequest("unexpected field");
    RankingList list = service_.rankingList();
    // The JSON goes into the fourth member of Reply and the second stays empty, unlike the photo
    // in downloadPhoto, which travels in the second.
    return {kStatusOk, {}, kJsonType, std::move(list.json), list.stale};
}

Reply Endpoints::health() {
    const ServiceHealth health = service_.health();
    // An incomplete ranking still counts as healthy: it changes only the last line, not the
    // status. With storage up and ranking down the body is "failing", "storage: answering",
    // "ranking: not answering", and the status is 503.
    std::string body = std::string(health.storage && health.ranking ? "ok" : "failing") +
                       "\nstorage: " + (health.storage ? "answering" : "not answering") + "\nranking: " +
                       (!health.ranking          ? "not answering"
                        : health.rankingComplete ? "answering"
                                                 : "answering, ranks from the storage until it is complete") +
                       "\n";
    return Reply::text(health.storage && health.ranking ? kStatusOk : kStatusUnavailable, std::move(body));
}

Reply Endpoints::uploadPhoto(std::string_view formBody, std::optional<std::string_view> playerKey) {
    const DecodedForm form = decodeForm(formBody);
    if (!form.ok()) return badRequest(form.error);
    if (const auto error = checkFieldSet(form, {"image_file", "image_filename"}); !error.empty()) {
        return badRequest(error);
    }
    const std::string_view fileName = field(form, "image_filename");
    if (!fileName.ends_with(kPhotoSuffix)) return badRequest("image_filename");
    // The id is what stands before the suffix: "7.jpg" gives "7". Testing ends_with first keeps
    // the subtraction from wrapping below zero on a name shorter than the suffix.
    const auto id = parsePlayerId(fileName.substr(0, fileName.size() - kPhotoSuffix.size()));
    if (!id) return badRequest("image_filename");
    // The image is decoded only once the id has parsed, and its JPEG structure is checked on the
    // decoded bytes. The key comes last, so a bad image gets 400 whatever the key is.
    const auto jpeg = decodeBase64(field(form, "image_file"));
    if (!jpeg) return badRequest("image_file is not Base64");
    if (!isWellFormedJpeg(*jpeg)) return badRequest("image_file is not a JPEG image");
    const auto keyHash = keyHashOf(playerKey);
    if (!keyHash) return forbidden();
    return grantedOrForbidden(service_.savePhoto(*id, *keyHash, *jpeg));
}

Reply Endpoints::deletePlayer(std::string_view formBody, std::optional<std::string_view> playerKey) {
    const DecodedForm form = decodeForm(formBody);
    if (!form.ok()) return badRequest(form.error);
    if (const auto error = checkFieldSet(form, {"id"}); !error.empty()) return badRequest(error);
    const auto id = parsePlayerId(field(form, "id"));
    if (!id) return badRequest("id");
    const auto keyHash = keyHashOf(playerKey);
    if (!keyHash) return forbidden();
    if (service_.deletePlayer(*id, *keyHash) == Access::refused) return forbidden();
    // Reached only when the service did not refuse. The log line leaves out the id.
    writeLogLine("players: one deleted with its key");
    return Reply::text(kStatusOk, "deleted");
}

Reply Endpoints::downloadPhoto(std::string_view idText, std::optional<std::string_view> playerKey) {
    const auto id = parsePlayerId(idText);
    if (!id) return badRequest("player id");
    const auto keyHash = keyHashOf(playerKey);
    if (!keyHash) return forbidden();
    PhotoAnswer answer = service_.loadPhoto(*id, *keyHash);
    // Access is tested before the photo, so a caller with the wrong key gets 403 and does not
    // learn whether a photo exists.
    if (answer.access == Access::refused) return forbidden();
    if (!answer.jpeg) return Reply::text(kStatusNotFound, "no photo");
    return {kStatusOk, std::move(*answer.jpeg), kJpegType, {}};
}

}  // namespace rankd
