#pragma once
// The player key: a random 128-bit secret made at the first registration, kept in the documents folder
// readable by its owner only, and sent with every request that names the player, so the ranking service
// can tell the device that registered a player id from anyone who merely knows the number.
//
// The key is a secret: nothing here writes it to the console, a trace or an error text.
#include <optional>
#include <string>
#include <string_view>

#include "engine/ports/files.h"
#include "engine/ports/system.h"

namespace wordlark {

inline constexpr const char* kPlayerKeyFile = "player.key";
inline constexpr const char* kPlayerKeyHeader = "X-Player-Key";
inline constexpr std::size_t kPlayerKeyBytes = 16;
inline constexpr std::size_t kPlayerKeyLength = 2 * kPlayerKeyBytes;  // lower-case hex digits

// Exactly kPlayerKeyLength characters 0-9 a-f.
bool isWellFormedPlayerKey(std::string_view key);

// A new key from the system's random source; nothing when the source cannot be read.
std::optional<std::string> newPlayerKey(engine::System& system);

// The key file: a name in the documents folder (or an absolute path). Reads accept one trailing newline
// and refuse anything but a plain file; writes are atomic and readable by the owner only.
class PlayerKeyFile {
public:
    enum class Status { Ok, Missing, Malformed, Unreadable };

    struct Loaded {
        Status status = Status::Missing;
        std::string key;         // set when Ok
        bool tightened = false;  // the file was readable by others and has been made private
    };

    PlayerKeyFile(engine::Files& files, std::string name) : files_(files), name_(std::move(name)) {}

    Loaded load() const;
    // False on any failure, with the reason (never the key) in `error`; an old file is then untouched.
    bool save(std::string_view key, std::string* error = nullptr) const;
    std::string path() const { return files_.path(name_, engine::Folder::Documents); }

private:
    engine::Files& files_;
    std::string name_;
};

}  // namespace wordlark
