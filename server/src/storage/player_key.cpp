/*
 * Checks and hashes player keys with OpenSSL, and compares the hashes.
 */
#include "storage/player_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

namespace rankd {

std::optional<KeyHash> hashPlayerKey(std::string_view key) {
    const auto isLowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    // Upper-case digits are refused, not converted, since they would hash differently.
    if (key.size() != kPlayerKeyLength || !std::all_of(key.begin(), key.end(), isLowerHex)) {
        return std::nullopt;
    }
    KeyHash hash;
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), hash.bytes.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != hash.bytes.size()) {
        return std::nullopt;
    }
    return hash;
}

bool sameKeyHash(const KeyHash& a, const KeyHash& b) {
    // The time taken doesn't depend on where the hashes differ, so it reveals nothing about the
    // stored one.
    return CRYPTO_memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) == 0;
}

}  // namespace rankd
