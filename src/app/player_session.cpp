/*
 * Keeps the player's record on the device and in step with the ranking service, as far as the
 * grown-up's answer permits. The record in app_.myapp.playerinfo is the shared state: methods copy
 * it, change the copy and write it back through store(). A visit to the ranking runs as a chain of
 * callbacks: register if there is no player id, submit the score, send a profile left pending,
 * then ask for rank and list. A refused player key leads through recover() to one new
 * registration. Since answers come later, they are checked against the current id and values
 * before they change the record.
 */
#include "app/player_session.h"

#include <ctime>
#include <string_view>
#include <utility>

#include "app/app.h"
#include "net/player_key.h"

namespace wordlark {

namespace {

constexpr const char* kPlayerFile = "playerinfo.json";
// Appended to the client's base URL as it stands, with no slash added between them.
constexpr const char* kUploadPath = "playerimage.php";
constexpr const char* kCameraAllowedKey = "camera_allowed";
// Kept in the stored record and not just in memory, so an unsent profile is still known after a
// restart.
constexpr const char* kProfilePending = "profile_pending";
constexpr std::string_view kBadRequest = "bad request: ";

// The value a refusal names: the service answers a bad value as "bad request: " + its key.
std::string refusedField(const std::string& body) {
    // Tests for the prefix at position 0. The body "bad request: age" followed by a line break
    // gives "age"; a body without the prefix gives an empty name.
    if (body.rfind(kBadRequest, 0) != 0) return {};
    std::string field = body.substr(kBadRequest.size());
    const auto end = field.find_first_of(" \r\n");
    return end == std::string::npos ? field : field.substr(0, end);
}

// An outcome that is neither an answer nor a refusal counts as Waiting, since the values are on
// the device and may still be sent later.
ProfileSaved savedFrom(Outcome outcome, const std::string& body) {
    switch (outcome) {
        case Outcome::Answered:
            return {ProfileSaved::State::Saved, {}};
        case Outcome::Refused:
            return {ProfileSaved::State::Refused, refusedField(body)};
        default:
            return {ProfileSaved::State::Waiting, {}};
    }
}

// Callers keep the values a request carried and compare them with values() when the answer is in,
// to learn whether the record was edited meanwhile.
bool sameProfile(const PlayerValues& a, const PlayerValues& b) {
    return a.name == b.name && a.country == b.country && a.age == b.age && a.gender == b.gender;
}

}  // namespace

PlayerSession::PlayerSession(App& app, RankingClient& client) : app_(app), client_(client) {}

// Worked out afresh from the record on each call, so two calls on either side of a request can
// differ.
PlayerValues PlayerSession::values() const {
    const auto& info = app_.engine().system.info();
    return playerValuesFromRecord(app_.myapp.playerinfo, info.deviceName, info.country);
}

// Returns a copy of the first entry, or an empty object when the data is not an array of objects,
// so callers can look up and set keys without checking. Changes to the copy count once passed to
// store().
nlohmann::json PlayerSession::record() const {
    const nlohmann::json& info = app_.myapp.playerinfo;
    return info.is_array() && !info.empty() && info.front().is_object() ? info.front()
                                                                        : nlohmann::json::object();
}

// The record in memory is replaced before the file is written, so the session goes on with the new
// values even if saving fails. The result tells of the file alone.
bool PlayerSession::store(nlohmann::json record) {
    app_.myapp.playerinfo = withRecord(app_.myapp.playerinfo, record);
    return app_.util.savedata(kPlayerFile, engine::Folder::Documents, app_.myapp.playerinfo);
}

void PlayerSession::markProfilePending(bool pending) {
    nlohmann::json r = record();
    const auto it = r.find(kProfilePending);
    const bool marked = it != r.end() && it->is_boolean() && it->get<bool>();
    // Skips the file write when nothing changes. A missing mark, or one that is not a boolean,
    // counts as not pending.
    if (marked == pending) return;
    if (pending)
        r[kProfilePending] = true;
    else
        r.erase(kProfilePending);
    store(std::move(r));
}

// Runs then in each case: at once when nothing is pending or there is no player id, otherwise
// after the send, whatever its result. The ranking chain relies on this to go on.
void PlayerSession::sendPendingProfile(std::function<void()> then) {
    const nlohmann::json r = record();
    const auto it = r.find(kProfilePending);
    if (it == r.end() || !it->is_boolean() || !it->get<bool>() || !playerId()) {
        then();
        return;
    }
    app_.console().line("sending the profile saved while the ranking service could not be reached");
    sendProfile(true, [then = std::move(then)](const ProfileSaved&) { then(); });
}

// Compares contents, so it turns false when the shown list is replaced from elsewhere, and also
// after childChanged clears the service's copy.
bool PlayerSession::rankingFromService() const {
    return serviceList_ && *serviceList_ == app_.myapp.ranking_data;
}

// The return value says whether the record was saved on the device; done reports separately what
// became of the values at the service. Storing comes first because the send and the registration
// read their values back from the record.
bool PlayerSession::saveProfile(const PlayerValues& typed, std::function<void(const ProfileSaved&)> done) {
    nlohmann::json r = record();
    r["connected"] = true;
    r["playername"] = typed.name;
    r["country"] = typed.country;
    if (typed.hasCity)
        r["city"] = typed.city;
    else
        r.erase("city");
    r["age"] = typed.age;
    r["gender"] = typed.gender;
    const bool stored = store(std::move(r));
    // From here there are three ways on: nothing leaves the device, a known player gets a profile
    // update, or a player without an id is registered with these values.
    if (!sharesWithBoard()) {
        if (done) done({ProfileSaved::State::OnDevice, {}});
        return stored;
    }
    if (playerId()) {
        sendProfile(true, std::move(done));
        return stored;
    }
    // Read back through values() and not taken from the argument, so that the later comparison is
    // between two results of the same conversion.
    const PlayerValues asTyped = values();
    whenRegistered([this, asTyped, done = std::move(done)](bool ok) {
        if (!done) return;
        // The registration carried the typed values unless they changed while it was out; then the
        // profile update that follows it carries them.
        if (ok && sameProfile(values(), asTyped))
            done({ProfileSaved::State::Saved, {}});
        else
            done(savedFrom(lastRegistration_.outcome, lastRegistration_.body));
    });
    return stored;
}

void PlayerSession::announcePhoto(std::function<void(const ProfileSaved&)> done) {
    // The service hears of a photo only when it may have it.
    if (!consent().sharesPhoto()) {
        if (done) done({ProfileSaved::State::OnDevice, {}});
        return;
    }
    // Set before the id is checked, so a photo announced ahead of registration is still carried by
    // the next profile update.
    withphoto = 1;
    if (!playerId()) {
        if (done) done({ProfileSaved::State::Waiting, {}});
        return;
    }
    sendProfile(true, std::move(done));
}

// Callers make sure there is a player id first, as it is dereferenced below. With mayRecover false
// a refused key is simply reported, which keeps a registration and the update following it from
// calling each other without end.
void PlayerSession::sendProfile(bool mayRecover, std::function<void(const ProfileSaved&)> done) {
    if (!sharesWithBoard()) {
        if (done) done({ProfileSaved::State::OnDevice, {}});
        return;
    }
    const PlayerValues v = values();
    const long long id = *v.playerId;
    client_.save_remote_mysql(
        v, id, withphoto,
        forThisChild([this, v, id, mayRecover, done = std::move(done)](const WriteResult& w) {
            // Marks the profile for a later try, but just if the record still names the player it
            // was sent for.
            if (w.outcome == Outcome::NetworkError && playerId() == id) {
                markProfilePending(true);
            } else if ((w.outcome == Outcome::Answered ||
                        (w.outcome == Outcome::Refused && !w.refusedKey())) &&
                       sameProfile(values(), v)) {
                // Taken, or refused for a value: sending the same values again would change nothing.
                markProfilePending(false);
            }
            // Reports to done after the new registration and not here, so the caller hears one
            // final result.
            if (w.refusedKey() && mayRecover) {
                recover(id, [this, done](bool ok) {
                    if (done)
                        done(ok ? ProfileSaved{ProfileSaved::State::Saved, {}}
                                : savedFrom(lastRegistration_.outcome, lastRegistration_.body));
                });
                return;
            }
            if (done) done(savedFrom(w.outcome, w.body));
        }));
}

// Calls then at once when the answer is already known: true with an id, false when sharing is off
// and no registration is out. Otherwise it queues the caller, so several requests share one
// registration.
void PlayerSession::whenRegistered(Then then, bool recovering) {
    if (playerId()) {
        if (then) then(true);
        return;
    }
    if (!sharesWithBoard() && !registering_) {
        if (then) then(false);
        return;
    }
    if (then) waiting_.push_back(std::move(then));
    // Once set it stays until the answer, so a recovery that joins a registration already under
    // way still counts.
    recovering_ = recovering_ || recovering;
    if (registering_) return;

    const bool connected = isConnected(app_.myapp.playerinfo);
    const PlayerValues sent = values();  // the record's values; a fresh install's are the device's defaults
    if (connected && !recovering_)
        app_.console().line("the player record has no player id; registering " + sent.name +
                            " with its values");
    // Set before the request goes out, so a second caller is queued instead of registering the
    // same player twice.
    registering_ = true;
    // recovering_ is read when the answer arrives, not now, to include a recovery that joined
    // later. It is passed by value because onRegistered clears the member.
    client_.register_player(
        sent, forThisChild([this, sent](const Registration& r) { onRegistered(sent, recovering_, r); }));
}

void PlayerSession::onRegistered(const PlayerValues& sent, bool recovering, const Registration& r) {
    registering_ = false;
    recovering_ = false;
    // Kept before the waiting callers run, because they read the outcome and body from it to
    // explain a failure.
    lastRegistration_ = r;
    bool updateProfile = false;
    if (r.id) {
        nlohmann::json rec = record();
        const bool wasConnected = isConnected(app_.myapp.playerinfo);
        // A connected record is not overwritten, as it may hold values typed after the request
        // left.
        if (!wasConnected) {
            // A fresh install: the record takes the values that were registered.
            rec["playername"] = sent.name;
            rec["country"] = sent.country;
            rec["gender"] = sent.gender;
            rec["age"] = sent.age;
        }
        rec["connected"] = true;
        rec["mysql_player_id"] = *r.id;
        rec["playerid"] = *r.id;
        rec["rank_position"] = 0;
        // Must come before the comparison below, which reads the stored record through values().
        store(std::move(rec));
        // Values typed while the registration was out, or a key that already named a player whose profile
        // the service keeps: the profile update brings the service up to the record.
        updateProfile = wasConnected && (recovering || !sameProfile(values(), sent));
    }
    // Sent without recovery, since this registration may itself be one.
    if (updateProfile) sendProfile(false, {});
    // The list is moved out first because a callback may queue a new one, and adding to a vector
    // while looping over it would break the loop. Callers run in the order they joined, on failure
    // too.
    std::vector<Then> waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& then : waiting) then(r.id.has_value());
}

