/*
 * Turns each operation on the ranking service into one HTTP request, and the answer into a small
 * result struct. A method builds the address or form body, adds the player key header where the
 * request acts for a player, and passes http_ a handler. That handler classes the answer, may
 * write a console line and then calls the caller's callback if there is one. Registration belongs
 * before the other player requests, because it creates the key file that addPlayerKey reads for
 * them. Most handlers write to console_ through the client, so the client must still exist when
 * they run.
 */
#include "net/ranking_client.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "net/encoding.h"
#include "net/player_key.h"

namespace wordlark {

namespace {

constexpr const char* kInsertPath = "player_insert.php";
constexpr const char* kRankPath = "player_rank.php";
constexpr const char* kDeletePath = "player_delete.php";
constexpr const char* kRankingPath = "ranking_all.php";
constexpr const char* kPhotoSuffix = ".jpg";
constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr std::string_view kSpaces = " \t\r\n\v\f";
constexpr std::size_t kExcerptBytes = 40;

constexpr const char* kNetworkError = "Network error!";
constexpr const char* kDownloadFailed = "Network error - download failed";

// A name or a country code as it travels: Base64 of its bytes, then percent-encoded.
std::string encodedText(std::string_view text) { return percentEncode(base64Encode(text)); }

// The registration's answer as a player id: a decimal number of digits only, whitespace around it
// allowed, from 1 up to the largest 64-bit signed integer.
std::optional<long long> playerIdFromAnswer(std::string_view body) {
    // Trims by position: for " 42\r\n" first is 1 and last is 2, so the text left is "42". A blank
    // or empty body has no first position and ends here.
    const std::size_t first = body.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t last = body.find_last_not_of(kSpaces);
    const std::string_view text = body.substr(first, last - first + 1);
    // This check also turns away signs, which matters for "-5" because from_chars would read a
    // minus. Inner spaces, as in "4 2", fail here too.
    if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // A number too large for 64 bits, such as 9223372036854775808, comes back with an error from
    // from_chars. Zero passes the digit check and is refused only here; "007" is accepted as 7.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return static_cast<long long>(id);
}

// The start of an answer, printable, for a diagnostic line.
std::string excerpt(std::string_view body) {
    std::string out;
    // substr clamps the length, so a body shorter than the limit is taken whole.
    for (const char ch : body.substr(0, kExcerptBytes)) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x20 && c < 0x7F ? ch : '?');
    }
    // A body of exactly 40 bytes is shown without dots; one of 41 shows 40 and the dots.
    if (body.size() > kExcerptBytes) out += "...";
    return out;
}

// The player key for a registration: the stored one, or a new one saved first. Nothing (and a console
// line) when neither can be had.
std::optional<std::string> registrationKey(const PlayerKeyFile& file, engine::System& system,
                                           engine::Console& console) {
    PlayerKeyFile::Loaded loaded = file.load();
    if (loaded.status == PlayerKeyFile::Status::Ok) return std::move(loaded.key);
    // Stopping here keeps the save below from replacing a file whose key could not be read. A
    // missing or malformed file goes on to get a new key.
    if (loaded.status == PlayerKeyFile::Status::Unreadable) {
        console.line(std::string("registration not sent: ") + kPlayerKeyFile + " cannot be read");
        return std::nullopt;
    }
    if (loaded.status == PlayerKeyFile::Status::Malformed)
        console.line(std::string(kPlayerKeyFile) + " is malformed; a new player key replaces it");
    std::optional<std::string> key = newPlayerKey(system);
    if (!key) {
        console.line("registration not sent: no random source for the player key");
        return std::nullopt;
    }
    std::string error;
    // The key must be on disk before it is sent. Otherwise the service would know a key that later
    // requests could not load again.
    if (!file.save(*key, &error)) {
        console.line(std::string("registration not sent: cannot save ") + kPlayerKeyFile + ": " + error);
        return std::nullopt;
    }
    return key;
}

// Looks at the status only when there was an answer. A redirect such as 302 counts as Refused,
// since just 200 to 299 is success. NotSent never comes from here; it is the default of a result
// made without a request.
Outcome outcomeOf(const engine::HttpAnswer& answer) {
    if (answer.networkError) return Outcome::NetworkError;
    return isSuccessStatus(answer.status) ? Outcome::Answered : Outcome::Refused;
}

// Copies the status and body, so the result does not depend on the answer object that the handler
// was lent.
WriteResult writeResultOf(const engine::HttpAnswer& answer) {
    return {outcomeOf(answer), answer.status, answer.body};
}

// The console line for a write the service did not take.
std::string refusalLine(const char* what, const WriteResult& r) {
    return std::string(what) + " refused: the service answered " + std::to_string(r.status) + ": \"" +
           excerpt(r.body) + "\"";
}

}  // namespace

