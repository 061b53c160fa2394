#pragma once
// The token of whoever started a timer, tween, listener or particle system (a screen, a card): ending the
// owner ends all of them in one call.
namespace engine {

using Owner = const void*;

}  // namespace engine