void PlayerSession::recover(long long id, Then then) {
    app_.console().line("the service refused the player key of player " + std::to_string(id) +
                        "; registering the player again");
    nlohmann::json rec = record();
    // Two requests can be refused for the same id. If 41 was already replaced by 57, the second
    // refusal leaves 57 alone and whenRegistered answers true at once.
    if (playerId() == id) {
        rec.erase("mysql_player_id");
        store(std::move(rec));
    }
    // With the id gone, this starts a registration or joins the one that is out.
    whenRegistered(std::move(then), true);
}

// Where sharing is off or registration fails, just the list is asked for. An empty wanted means
// the answer stays wanted; otherwise it is asked again at each stage, so the chain stops once the
// asker has gone.
void PlayerSession::refreshStanding(std::function<bool()> wanted) {
    Wanted goOn = [wanted = std::move(wanted)] { return !wanted || wanted(); };
    if (!sharesWithBoard()) {
        askList(std::move(goOn));
        return;
    }
    whenRegistered([this, goOn](bool ok) {
        if (!goOn()) return;
        if (ok)
            submitScore(true, goOn);
        else
            askList(goOn);
    });
}

void PlayerSession::submitScore(bool mayRecover, Wanted wanted) {
    const std::optional<long long> id = playerId();
    if (!id || !sharesWithBoard()) {
        askList(std::move(wanted));
        return;
    }
    client_.submit_total_score(levelSummary(app_.myapp.gamelevel), *id,
                               forThisChild([this, id, mayRecover, wanted](const WriteResult& w) {
                                   // Checked before anything else, so a score answer nobody waits
                                   // for starts no recovery or further requests.
                                   if (!wanted()) return;
                                   if (w.refusedKey() && mayRecover) {
                                       recover(*id, [this, wanted](bool ok) {
                                           if (!wanted()) return;
                                           if (ok)
                                               submitScore(false, wanted);
                                           else
                                               askList(wanted);
                                       });
                                       return;
                                   }
                                   // The pending profile is not tried now, as the service was just
                                   // out of reach. The list is still asked for, and its failure is
                                   // what reports the ranking as unreachable.
                                   if (w.outcome == Outcome::NetworkError) {
                                       askRankAndList(wanted);
                                       return;
                                   }
                                   // The profile goes before the rank and list requests, so those
                                   // are asked after the service has had a chance to take it.
                                   sendPendingProfile([this, wanted] {
                                       if (wanted()) askRankAndList(wanted);
                                   });
                               }));
}

