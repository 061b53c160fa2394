#pragma once
// A touch event in content units. Phases follow the finger: began, moved, ended, cancelled.
#include <string>

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

inline const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;            // current position
    float xStart = 0, yStart = 0;  // where the touch began
    int id = 0;                    // finger
};

// A key of the physical keyboard, or text typed (after any input-method composition).
struct KeyEvent {
    enum class Kind { Down, Text, Composition } kind = Kind::Down;
    std::string key;   // key name when down: "a".."z", "Return", "Backspace", "Left", "Right", ...
    std::string text;  // UTF-8 text for Text and Composition
};

}  // namespace engine