// Keeps references to the four engine services, which must outlive the client; only the base
// address is its own copy. File names are appended to that address directly, so it has to end with
// its separator.
RankingClient::RankingClient(engine::Http& http, engine::Console& console, engine::Files& files,
                             engine::System& system, std::string baseUrl)
    : http_(http), console_(console), files_(files), system_(system), baseUrl_(std::move(baseUrl)) {}

// Reads the key file anew for each request, so a key just saved by register_player is used by the
// next one. Without a usable key the request is still sent, only without the header, and it is
// left to the service to accept or refuse it.
void RankingClient::addPlayerKey(engine::HttpRequest& request) {
    const PlayerKeyFile file(files_, kPlayerKeyFile);
    PlayerKeyFile::Loaded loaded = file.load();
    // Comes before the switch because the file's access can have been tightened whatever the state
    // of its content.
    if (loaded.tightened) console_.line(std::string(kPlayerKeyFile) + " was readable by others; now private");
    switch (loaded.status) {
        case PlayerKeyFile::Status::Ok:
            request.headers.emplace_back(kPlayerKeyHeader, std::move(loaded.key));
            return;
        case PlayerKeyFile::Status::Missing:
            console_.line(std::string(kPlayerKeyFile) +
                          " is missing; the request goes without the player key");
            return;
        case PlayerKeyFile::Status::Malformed:
            console_.line(std::string(kPlayerKeyFile) +
                          " is malformed; the request goes without the player key");
            return;
        case PlayerKeyFile::Status::Unreadable:
            console_.line(std::string(kPlayerKeyFile) +
                          " cannot be read; the request goes without the player key");
            return;
    }
}

// Shared path of the GET requests that need nothing but an address. namesPlayer decides whether
// the key goes along: the two writes pass true, the rank and the ranking list pass false.
void RankingClient::get(const std::string& address, bool namesPlayer, Handler onAnswer) {
    engine::HttpRequest request;
    request.method = "GET";
    request.url = baseUrl_ + address;
    if (namesPlayer) addPlayerKey(request);
    http_.send(std::move(request), std::move(onAnswer));
}

void RankingClient::register_player(const PlayerValues& values,
                                    std::function<void(const Registration&)> done) {
    const PlayerKeyFile file(files_, kPlayerKeyFile);
    // Takes the key from registrationKey instead of going through get, because addPlayerKey would
    // send the request even when there is no key.
    std::optional<std::string> key = registrationKey(file, system_, console_);
    if (!key) {
        if (done) done(Registration{});
        return;
    }
    engine::HttpRequest request;
    request.method = "GET";
    // Name and country go through Base64 and percent-encoding, while gender is only
    // percent-encoded and age is plain decimal. There is no id parameter, as the id is what the
    // answer brings.
    request.url = baseUrl_ + kInsertPath + "?flag=1&playername=" + encodedText(values.name) +
                  "&country=" + encodedText(values.country) + "&age=" + std::to_string(values.age) +
                  "&gender=" + percentEncode(values.gender);
    request.headers.emplace_back(kPlayerKeyHeader, std::move(*key));
    http_.send(std::move(request), [this, done = std::move(done)](const engine::HttpAnswer& a) {
        Registration result{outcomeOf(a), std::nullopt, a.status, a.body};
        // The id is assigned inside the second condition, and && keeps that from happening unless
        // the status was 2xx. A 2xx answer with the body "0" therefore ends as Answered with no
        // id, so callers must test id and not just the outcome.
        if (a.networkError) {
            console_.line(kNetworkError);
        } else if (result.outcome == Outcome::Answered && (result.id = playerIdFromAnswer(a.body))) {
            console_.line("mysql_player_id:" + std::to_string(*result.id));
        } else {
            console_.line("registration failed: the answer is not a player id: \"" + excerpt(a.body) + "\"");
        }
        if (done) done(result);
    });
}

// Sends the whole profile each time, not only what changed, to the same script as registration;
// the flag value and the id tell the two apart.
void RankingClient::save_remote_mysql(const PlayerValues& values, long long id, int withphoto,
                                      std::function<void(const WriteResult&)> done) {
    get(std::string(kInsertPath) + "?flag=2&playername=" + encodedText(values.name) +
            "&country=" + encodedText(values.country) + "&age=" + std::to_string(values.age) +
            "&gender=" + percentEncode(values.gender) + "&id=" + std::to_string(id) +
            "&withphoto=" + std::to_string(withphoto),
        true, [this, done = std::move(done)](const engine::HttpAnswer& a) {
            const WriteResult result = writeResultOf(a);
            // A network failure writes no line here; the caller learns of it through done alone.
            if (result.outcome == Outcome::Refused) console_.line(refusalLine("profile update", result));
            // The callback defaults to an empty std::function, and calling an empty one would
            // throw, hence the test.
            if (done) done(result);
        });
}

