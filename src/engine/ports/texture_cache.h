#pragma once
// A renderer's textures by name (pictures by resource name, texts by style and text), each with the frame
// it was last drawn in. What has gone undrawn for a while is released, so a long visit through every card
// keeps only what the screens show now; nobody keeps a texture across frames. A name that could not be
// loaded is kept as missing, so it is looked for (and reported) once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/ports/renderer.h"

namespace engine {

// The caches are trimmed every kTextureTrimEvery frames. A picture may go undrawn for kPictureKeepFrames
// and a text for kTextKeepFrames (a minute and ten seconds at 60 frames a second) before it is released.
inline constexpr unsigned kTextureTrimEvery = 120;
inline constexpr unsigned kPictureKeepFrames = 3600;
inline constexpr unsigned kTextKeepFrames = 600;

inline bool textureTrimDue(unsigned frame) { return frame % kTextureTrimEvery == 0; }

// `Entry` is a backend's texture: its `tex` is what the engine draws with.
template <class Entry>
class TextureCache {
public:
    using Release = std::function<void(Entry&)>;
    // `keepMissing`: a name that could not be loaded stays missing (pictures) rather than being tried
    // again after the next trim (texts).
    TextureCache(unsigned keepFrames, bool keepMissing, Release release)
        : keepFrames_(keepFrames), keepMissing_(keepMissing), release_(std::move(release)) {}
    ~TextureCache() { clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture kept under `key`, marked drawn in `frame`: nothing when the key is unknown, nullptr
    // when it could not be loaded.
    std::optional<const Texture*> find(const std::string& key, unsigned frame) {
        auto it = slots_.find(key);
        if (it == slots_.end()) return std::nullopt;
        if (!it->second.entry) return nullptr;
        it->second.lastUsed = frame;
        return &it->second.entry->tex;
    }
    // Keeps `entry` (nullptr: the name could not be loaded) under `key`; its texture.
    const Texture* keep(const std::string& key, std::unique_ptr<Entry> entry, unsigned frame) {
        erase(key);
        Slot& slot = slots_[key];
        slot.entry = std::move(entry);
        slot.lastUsed = frame;
        return slot.entry ? &slot.entry->tex : nullptr;
    }
    // Releases what is kept under `key`; true when the key was known.
    bool erase(const std::string& key) {
        auto it = slots_.find(key);
        if (it == slots_.end()) return false;
        if (it->second.entry) release_(*it->second.entry);
        slots_.erase(it);
        return true;
    }
    void clear() {
        for (auto& [key, slot] : slots_)
            if (slot.entry) release_(*slot.entry);
        slots_.clear();
    }
    // Releases what went undrawn for longer than the cache keeps it at `frame`; true when a texture was
    // released.
    bool trim(unsigned frame) {
        bool released = false;
        for (auto it = slots_.begin(); it != slots_.end();) {
            Slot& slot = it->second;
            const bool stale = slot.entry && frame - slot.lastUsed > keepFrames_;
            if (stale || (!slot.entry && !keepMissing_)) {
                if (slot.entry) release_(*slot.entry);
                released = released || stale;
                it = slots_.erase(it);
            } else {
                ++it;
            }
        }
        return released;
    }
    int loadedCount() const {
        int n = 0;
        for (const auto& [key, slot] : slots_) n += slot.entry ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::unique_ptr<Entry> entry;
        unsigned lastUsed = 0;
    };
    unsigned keepFrames_;
    bool keepMissing_;
    Release release_;
    std::unordered_map<std::string, Slot> slots_;
};

}  // namespace engine
