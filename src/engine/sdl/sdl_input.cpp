/*
 * Each SDL event is turned on its own into a back key, a named key or text event, or a touch in
 * content units; an event that fits none of these gives None or nullopt. The key functions keep no
 * state, so the same event can be offered to both. The pointer remembers between events whether
 * the left button is held, so one SdlPointer has to see the mouse events in the order they came.
 */
#include "engine/sdl/sdl_input.h"

#include <string>

namespace engine {

namespace {

// The engine's name of a key; empty for a key it has no name for.
std::string keyName(const SDL_Keysym& key) {
    const SDL_Keycode code = key.sym;
    // Tested before the letters, or Ctrl+A would come out as a plain "a".
    if ((key.mod & KMOD_CTRL) && code == SDLK_a) return "SelectAll";
    // SDL's letter keycodes run in sequence, so SDLK_c is two past SDLK_a and gives "c".
    if (code >= SDLK_a && code <= SDLK_z) return std::string(1, static_cast<char>('a' + (code - SDLK_a)));
    switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_HOME:
            return "Home";
        case SDLK_END:
            return "End";
        case SDLK_DELETE:
            return "Delete";
        default:
            return {};
    }
}

}  // namespace

BackKey backKeyFromSdl(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return BackKey::None;
    switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
            return BackKey::Escape;
        case SDLK_AC_BACK:
            return BackKey::DeviceBack;
        default:
            return BackKey::None;
    }
}

std::optional<KeyEvent> keyFromSdl(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            std::string name = keyName(event.key.keysym);
            if (name.empty()) return std::nullopt;
            return KeyEvent{KeyEvent::Kind::Down, std::move(name), ""};
        }
        case SDL_TEXTINPUT:
            return KeyEvent{KeyEvent::Kind::Text, "", event.text.text};
        case SDL_TEXTEDITING:
            return KeyEvent{KeyEvent::Kind::Composition, "", event.edit.text};
        default:
            return std::nullopt;
    }
}

std::optional<TouchEvent> SdlPointer::touch(const SDL_Event& event, SDL_Window* window,
                                            const ContentArea& content) {
    TouchPhase phase;
    int x = 0, y = 0;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            down_ = true;
            phase = TouchPhase::Began;
            x = event.button.x, y = event.button.y;
            break;
        case SDL_MOUSEMOTION:
            // Movement with the button up is hovering, which a finger cannot do.
            if (!down_) return std::nullopt;
            phase = TouchPhase::Moved;
            x = event.motion.x, y = event.motion.y;
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a press seen before it is dropped, so an Ended follows a Began.
            if (event.button.button != SDL_BUTTON_LEFT || !down_) return std::nullopt;
            down_ = false;
            phase = TouchPhase::Ended;
            x = event.button.x, y = event.button.y;
            break;
        default:
            return std::nullopt;
    }
    // Window points to output pixels (more than one a point on a high-density screen).
    float sx = 1, sy = 1;
    // A window 800 points wide with 1600 output pixels gives sx = 2, so point 100 becomes pixel
    // 200. A window of no size keeps the factor 1 and avoids a division by zero.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww > 0 && wh > 0) {
        sx = static_cast<float>(content.pixelWidth) / ww;
        sy = static_cast<float>(content.pixelHeight) / wh;
    }
    TouchEvent t;
    t.phase = phase;
    t.x = content.toContentX(x * sx);
    t.y = content.toContentY(y * sy);
    return t;
}

}  // namespace engine
