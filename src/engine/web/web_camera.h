#pragma once
// The camera on the web: the phone's camera or photo library through a file input with capture, or the
// webcam where the browser has one. The picture is decoded by the browser, scaled to a sane size and
// written to a file in the temporary folder; the answer (its path, or nothing when cancelled) waits for
// poll(), like every other asynchronous port.
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "engine/ports/camera.h"

namespace engine {

class WebCamera : public Camera {
public:
    explicit WebCamera(std::string temporaryDir);
    ~WebCamera() override;
    void capture(Handler onDone) override;
    void poll() override;

    void answered(int id, std::optional<std::string> path);
    static WebCamera* instance();

private:
    std::string temporaryDir_;
    int nextId_ = 1;
    std::map<int, Handler> waiting_;
    std::deque<std::pair<int, std::optional<std::string>>> arrived_;
};

}  // namespace engine