// The two requests do not wait for each other, so either answer may come first. An unanswered rank
// keeps the text shown before.
void PlayerSession::askRankAndList(Wanted wanted) {
    if (const std::optional<long long> id = playerId()) {
        client_.fetch_player_rank(*id, forThisChild([this, wanted](const RankAnswer& a) {
            if (!a.answered || !wanted()) return;
            player_rank_position = a.text;
            if (onRankAnswered) onRankAnswered();
        }));
    }
    askList(std::move(wanted));
}

void PlayerSession::askList(Wanted wanted) {
    client_.fetch_ranking_all(forThisChild([this, wanted = std::move(wanted)](const ListAnswer& a) {
        // A list that comes after its asker has gone is not kept: the next visit starts from the file's.
        if (!wanted()) return;
        if (!a.answered) {
            if (onRankingUnreachable) onRankingUnreachable();
            return;
        }
        // The service answered but gave no list: the one on display stays and no callback is
        // called.
        if (!a.list) return;
        // Both copies are set together, which is what makes rankingFromService true.
        serviceList_ = *a.list;
        app_.myapp.ranking_data = *a.list;
        if (onRankingReplaced) onRankingReplaced();
    }));
}

// Clears what belonged to the previous child, so no queue, photo flag, rank or list carries over.
// Callers still waiting for a registration are dropped without being called.
void PlayerSession::childChanged() {
    ++child_;
    registering_ = recovering_ = false;
    waiting_.clear();
    lastRegistration_ = {};
    serviceList_.reset();
    withphoto = 0;
    player_rank_position.clear();
}

