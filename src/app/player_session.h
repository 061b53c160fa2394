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
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/player_record.h"
#include "net/ranking_client.h"

namespace wordlark {

class App;

// What became of a profile Save.
struct ProfileSaved {
    enum class State {
        Saved,    // the service took the values
        Waiting,  // kept on the device; the service has not taken them yet (offline, slow, no id)
        Refused,  // the service refused a value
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
    // is no player to name.
    void refreshStanding();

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
    void submitScore(bool mayRecover);
    void askRankAndList();
    void askList();

    App& app_;
    RankingClient& client_;
    bool registering_ = false;
    bool recovering_ = false;
    Registration lastRegistration_;  // the answer of the latest registration, for the Saves that waited on it
    std::optional<nlohmann::json> serviceList_;  // the list of the latest full-list answer
    std::vector<Then> waiting_;
};

}  // namespace wordlark
