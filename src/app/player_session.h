#pragma once
// The player session: owns the player record of `playerinfo.json` for the run and everything the ranking
// service is asked about the player. It applies the client's results to the record and saves it, keeps
// one registration in flight at a time, and orders the requests: the score submission first, the own
// rank and the full list once the service has answered the submission.
//
// The rules it keeps:
// - Values typed in the profile are the player's values from then on, whatever the network does: they are
//   stored at once and used by whichever registration or profile update goes out next.
// - A record without a usable player id (a fresh install, a profile saved offline, a record that lost its
//   id) is registered once, with its own values; a fresh install with the device's defaults.
// - A write refused for its player key (the key file is gone or belongs to another player) leads to one
//   new registration under the record's values, then the write again with the new id.
// - A write the service refuses is reported as refused, never as saved.
// - Nothing about the child leaves the device until a grown-up agreed (`consent()`): no registration,
//   profile update, score or photo. Reading the ranking list stays allowed; it names no one on this
//   device. The photo goes only when the grown-up ticked it too. This is the one place that decides.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/consent.h"
#include "net/player_record.h"
#include "net/ranking_client.h"

namespace wordlark {

class App;

// What became of a profile Save.
struct ProfileSaved {
    enum class State {
        Saved,     // the service took the values
        Waiting,   // kept on the device; the service has not taken them yet (offline, slow, no id)
        Refused,   // the service refused a value
        OnDevice,  // kept on the device: no grown-up has agreed to the board, so nothing was sent
    };
    State state = State::Waiting;
    std::string field;  // for a refusal: the value the service named ("playername", "age", ...), may be empty
};

class PlayerSession {
public:
    PlayerSession(App& app, RankingClient& client);

    // The player's values as the record holds them now (the record rules of player_record.h).
    PlayerValues values() const;
    std::optional<long long> playerId() const { return values().playerId; }
    bool registering() const { return registering_; }

    // The grown-up's answer: the record's own; without one, the answer recorded in the settings
    // (WORDLARK_CONSENT); else not asked.
    Consent consent() const;
    bool sharesWithBoard() const { return consent().sharesWithBoard(); }
    // The grown-up agreed to the board (and to the photo when `withPhoto`): the answer and today's date
    // are saved with the record. Requests go from the next one that needs them (the hub's, a Save).
    void agreeToBoard(bool withPhoto);
    // The grown-up keeps everything on this device: the answer is saved and nothing is sent from now on.
    // A child already on the board is taken off it first (as `withdraw`).
    void keepOnDevice();
    // Takes the agreement back: records "device", asks the service to delete the player (when the record
    // has an id and this device its key), then drops the key and the id; the child's own data (profile,
    // levels, photo) stays on the device. `done(true)` once the service confirmed the deletion or there
    // was no player to delete; `done(false)` when it could not be confirmed: the id and key are then kept
    // while the service may still hold the player (so a later withdrawal tries again), except when the
    // service refused the key, which no retry mends.
    void withdraw(std::function<void(bool ok)> done = {});
    // Uploads the photo `file` of the documents folder when the grown-up allowed the photo; false (and
    // nothing sent) otherwise or when the file cannot be read.
    bool uploadPhoto(const std::string& file, std::function<void(const engine::HttpAnswer&)> completion);
    // Whether a grown-up has let the camera be used on this device (its first use asks them); a device
    // with an answer recorded in the settings was set up by a grown-up and counts as allowed.
    bool cameraAllowed() const;
    void allowCamera();

    // The profile's Save: `typed` (name, age, gender; country and city carried) becomes the player record,
    // connected, and is saved at once. With a player id the profile update goes out; without one the
    // registration does (at most one at a time), carrying the typed values. False when the record could not
    // be written (the console says why); the request goes out all the same.
    bool saveProfile(const PlayerValues& typed, std::function<void(const ProfileSaved&)> done = {});
    // A new photo: the photo flag is set for the rest of the run and the profile update goes out.
    void announcePhoto(std::function<void(const ProfileSaved&)> done = {});

    // Runs `then(true)` at once when the record has a player id, else once the registration (the one in
    // flight, or a new one with the record's values) has answered: `then(false)` when it gave no id.
    void ensureRegistered(std::function<void(bool)> then) { whenRegistered(std::move(then)); }

    // The hub's talk with the service: register when the record needs it, submit the score, and once the
    // submission is answered ask for the own rank and the full list. The list is asked for even when there
    // is no player to name (and is all that is asked before a grown-up agreed). Each step starts, and each
    // answer is applied, only while `wanted()` says yes (the hub's: while it is shown); empty: always.
    void refreshStanding(std::function<bool()> wanted = {});

    // Another child plays from now on: what the session held for the child before (the photo flag, the
    // rank, a registration out, requests waiting on it) is dropped, and answers still out for them are
    // not applied.
    void childChanged();

    // The photo flag of this run (0 until a photo has been taken).
    int withphoto = 0;
    // The own rank as the service last answered it.
    std::string player_rank_position;
    // Told when an answer changed what the hub shows; set by the screen that shows it, cleared when it goes.
    std::function<void()> onRankingReplaced;
    std::function<void()> onRankAnswered;
    // Told when the full list could not be had because the service did not answer at all.
    std::function<void()> onRankingUnreachable;
    // True when `myapp.ranking_data` is the list the service last sent (not the one read from the file).
    bool rankingFromService() const;

private:
    using Then = std::function<void(bool)>;
    nlohmann::json record() const;
    bool store(nlohmann::json record);
    // A profile update that got no answer at all is marked in the record ("profile_pending") and goes out
    // again, with the record's values, when the service next answers the score submission; the own rank
    // and the list are asked for once it is answered, so the board shows the values sent.
    void markProfilePending(bool pending);
    void sendPendingProfile(std::function<void()> then);
    // Runs `then(true)` at once when there is a player id, else after the registration (one at a time).
    void whenRegistered(Then then, bool recovering = false);
    void onRegistered(const PlayerValues& sent, bool recovering, const Registration& r);
    // The service refused the key of player `id`: the record drops the id and registers again.
    void recover(long long id, Then then);
    void sendProfile(bool mayRecover, std::function<void(const ProfileSaved&)> done);
    using Wanted = std::function<bool()>;
    void submitScore(bool mayRecover, Wanted wanted);
    void askRankAndList(Wanted wanted);
    void askList(Wanted wanted);
    void recordAnswer(ConsentAnswer answer, bool photo);
    void deleteAtService(std::function<void(bool)> done);
    // Drops the player id from the record and the key from the documents folder.
    void forgetPlayer();

    // An answer handler that runs only while the child who asked is still the one who plays: after a
    // switch, an answer for the child before (an id, a rank, a list) must not land in this child's record.
    template <class F>
    auto forThisChild(F f) {
        return [this, asked = child_, f = std::move(f)](auto&&... a) mutable {
            if (asked == child_) f(std::forward<decltype(a)>(a)...);
        };
    }

    App& app_;
    RankingClient& client_;
    std::uint64_t child_ = 0;  // counts the switches of child
    bool registering_ = false;
    bool recovering_ = false;
    Registration lastRegistration_;  // the answer of the latest registration, for the Saves that waited on it
    std::optional<nlohmann::json> serviceList_;  // the list of the latest full-list answer
    std::vector<Then> waiting_;
};

}  // namespace wordlark