// ---- The grown-up's answer ----------------------------------------------------------------------------

Consent PlayerSession::consent() const {
    Consent c = consentFromRecord(app_.myapp.playerinfo);
    // An answer in the record wins. The one from the settings is used just while the record has
    // none, and is not written into it.
    if (c.answer != ConsentAnswer::NotAsked) return c;
    if (const auto recorded = consentAnswerFromText(app_.settings().consent)) {
        c.answer = *recorded;
        c.photo = app_.settings().consentPhoto;
    }
    return c;
}

void PlayerSession::recordAnswer(ConsentAnswer answer, bool photo) {
    Consent c;
    c.answer = answer;
    c.photo = photo;
    c.date = consentDate(static_cast<long long>(std::time(nullptr)));
    store(withConsent(record(), c));
}

// Records the answer and sends nothing; the player is registered by a later saveProfile or
// refreshStanding.
void PlayerSession::agreeToBoard(bool withPhoto) {
    recordAnswer(ConsentAnswer::Board, withPhoto);
    app_.console().line(withPhoto ? "a grown-up agreed to the ranking board, with the photo"
                                  : "a grown-up agreed to the ranking board; the photo stays on this device");
}

void PlayerSession::keepOnDevice() {
    // A child on the board, or about to be (a registration is out): taken off it.
    if (playerId() || registering_) {
        // withdraw records the answer itself, so this path must not go on to the lines below.
        withdraw({});
        return;
    }
    recordAnswer(ConsentAnswer::Device, false);
    app_.console().line("a grown-up keeps everything on this device");
}

