#pragma once
// The particle presets of the screens' decorations: the main menu's bubbles, stars, sunspots and sun
// flare, and the spark burst of the spelling exercise. Defined once, for the screens and for the tests
// that check their worked figures.
#include "engine/particles/particle_system.h"

namespace wordlark {

engine::ParticlePreset menuBubbles();  // tint, start scale and speed are drawn anew at each showing
engine::ParticlePreset menuStar(engine::Color tint);
engine::ParticlePreset menuSunspots();
engine::ParticlePreset menuSunFlare();
engine::ParticlePreset spellingSparks();

}  // namespace wordlark
