#pragma once
// SDL's input events as the engine's: the left mouse button as the one finger, keys by the names the
// engine's text fields know, typed and composed text as they come.
#include <SDL.h>

#include <optional>

#include "engine/content_area.h"
#include "engine/input/touch.h"

namespace engine {

// The keys that are the platform's Back: Escape, and an Android device's back key (which, at a screen that
// does not take Back, leaves the app as a phone's does).
enum class BackKey { None, Escape, DeviceBack };
BackKey backKeyFromSdl(const SDL_Event& event);

// The key or text of a keyboard event (never a Back key); nothing for any other event, or a key the engine
// has no name for.
std::optional<KeyEvent> keyFromSdl(const SDL_Event& event);

// The mouse as a finger: a press of the left button begins a touch, moving with it held moves it, letting
// go ends it. Positions are window points mapped to content units.
class SdlPointer {
public:
    // The touch of a mouse event in `window`, whose output is `content`; nothing for any other event.
    std::optional<TouchEvent> touch(const SDL_Event& event, SDL_Window* window, const ContentArea& content);

private:
    bool down_ = false;
};

}  // namespace engine
