#pragma once
// The jet presets: a burst of flame and a trail of smoke behind anything that flies (the quiz's rocket).
// Known app-wide as FXLibrary.
#include <string>

#include "engine/particles/particle_system.h"

namespace wordlark {

class lib_particle_jet {
public:
    static constexpr const char* kFlame = "JetFlame";
    static constexpr const char* kSmoke = "JetSmoke";

    // Registers "JetFlame" and "JetSmoke".
    static void Initialize(engine::ParticleSystem& particles);
    // Both jet presets are registered (a full particle clean-up removes them).
    static bool registered(const engine::ParticleSystem& particles);
    // Attaches the jet to an emitter: flame at 20 a second for 99999 ms, smoke at 20 a second for 9999 ms.
    static void jet(engine::ParticleSystem& particles, const std::string& emitterName);
};

using FXLibrary = lib_particle_jet;

}  // namespace wordlark
