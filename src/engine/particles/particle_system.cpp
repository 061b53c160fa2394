// Placeholder bodies so the app links while the particle library is written.
#include "engine/particles/particle_system.h"

#include <map>

namespace engine {

struct ParticleSystem::Impl {
    std::map<std::string, ParticlePreset> presets;
    std::map<std::string, Vec2> emitters;
};

ParticleSystem::ParticleSystem(Renderer&, Random&, Size) : impl_(std::make_unique<Impl>()) { anchor = {0, 0}; }
ParticleSystem::~ParticleSystem() = default;
void ParticleSystem::definePreset(const std::string& name, ParticlePreset p) { impl_->presets[name] = std::move(p); }
bool ParticleSystem::hasPreset(const std::string& name) const { return impl_->presets.count(name) > 0; }
ParticlePreset* ParticleSystem::preset(const std::string& name) {
    auto it = impl_->presets.find(name);
    return it == impl_->presets.end() ? nullptr : &it->second;
}
void ParticleSystem::createEmitter(const std::string& name, float x, float y, float, bool, bool) { impl_->emitters[name] = {x, y}; }
bool ParticleSystem::hasEmitter(const std::string& name) const { return impl_->emitters.count(name) > 0; }
void ParticleSystem::attach(const std::string&, const std::string&, float, double, double) {}
void ParticleSystem::start(const std::string&) {}
void ParticleSystem::stop(const std::string&) {}
bool ParticleSystem::emitting(const std::string&) const { return false; }
void ParticleSystem::setPosition(const std::string& name, float x, float y) {
    if (hasEmitter(name)) impl_->emitters[name] = {x, y};
}
Vec2 ParticleSystem::position(const std::string& name) const {
    auto it = impl_->emitters.find(name);
    return it == impl_->emitters.end() ? Vec2{} : it->second;
}
void ParticleSystem::setDirection(const std::string&, float) {}
void ParticleSystem::follow(const std::string&, const std::string&) {}
void ParticleSystem::removeEmitter(const std::string& name) { impl_->emitters.erase(name); }
void ParticleSystem::cleanUp() {
    impl_->emitters.clear();
    impl_->presets.clear();
}
void ParticleSystem::update(double) {}
size_t ParticleSystem::liveParticles() const { return 0; }
size_t ParticleSystem::emitterCount() const { return impl_->emitters.size(); }
size_t ParticleSystem::presetCount() const { return impl_->presets.size(); }
void ParticleSystem::drawSelf(DrawContext&, const Affine&, float) {}

}  // namespace engine
