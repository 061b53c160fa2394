/*
 * Runs named emitters and turns the particles they owe into entries in pools. An update steps the
 * pools first, gives back retired pools that have emptied, then moves the emitters' clocks on; an
 * emitter calls back with a count, and the attachment's preset slot leads to the pool that takes
 * the new particles. One state object owns slots, emitters and pools, while slots and attachments
 * only point at what it owns. A changed preset is noticed at its next emission by comparing
 * values, and drawing groups the pools by picture and blend mode.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <map>

#include "engine/particles/emitter.h"
#include "engine/particles/preset_values.h"

namespace engine {

namespace {

// Spare pools kept (with their capacity) for the next effect, so a screen that comes back does not allocate.
constexpr size_t kSparePools = 16;
// Followers of followers are resolved this deep at most (a loop of followers stays where it is).
constexpr int kFollowDepth = 8;
constexpr float kMarkerSize = 8;
constexpr Color kMarkerColor{1, 1, 1, 0.6f};

}  // namespace

// A preset and the pools that take its new particles, one per picture.
struct PresetSlot {
    std::string name;
    ParticlePreset values;
    ParticlePreset bornWith;  // the values of the pools in `pools`
    // One entry per picture of bornWith, null until that picture is first picked. These pointers
    // do not own the pools.
    std::vector<ParticlePool*> pools;
    // Tells a slot that has never emitted from an unchanged one: a preset left at the defaults
    // equals the initial bornWith, and without this flag its list of pools would stay empty and be
    // indexed out of range.
    bool hasPools = false;
};

struct ParticleSystem::Impl {
    Impl(Renderer& r, Random& g, Size s) : renderer(r), rng(g), area(s) {}

    Renderer& renderer;
    Random& rng;
    Size area;
    std::map<std::string, PresetSlot> presets;  // node-based: attachments keep pointers to slots
    // Pointers into this vector hold only until an emitter is created or removed, so a follower
    // stores its leader's name and looks it up at every use.
    std::vector<Emitter> emitters;              // in creation order
    std::vector<std::unique_ptr<ParticlePool>> pools, spare;

    struct Batch {
        const Texture* texture;
        BlendMode blend;
        // Rank of the picture and blend pair; batches of the same pair share it.
        size_t order;
        const ParticlePool* pool;
    };
    std::vector<Batch> batches;  // scratch of drawSelf
    std::uint64_t emitted = 0;

    Emitter* emitter(const std::string& name) {
        for (auto& e : emitters)
            if (e.name == name) return &e;
        return nullptr;
    }
    const Emitter* emitter(const std::string& name) const { return const_cast<Impl*>(this)->emitter(name); }

    PresetSlot* slot(const std::string& name) {
        auto it = presets.find(name);
        return it == presets.end() ? nullptr : &it->second;
    }

    // The pool is filled from bornWith, not from values, so refresh() has to run before this. The
    // new pool goes to the end of the list, which also fixes its place in the drawing order.
    ParticlePool* acquirePool(const PresetSlot& s, const std::string& picture) {
        std::unique_ptr<ParticlePool> p;
        if (!spare.empty()) {
            p = std::move(spare.back());
            spare.pop_back();
        } else {
            p = std::make_unique<ParticlePool>();
        }
        p->reset(s.name, picture, poolParams(s.bornWith));
        pools.push_back(std::move(p));
        return pools.back().get();
    }

    // No slot may still point at this pool. That holds for retired pools, which refresh() has
    // dropped from their slot, and in cleanUp(), which clears the presets first.
    void release(size_t index) {
        // Taken out before the erase, which would otherwise destroy the pool along with its entry.
        std::unique_ptr<ParticlePool> p = std::move(pools[index]);
        pools.erase(pools.begin() + static_cast<long>(index));
        p->clear();
        // With the spare list full, the pool is freed here when p goes out of scope.
        if (spare.size() < kSparePools) spare.push_back(std::move(p));
    }

    // Pools of a preset whose values changed are retired: their particles finish with the values they were
    // born with, and new particles go to new pools.
    void refresh(PresetSlot& s) {
        // Compares the whole preset, so edits made through the pointer from preset() are found
        // without any notice. An edit undone before the next emission retires nothing.
        if (s.hasPools && s.values == s.bornWith) return;
        for (ParticlePool* p : s.pools)
            if (p) p->accepting = false;
        s.bornWith = s.values;
        // Three pictures give three empty entries; no pictures still give one, which stands for
        // the plain square.
        s.pools.assign(std::max<size_t>(1, s.bornWith.pictures.size()), nullptr);
        s.hasPools = true;
    }

    // The pool for the preset's picture `index`, made when first needed (pictures listed twice share one).
    ParticlePool* poolFor(PresetSlot& s, size_t index) {
        if (ParticlePool* p = s.pools[index]) return p;
        const std::string picture = s.bornWith.pictures.empty() ? std::string() : s.bornWith.pictures[index];
        // With pictures a, b, a, index 2 finds the pool already made for index 0 and remembers it,
        // so later picks return at once.
        for (size_t i = 0; i < s.pools.size(); ++i)
            if (s.pools[i] && s.pools[i]->picture() == picture) return s.pools[index] = s.pools[i];
        return s.pools[index] = acquirePool(s, picture);
    }

    void emit(const Emitter& e, Attachment& a, int count) {
        // Looked up by name until found, then kept. The emitter has already deducted the count
        // from its carry, so particles due before the preset exists are dropped, not saved up.
        if (!a.slot) a.slot = slot(a.preset);
        if (!a.slot) return;
        PresetSlot& s = *a.slot;
        refresh(s);
        const EmitterPlace at{e.x, e.y, e.direction};
        for (int i = 0; i < count; ++i) {
            ParticlePool* pool = poolFor(s, pickPicture(s.bornWith, rng));
            pool->add(spawnParticle(s.bornWith, at, rng));
        }
        emitted += static_cast<std::uint64_t>(count);
    }

    // The leader is brought up to date before it is copied, so creation order does not matter: if
    // C follows B and B follows A at (5, 5), updating C first moves B to (5, 5), then C.
    void followLeader(Emitter& e, int depth) {
        if (e.leader.empty() || depth > kFollowDepth) return;
        Emitter* leader = emitter(e.leader);
        if (!leader || leader == &e) return;
        followLeader(*leader, depth + 1);
        e.x = leader->x;
        e.y = leader->y;
    }
};

ParticleSystem::ParticleSystem(Renderer& renderer, Random& rng, Size content)
    : impl_(std::make_unique<Impl>(renderer, rng, content)) {
    anchor = {0, 0};
}

// Defined here because Impl is incomplete in the header, where unique_ptr could not delete it.
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::note(const std::string& text) const {
    if (diagnostics_ && console_) console_->line("particles: " + text);
}

void ParticleSystem::definePreset(const std::string& name, ParticlePreset preset) {
    // Replacing a preset assigns into the same slot, so slot pointers held by attachments stay
    // valid; the old pools are retired at its next emission.
    PresetSlot& s = impl_->presets[name];
    s.name = name;
    s.values = std::move(preset);
}

bool ParticleSystem::hasPreset(const std::string& name) const { return impl_->presets.count(name) > 0; }

ParticlePreset* ParticleSystem::preset(const std::string& name) {
    PresetSlot* s = impl_->slot(name);
    return s ? &s->values : nullptr;
}

void ParticleSystem::createEmitter(const std::string& name, float x, float y, float direction, bool loop,
                                   bool hiddenMarker) {
    Emitter* e = impl_->emitter(name);
    // A replaced emitter keeps its place in the list but loses its attachments and leader, and is
    // stopped until start() is called.
    if (!e) e = &impl_->emitters.emplace_back();
    *e = Emitter{};
    e->name = name;
    e->x = x;
    e->y = y;
    e->direction = direction;
    e->loop = loop;
    e->hiddenMarker = hiddenMarker;
}

bool ParticleSystem::hasEmitter(const std::string& name) const { return impl_->emitter(name) != nullptr; }

void ParticleSystem::attach(const std::string& emitter, const std::string& preset, float ratePerSecond,
                            double durationMs, double delayMs) {
    Emitter* e = impl_->emitter(emitter);
    if (!e) return note("no emitter " + emitter);
    if (!hasPreset(preset)) note("no preset " + preset + " yet");
    Attachment a;
    a.preset = preset;
    a.ratePerSecond = ratePerSecond;
    // Negative times count as 0, and a zero duration emits nothing. A delay of 200 with a duration
    // of 500 emits from 200 to 700 ms on the emitter's clock.
    a.durationMs = std::max(0.0, durationMs);
    a.delayMs = std::max(0.0, delayMs);
    e->attachments.push_back(std::move(a));
}

void ParticleSystem::start(const std::string& emitter) {
    if (Emitter* e = impl_->emitter(emitter))
        e->start();
    else
        note("no emitter " + emitter);
}

void ParticleSystem::stop(const std::string& emitter) {
    if (Emitter* e = impl_->emitter(emitter)) e->stop();
}

bool ParticleSystem::emitting(const std::string& emitter) const {
    const Emitter* e = impl_->emitter(emitter);
    return e && e->running();
}

void ParticleSystem::setPosition(const std::string& emitter, float x, float y) {
    if (Emitter* e = impl_->emitter(emitter)) {
        e->x = x;
        e->y = y;
    }
}

Vec2 ParticleSystem::position(const std::string& emitter) const {
    const Emitter* e = impl_->emitter(emitter);
    return e ? Vec2{e->x, e->y} : Vec2{};
}

void ParticleSystem::setDirection(const std::string& emitter, float direction) {
    if (Emitter* e = impl_->emitter(emitter)) e->direction = direction;
}

float ParticleSystem::direction(const std::string& emitter) const {
    const Emitter* e = impl_->emitter(emitter);
    return e ? e->direction : 0.0f;
}

void ParticleSystem::follow(const std::string& follower, const std::string& leader) {
    Emitter* e = impl_->emitter(follower);
    if (!e) return note("no emitter " + follower);
    // The name is stored even if no such emitter exists yet; following begins once one does.
    e->leader = leader;
    // Moves the follower at once rather than at the next update.
    impl_->followLeader(*e, 0);
}

void ParticleSystem::removeEmitter(const std::string& emitter) {
    auto& list = impl_->emitters;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Emitter& e) { return e.name == emitter; }),
               list.end());
}

void ParticleSystem::cleanUp() {
    // Attachments hold pointers to preset slots, and slots hold pointers to pools, so the holders
    // go before what they point at.
    impl_->emitters.clear();
    impl_->presets.clear();
    while (!impl_->pools.empty()) impl_->release(impl_->pools.size() - 1);
}

void ParticleSystem::update(double dtMs) {
    Impl& s = *impl_;
    if (dtMs > 0) {
        // Stepped before the emitters run, so new particles are first shown at their start values,
        // not aged by this frame.
        for (auto& p : s.pools) p->step(static_cast<float>(dtMs), s.area);
    }
    // Runs backwards because release() erases the entry, which shifts only the pools already
    // visited.
    for (size_t i = s.pools.size(); i-- > 0;)
        if (!s.pools[i]->accepting && s.pools[i]->empty()) s.release(i);
    for (auto& e : s.emitters) {
        s.followLeader(e, 0);
        // Emission may add pools but leaves the emitter list alone, so the reference e stays valid
        // during the callback.
        e.advance(dtMs, [&](Attachment& a, int count) { s.emit(e, a, count); });
    }
}

size_t ParticleSystem::liveParticles() const {
    size_t n = 0;
    for (const auto& p : impl_->pools) n += p->size();
    return n;
}

std::uint64_t ParticleSystem::emittedCount() const { return impl_->emitted; }

size_t ParticleSystem::liveParticles(const std::string& preset) const {
    size_t n = 0;
    // Retired pools keep their preset's name, so particles born with older values count too.
    for (const auto& p : impl_->pools)
        if (p->preset() == preset) n += p->size();
    return n;
}

void ParticleSystem::forEachParticle(const std::function<void(const ParticleInfo&)>& fn) const {
    for (const auto& p : impl_->pools)
        for (size_t i = 0; i < p->size(); ++i) fn(p->at(i));
}

size_t ParticleSystem::particleCapacity() const {
    size_t n = 0;
    for (const auto& p : impl_->pools) n += p->capacity();
    // Spare pools count as well, since their arrays are ready for reuse.
    for (const auto& p : impl_->spare) n += p->capacity();
    return n;
}

size_t ParticleSystem::emitterCount() const { return impl_->emitters.size(); }
size_t ParticleSystem::presetCount() const { return impl_->presets.size(); }

void ParticleSystem::drawSelf(DrawContext& ctx, const Affine& m, float a) {
    Impl& s = *impl_;
    // Pools of the same picture and blend mode are drawn together, in the order their first pool was made.
    s.batches.clear();
    size_t total = 0, orders = 0;
    for (const auto& p : s.pools) {
        if (p->empty()) continue;
        const Texture* tex = p->picture().empty() ? nullptr : s.renderer.picture(p->picture());
        if (!tex && !p->picture().empty()) continue;  // missing picture: the renderer has said so once
        const BlendMode blend = p->params().blend;
        // Starts as the next unused rank and is replaced if the pair was seen before: pictures A,
        // B, A in one blend mode get ranks 0, 1, 0.
        size_t order = orders;
        for (const auto& b : s.batches)
            if (b.texture == tex && b.blend == blend) {
                order = b.order;
                break;
            }
        if (order == orders) ++orders;
        s.batches.push_back({tex, blend, order, p.get()});
        total += p->size();
    }
    // Stable, so pools of one rank keep their order and overlapping particles do not change places
    // between frames.
    std::stable_sort(s.batches.begin(), s.batches.end(),
                     [](const Impl::Batch& x, const Impl::Batch& y) { return x.order < y.order; });
    // Four vertices and six indices per particle, reserved together so the buffers need not grow
    // pool by pool.
    ctx.vertexBuffer().reserve(ctx.vertexBuffer().size() + 4 * total);
    ctx.indexBuffer().reserve(ctx.indexBuffer().size() + 6 * total);
    for (const auto& b : s.batches) {
        ctx.begin(b.texture, b.blend);
        b.pool->appendQuads(ctx, m, a);
    }
    // Markers come after the particles and so lie on top, centred on the emitter and faded with
    // the system.
    for (const auto& e : s.emitters) {
        if (e.hiddenMarker) continue;
        ctx.quad(nullptr, m, e.x - kMarkerSize / 2, e.y - kMarkerSize / 2, kMarkerSize, kMarkerSize,
                 {kMarkerColor.r, kMarkerColor.g, kMarkerColor.b, kMarkerColor.a * a}, BlendMode::Normal);
    }
}

}  // namespace engine
