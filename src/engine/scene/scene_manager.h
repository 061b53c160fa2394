#pragma once
// Named scenes, go-to with a slide-left or cross-fade transition, removal of hidden scenes. A hidden scene
// keeps its tree until it is removed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace engine {

enum class Transition { None, SlideLeft, CrossFade };

struct GotoOptions {
    Transition effect = Transition::None;
    double timeMs = 0;
    SceneParams params = SceneParams::object();
};

class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>(Engine&)>;
    // (scene name, event) for traces: "create", "show will", "show did", "hide will", "hide did", "destroy".
    using EventListener = std::function<void(const std::string&, const std::string&)>;

    SceneManager(Engine& engine, Group& layer) : eng_(engine), layer_(layer) {}
    ~SceneManager();

    void registerScene(const std::string& name, Factory factory);
    void gotoScene(const std::string& name, GotoOptions options = {});
    // Destroys every scene but the current one; a scene that is transitioning out goes when its transition
    // ends.
    void removeHidden();
    // Destroys one scene; when it is transitioning out, as soon as the transition ends.
    void removeScene(const std::string& name);
    void destroyAll();

    Scene* current() const { return current_; }
    std::string currentName() const { return current_ ? current_->name() : std::string(); }
    Scene* find(const std::string& name) const;
    bool exists(const std::string& name) const { return find(name) != nullptr; }
    bool transitioning() const { return transition_.active; }
    // A screen change whose new screen's files are still arriving holds at its start (the old screen
    // stays, touches are held) until they are there, or until kResourceWaitLimitMs have passed: after
    // that the screen goes on with whatever has come rather than never.
    static constexpr double kResourceWaitLimitMs = 20000;
    bool waitingForResources() const { return transition_.active && transition_.waiting; }
    // How long the current wait has lasted (ms; negative when there is none) and how far it has come (0..1).
    double resourceWaitMs(double nowMs) const {
        return waitingForResources() ? nowMs - transition_.waitSince : -1;
    }
    float resourceProgress() const;
    std::vector<std::string> existing() const;

    void setEventListener(EventListener l) { listener_ = std::move(l); }
    double contentWidth = 320;

    // Frame step: moves a running transition on.
    void advance(double nowMs);

private:
    void emit(Scene& s, const std::string& ev);
    void finishTransition();
    void destroy(Scene* s);
    Scene* make(const std::string& name, const Factory& factory, const SceneParams& params);

    struct TransitionState {
        bool active = false;
        Transition effect = Transition::None;
        double start = 0, duration = 0;
        Scene* from = nullptr;
        Scene* to = nullptr;
        SceneParams params;
        bool waiting = false, held = false;
        double waitSince = 0;
        int mostArriving = 0;
        // The screen gone to was hidden before and has not begun to show yet.
        bool toStillHidden = false;
    };
    Engine& eng_;
    Group& layer_;
    std::map<std::string, Factory> factories_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* current_ = nullptr;
    TransitionState transition_;
    std::vector<std::string> removeAfterTransition_;
    EventListener listener_;
};

}  // namespace engine
