// SDL's keyboard events as the engine hears them: Escape and the device's back key are the platform's
// Back and never reach a text field; other keys arrive by their names.
#include "engine/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SDL_Event keyDown(SDL_Keycode code, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    return e;
}

TEST(SdlKeys, BackKeysAreBackAndNoKeyTheOthersAreNamed) {
    struct Case {
        const char* what;
        SDL_Event event;
        engine::BackKey back;
        std::string key;  // empty: no key event
    };
    SDL_Event escapeUp = keyDown(SDLK_ESCAPE);
    escapeUp.type = SDL_KEYUP;
    const Case cases[] = {
        {"Escape", keyDown(SDLK_ESCAPE), engine::BackKey::Escape, ""},
        {"the device's back key", keyDown(SDLK_AC_BACK), engine::BackKey::DeviceBack, ""},
        {"Escape let go", escapeUp, engine::BackKey::None, ""},
        {"a letter", keyDown(SDLK_q), engine::BackKey::None, "q"},
        {"Ctrl+A", keyDown(SDLK_a, KMOD_LCTRL), engine::BackKey::None, "SelectAll"},
        {"Enter on the keypad", keyDown(SDLK_KP_ENTER), engine::BackKey::None, "Return"},
        {"a key without a name", keyDown(SDLK_F5), engine::BackKey::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::backKeyFromSdl(c.event), c.back);
        const auto key = engine::keyFromSdl(c.event);
        EXPECT_EQ(key ? key->key : std::string(), c.key);
    }
}

}  // namespace