// Sends the two summary figures with the id and logs one line for each way the request can end.
void RankingClient::submit_total_score(const LevelSummary& summary, long long id,
                                       std::function<void(const WriteResult&)> done) {
    get(std::string(kInsertPath) + "?flag=3&total_score=" + std::to_string(summary.total_score) +
            "&level_reached=" + std::to_string(summary.level_reached) + "&id=" + std::to_string(id),
        true, [this, done = std::move(done)](const engine::HttpAnswer& a) {
            const WriteResult result = writeResultOf(a);
            switch (result.outcome) {
                case Outcome::Answered:
                    console_.line("saved!");
                    break;
                case Outcome::Refused:
                    console_.line(refusalLine("score", result));
                    break;
                // Only NetworkError gets here, since outcomeOf yields no other value besides the
                // two cases above.
                default:
                    console_.line(kNetworkError);
                    break;
            }
            if (done) done(result);
        });
}

// The one write that posts its id in a form body instead of the address. The local key file stays
// in place after a successful deletion.
void RankingClient::delete_player(long long id, std::function<void(const WriteResult&)> done) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = baseUrl_ + kDeletePath;
    request.contentType = kFormType;
    request.body = "id=" + std::to_string(id);
    addPlayerKey(request);
    http_.send(std::move(request), [this, done = std::move(done)](const engine::HttpAnswer& a) {
        const WriteResult result = writeResultOf(a);
        switch (result.outcome) {
            case Outcome::Answered:
                console_.line("the player was deleted from the ranking service");
                break;
            case Outcome::Refused:
                console_.line(refusalLine("player deletion", result));
                break;
            default:
                console_.line(kNetworkError);
                break;
        }
        if (done) done(result);
    });
}

// Does not look at the status: the body of any answer, even an error page, is passed on as the
// rank text. RankAnswer{} with answered false stands for a network failure.
void RankingClient::fetch_player_rank(long long id, std::function<void(const RankAnswer&)> done) {
    get(std::string(kRankPath) + "?&playerid=" + std::to_string(id), false,
        [this, done = std::move(done)](const engine::HttpAnswer& a) {
            if (a.networkError) {
                console_.line(kNetworkError);
                if (done) done(RankAnswer{});
                return;
            }
            console_.line(" Player rank :" + a.body);
            if (done) done(RankAnswer{true, a.body});
        });
}

void RankingClient::fetch_ranking_all(std::function<void(const ListAnswer&)> done) {
    get(std::string(kRankingPath) + "?", false, [this, done = std::move(done)](const engine::HttpAnswer& a) {
        if (a.networkError) {
            console_.line(kNetworkError);
            if (done) done(ListAnswer{});
            return;
        }
        // With exceptions turned off, broken JSON yields a discarded value, which is not an array.
        // The single test below thus covers both unreadable text and valid JSON of another kind,
        // such as an object.
        nlohmann::json list = nlohmann::json::parse(a.body, nullptr, false);
        if (!list.is_array()) {
            console_.line("ranking list answer is not a JSON array; the list is kept");
            if (done) done(ListAnswer{true, std::nullopt});
            return;
        }
        // The size has to be read before the list is moved into the answer. An empty array is a
        // valid list and logs a total of 0.
        console_.line("total player:" + std::to_string(list.size()));
        if (done) done(ListAnswer{true, std::move(list)});
    });
}

// Uses url exactly as given, without baseUrl_. When it returns false the completion is never
// called, so the caller has to handle that case from the return value.
bool RankingClient::uploadBinary(const std::string& fileName, const std::string& url,
                                 std::function<void(const engine::HttpAnswer&)> completion) {
    const std::optional<std::string> bytes = files_.read(fileName, engine::Folder::Documents);
    if (!bytes) return false;
    engine::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.contentType = kFormType;
    // Base64 can contain '+', '/' and '='. Percent-encoding keeps a form decoder from reading '+'
    // as a space.
    request.body =
        "image_file=" + percentEncode(base64Encode(*bytes)) + "&image_filename=" + percentEncode(fileName);
    addPlayerKey(request);
    http_.send(std::move(request), [completion = std::move(completion)](const engine::HttpAnswer& a) {
        if (completion) completion(a);
    });
    return true;
}

void RankingClient::download_player_photo(long long id, std::function<void(bool)> done) {
    // One name serves both ends: id 7 asks for "7.jpg" under the base address and writes "7.jpg"
    // in the temporary folder, so a repeated download for a player targets the same path.
    const std::string name = std::to_string(id) + kPhotoSuffix;
    engine::HttpRequest request;
    request.method = "GET";
    request.url = baseUrl_ + name;
    request.downloadTo = files_.path(name, engine::Folder::Temporary);
    addPlayerKey(request);
    http_.send(std::move(request), [this, done = std::move(done)](const engine::HttpAnswer& a) {
        if (a.networkError) console_.line(kDownloadFailed);
        if (done) done(!a.networkError);
    });
}

}  // namespace wordlark
