/*
 * Makes, checks, reads and writes the secret hex key that identifies a player. One well-formedness
 * check guards both directions of the file, so `save` never writes a key that `load` would call
 * malformed.
 */
#include "net/player_key.h"

#include <algorithm>
#include <array>

namespace wordlark {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

}  // namespace

bool isWellFormedPlayerKey(std::string_view key) {
    // Upper-case digits fail this check, which matches the lower-case table used to build keys.
    return key.size() == kPlayerKeyLength && key.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::optional<std::string> newPlayerKey(engine::System& system) {
    std::array<unsigned char, kPlayerKeyBytes> bytes{};
    if (!system.randomBytes(bytes.data(), bytes.size())) return std::nullopt;
    std::string key;
    key.reserve(kPlayerKeyLength);
    // High half first: byte 0x3A adds "3a", so 16 bytes give the 32 characters the check asks for.
    for (const unsigned char b : bytes) {
        key.push_back(kHexDigits[b >> 4]);
        key.push_back(kHexDigits[b & 0x0F]);
    }
    bytes.fill(0);
    return key;
}

PlayerKeyFile::Loaded PlayerKeyFile::load() const {
    Loaded loaded;
    // One byte more than a key and its newline tells a longer file apart.
    engine::PrivateRead read = files_.readPrivate(name_, engine::Folder::Documents, kPlayerKeyLength + 2);
    loaded.tightened = read.tightened;
    switch (read.status) {
        case engine::PrivateRead::Status::Missing:
            loaded.status = Status::Missing;
            return loaded;
        case engine::PrivateRead::Status::Unreadable:
            loaded.status = Status::Unreadable;
            return loaded;
        case engine::PrivateRead::Status::Ok:
            break;
    }
    std::string_view text(read.content);
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (!isWellFormedPlayerKey(text)) {
        loaded.status = Status::Malformed;
    } else {
        loaded.status = Status::Ok;
        loaded.key = text;
    }
    // `text` is a view into this buffer, so the wipe must stay after the copy into `loaded.key`.
    // It also clears content that was refused as malformed.
    std::fill(read.content.begin(), read.content.end(), '\0');
    return loaded;
}

bool PlayerKeyFile::save(std::string_view key, std::string* error) const {
    if (!isWellFormedPlayerKey(key)) {
        if (error) *error = "not a well-formed player key";
        return false;
    }
    return files_.writeAtomic(name_, engine::Folder::Documents, std::string(key), error,
                              engine::Access::OwnerOnly);
}

}  // namespace wordlark
