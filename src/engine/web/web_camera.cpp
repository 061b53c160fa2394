/*
 * Matches the page's picture answers to the callbacks that asked for them. capture() files the
 * callback under a fresh number and hands that number to the page, wl_on_camera() brings it back
 * and only queues the answer, and poll() runs the callback.
 */
#include "engine/web/web_camera.h"

#include <emscripten.h>

#include "engine/web/js_bridge.h"
#include "engine/web/web_events.h"

namespace engine {

namespace {
WebCamera* current = nullptr;
}

WebCamera::WebCamera(std::string temporaryDir) : temporaryDir_(std::move(temporaryDir)) { current = this; }
WebCamera::~WebCamera() {
    if (current == this) current = nullptr;
}
WebCamera* WebCamera::instance() { return current; }

void WebCamera::capture(Handler onDone) {
    int id = nextId_++;
    waiting_[id] = std::move(onDone);
    wl_camera_capture(id, temporaryDir_.c_str());
}

void WebCamera::answered(int id, std::optional<std::string> path) {
    arrived_.emplace_back(id, std::move(path));
}

void WebCamera::poll() {
    std::deque<std::pair<int, std::optional<std::string>>> batch;
    // Swapped out first, so an answer queued while a callback runs waits for the next poll()
    // instead of changing the deque under this loop.
    batch.swap(arrived_);
    for (auto& [id, path] : batch) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        // Taken out of the map before the call, so each callback runs once and may itself start
        // another capture().
        auto done = std::move(it->second);
        waiting_.erase(it);
        if (done) done(std::move(path));
    }
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void wl_on_camera(int id, const char* path) {
    if (auto* camera = engine::WebCamera::instance())
        camera->answered(id, path && *path ? std::optional<std::string>(path) : std::nullopt);
}
