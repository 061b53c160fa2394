#pragma once
// The camera port: a picture taken with the camera or picked from the device's pictures. Like the other
// asynchronous ports it answers through a poll: `capture` asks, and the answer comes from a later `poll`
// (called once per frame by the engine), never from inside `capture`.
#include <functional>
#include <optional>
#include <string>

namespace engine {

class Camera {
public:
    // The path of a picture file, or nothing when the user cancelled or no picture could be had.
    using Handler = std::function<void(std::optional<std::string> picturePath)>;
    virtual ~Camera() = default;
    virtual void capture(Handler onDone) = 0;
    // Frame step: looks at a capture in progress without waiting and delivers a finished answer.
    virtual void poll() = 0;
};

}  // namespace engine
