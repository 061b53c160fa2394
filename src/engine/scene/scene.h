#pragma once
// A named screen with the lifecycle create, show (will, did), hide (will, did), destroy. Its view is the
// group that takes part in screen transitions.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/display/group.h"
#include "engine/time/scheduler.h"

namespace engine {

class Engine;
enum class Phase { Will, Did };
using SceneParams = nlohmann::json;

class Scene {
public:
    explicit Scene(Engine& engine) : eng(engine), view_(std::make_shared<Group>()) {}
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void create(const SceneParams&) {}
    virtual void show(Phase, const SceneParams&) {}
    virtual void hide(Phase) {}
    virtual void destroy() {}

    Group& view() { return *view_; }
    const GroupPtr& viewPtr() { return view_; }
    const std::string& name() const { return name_; }
    // The owner token for timers and tweens this screen starts.
    Owner owner() const { return this; }

    Engine& eng;

private:
    friend class SceneManager;
    GroupPtr view_;
    std::string name_;
};

}  // namespace engine
