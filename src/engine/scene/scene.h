#pragma once
// A named screen with the lifecycle create, show (will, did), hide (will, did), destroy. Its view is the
// group that takes part in screen transitions.
//
// Everything a screen starts under its owner token (timers, per-frame tasks, tweens, touch and key
// listeners) and its particle system end when the screen has hidden and when it is destroyed, so a leave
// step never has to ask whether it already ran or whether something belongs to another screen.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/display/group.h"
#include "engine/time/scheduler.h"

namespace engine {

class Engine;
class ParticleSystem;
enum class Phase { Will, Did };
using SceneParams = nlohmann::json;

class Scene {
public:
    explicit Scene(Engine& engine);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void create(const SceneParams&) {}
    virtual void show(Phase, const SceneParams&) {}
    virtual void hide(Phase) {}
    virtual void destroy() {}

    Group& view() { return *view_; }
    const GroupPtr& viewPtr() { return view_; }
    const std::string& name() const { return name_; }
    // The owner token for timers, tweens and listeners this screen starts.
    Owner owner() const { return this; }
    // This screen's particle system, for as long as the screen exists.
    ParticleSystem& particles() { return *particles_; }
    // Ends everything started under the owner token and empties the particle system (emitters, presets,
    // live particles). The scene manager calls it once the screen has hidden and when it is destroyed; a
    // screen may call it sooner.
    void endOwned();

    // Wraps a callback that may come late (an HTTP answer, a camera picture, a session's notice) so that
    // it runs only while this screen has not ended what it started; after that, `late` (if any) runs
    // instead, with the same arguments.
    template <class Fn, class Late = std::nullptr_t>
    auto whileOwned(Fn fn, Late late = nullptr) const {
        return [life = std::weak_ptr<const int>(life_), fn = std::move(fn),
                late = std::move(late)](auto&&... args) {
            if (!life.expired()) {
                fn(std::forward<decltype(args)>(args)...);
            } else if constexpr (!std::is_null_pointer_v<Late>) {
                late(std::forward<decltype(args)>(args)...);
            }
        };
    }

    // A test that stays true until this screen ends what it started: for a chain of steps started
    // elsewhere (the player session's requests) that should go on only while the screen wants them.
    std::function<bool()> stillOwned() const {
        return [life = std::weak_ptr<const int>(life_)] { return !life.expired(); };
    }

    Engine& eng;

private:
    friend class SceneManager;
    GroupPtr view_;
    std::string name_;
    std::shared_ptr<ParticleSystem> particles_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);  // renewed whenever the owner ends
};

}  // namespace engine