// The answer is recorded before the deletion is asked for, so it stands even if the service cannot
// be reached. done gets true when nothing of the player is left to delete.
void PlayerSession::withdraw(std::function<void(bool ok)> done) {
    recordAnswer(ConsentAnswer::Device, false);
    withphoto = 0;
    app_.console().line("a grown-up took the agreement back; everything stays on this device");
    if (registering_) {
        // The registration out now will name a player: it is deleted once its id is known.
        waiting_.push_back(
            [this, done = std::move(done)](bool) mutable { deleteAtService(std::move(done)); });
        return;
    }
    deleteAtService(std::move(done));
}

// The id and key are forgotten just when a deletion succeeded or cannot be done from here. After a
// failure that may pass they are kept, because a new try needs both.
void PlayerSession::deleteAtService(std::function<void(bool)> done) {
    auto finish = [done](bool ok) {
        if (done) done(ok);
    };
    const std::optional<long long> id = playerId();
    const bool hasKey =
        PlayerKeyFile(app_.engine().files, kPlayerKeyFile).load().status == PlayerKeyFile::Status::Ok;
    if (!id) {
        forgetPlayer();
        finish(true);
        return;
    }
    if (!hasKey) {
        app_.console().line("player " + std::to_string(*id) +
                            " cannot be deleted from here: this device has no key for it; the service "
                            "forgets it once it has gone unseen long enough");
        forgetPlayer();
        finish(false);
        return;
    }
    client_.delete_player(*id, forThisChild([this, id, finish](const WriteResult& w) {
        if (w.outcome == Outcome::Answered) {
            // The record may name another player by the time the answer comes; that one must not
            // be forgotten.
            if (playerId() == id) forgetPlayer();
            finish(true);
            return;
        }
        if (w.refusedKey()) {
            // The key names another player: this device cannot delete this one.
            if (playerId() == id) forgetPlayer();
            finish(false);
            return;
        }
        app_.console().line("player " + std::to_string(*id) +
                            " is not deleted yet; the id and the key are kept to try again");
        finish(false);
    }));
}

// Drops what ties the record to the service, namely ids, rank and key file. The name, age,
// grown-up's answer and camera permission stay.
void PlayerSession::forgetPlayer() {
    nlohmann::json rec = record();
    for (const char* key : {"mysql_player_id", "playerid", "rank_position"}) rec.erase(key);
    store(std::move(rec));
    player_rank_position.clear();
    if (!app_.engine().files.remove(kPlayerKeyFile, engine::Folder::Documents))
        app_.console().line(std::string("cannot remove ") + kPlayerKeyFile);
}

bool PlayerSession::uploadPhoto(const std::string& file,
                                std::function<void(const engine::HttpAnswer&)> completion) {
    // On this path the completion is not called, so a caller must go by the returned false and not
    // wait for it.
    if (!consent().sharesPhoto()) {
        app_.console().line("the photo stays on this device");
        return false;
    }
    return client_.uploadBinary(file, client_.baseUrl() + kUploadPath, std::move(completion));
}

bool PlayerSession::cameraAllowed() const {
    // A device whose grown-up recorded an answer beforehand was set up by them: the camera was theirs to
    // allow.
    if (consentAnswerFromText(app_.settings().consent)) return true;
    const nlohmann::json r = record();
    const auto it = r.find(kCameraAllowedKey);
    // Just a stored boolean true counts; a missing key or another type means not allowed.
    return it != r.end() && it->is_boolean() && it->get<bool>();
}

void PlayerSession::allowCamera() {
    nlohmann::json r = record();
    r[kCameraAllowedKey] = true;
    store(std::move(r));
}

}  // namespace wordlark
