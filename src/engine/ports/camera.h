#pragma once
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Camera capture: the answer is the path of a picture file, or nothing when cancelled.
class Camera {
public:
    virtual ~Camera() = default;
    virtual void capture(std::function<void(std::optional<std::string> picturePath)> onDone) = 0;
};

}  // namespace engine
