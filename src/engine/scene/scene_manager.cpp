/*
 * Keeps the built screens and runs the change from one to the next. `gotoScene` builds or revives
 * the target, sends the will phases and sets up the transition; `advance`, given the current time,
 * holds it while files arrive and then moves the views; `finishTransition` sends the did phases
 * and ends what the old screen started. `current_` names the target from early in the change, not
 * from its end. Screens may ask for removals from their own callbacks, so removing one that takes
 * part in a transition usually waits until it is over.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

SceneManager::~SceneManager() = default;

void SceneManager::registerScene(const std::string& name, Factory factory) {
    // Registering a name again replaces its factory; screens already built stay as they are.
    factories_[name] = std::move(factory);
}

Scene* SceneManager::find(const std::string& name) const {
    for (const auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

std::vector<std::string> SceneManager::existing() const {
    std::vector<std::string> out;
    for (const auto& s : scenes_) out.push_back(s->name_);
    return out;
}

void SceneManager::emit(Scene& s, const std::string& ev) {
    if (listener_) listener_(s.name_, ev);
}

void SceneManager::gotoScene(const std::string& name, GotoOptions options) {
    // The running change is completed first, did phases included, before `current_` is read,
    // because those callbacks may alter it.
    if (transition_.active) finishTransition();
    auto fit = factories_.find(name);
    if (fit == factories_.end()) {
        eng_.console.line("unknown screen: " + name);
        return;
    }
    Scene* from = current_;
    if (from && from->name_ == name) return;
    // A touch held on the old screen ends here: its holder hears a cancel, not a release on the new one.
    eng_.input.cancelHeldTouches();
    Scene* to = find(name);
    bool revived = to != nullptr;
    // A new screen's `create` runs here, before the old screen hears "hide will".
    if (!to) to = make(name, fit->second, options.params);
    // From here on both screens belong to the transition. A hidden screen being gone to still counts as
    // hidden while the leaving screen hides, so that screen's removal of hidden screens reaches it too.
    transition_ = {true, options.effect, eng_.now(), options.timeMs, from, to, options.params};
    transition_.toStillHidden = revived;
    current_ = to;
    if (from) {
        emit(*from, "hide will");
        from->hide(Phase::Will);
    }
    transition_.toStillHidden = false;
    // The leaving screen may have destroyed the revived one in its hide step, leaving `to`
    // dangling. The check therefore goes by name, and a lost screen is built and created afresh.
    if (revived && !find(name)) {
        to = make(name, fit->second, options.params);
        transition_.to = to;
        current_ = to;
    } else if (revived) {
        layer_.toFront(to->view_.get());
    }
    to->view_->visible = true;
    emit(*to, "show will");
    to->show(Phase::Will, options.params);
    // Taken again so that the time spent in the hide and show callbacks does not eat into the
    // animation.
    transition_.start = eng_.now();
    // Without an animation the did phases are sent before `gotoScene` returns, and arriving files
    // are not waited for.
    if (options.effect == Transition::None || options.timeMs <= 0) {
        finishTransition();
        return;
    }
    if (options.effect == Transition::SlideLeft) {
        to->view_->x = static_cast<float>(contentWidth);
    } else {
        to->view_->alpha = 0;
    }
    // What the new screen asked for while it was built and shown is on its way now.
    transition_.mostArriving = eng_.files.resourcesArriving();
    transition_.waiting = transition_.mostArriving > 0;
    transition_.waitSince = transition_.start;
}

float SceneManager::resourceProgress() const {
    if (!waitingForResources()) return 1;
    const int left = eng_.files.resourcesArriving();
    // With a peak of 8 files and 2 left this gives 0.75.
    return transition_.mostArriving > 0
               ? 1 - static_cast<float>(left) / static_cast<float>(transition_.mostArriving)
               : 1;
}

Scene* SceneManager::make(const std::string& name, const Factory& factory, const SceneParams& params) {
    auto made = factory(eng_);
    // Name, list entry and layer come before `create`, so the screen can be found by name and its
    // view has a parent while it builds.
    made->name_ = name;
    Scene* s = made.get();
    scenes_.push_back(std::move(made));
    layer_.insertObject(s->view_);
    s->view_->visible = true;
    s->view_->x = 0;
    s->view_->alpha = 1;
    emit(*s, "create");
    s->create(params);
    return s;
}

void SceneManager::advance(double nowMs) {
    if (!transition_.active) return;
    if (transition_.waiting) {
        const int left = eng_.files.resourcesArriving();
        // More files may be asked for during the wait. If 4 were expected and 6 are now left, the
        // peak becomes 6 and progress 0 instead of -0.5.
        transition_.mostArriving = std::max(transition_.mostArriving, left);
        if (left > 0 && nowMs - transition_.waitSince < kResourceWaitLimitMs) {
            // Moving the start along each held frame lets the animation begin from 0 when the wait
            // ends.
            transition_.start = nowMs;
            transition_.held = true;
            return;
        }
        if (left > 0) eng_.console.line("the next screen's files are late; it is shown without them");
        transition_.waiting = false;
        // Files that were there by the first frame cost the transition nothing.
        if (transition_.held) transition_.start = nowMs;
    }
    // The duration is above 0 here, since `gotoScene` finishes shorter changes at once.
    double p = (nowMs - transition_.start) / transition_.duration;
    if (p >= 1) {
        finishTransition();
        return;
    }
    auto* from = transition_.from;
    auto* to = transition_.to;
    if (transition_.effect == Transition::SlideLeft) {
        float e = static_cast<float>(ease(Easing::InOutQuad, p));
        float w = static_cast<float>(contentWidth);
        // At e = 0.25 the new screen stands three quarters of a width to the right and the old one
        // a quarter to the left, so their edges meet.
        to->view_->x = w * (1 - e);
        if (from) from->view_->x = -w * e;
    } else {
        // Cross-fade: the old screen fades out over the first half, the new one in over the second.
        if (from) from->view_->alpha = static_cast<float>(p < 0.5 ? 1 - 2 * p : 0);
        to->view_->alpha = static_cast<float>(p < 0.5 ? 0 : 2 * p - 1);
    }
}

void SceneManager::finishTransition() {
    if (!transition_.active) return;
    // Works on a copy with the flag already cleared: a callback below may start another change,
    // which overwrites `transition_`, and must not finish this one twice.
    TransitionState t = transition_;
    transition_.active = false;
    t.to->view_->x = 0;
    t.to->view_->alpha = 1;
    if (t.from) {
        t.from->view_->visible = false;
        // A slide leaves the old view off to the side. Were it not put back, a later cross-fade to
        // it, which sets only the opacity, would show it there.
        t.from->view_->x = 0;
        t.from->view_->alpha = 1;
        emit(*t.from, "hide did");
        t.from->hide(Phase::Did);
        // Comes after "hide did", so that step still finds the screen's timers and listeners
        // running.
        t.from->endOwned();
    }
    emit(*t.to, "show did");
    t.to->show(Phase::Did, t.params);
    // The list is emptied before the removals because a callback may have begun another change,
    // and `removeScene` then queues its screens again.
    auto pending = std::move(removeAfterTransition_);
    removeAfterTransition_.clear();
    for (const auto& n : pending) removeScene(n);
}

void SceneManager::destroy(Scene* s) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& p) { return p.get() == s; });
    // A pointer no longer in the list is only compared, not followed, so a screen destroyed
    // meanwhile is skipped.
    if (it == scenes_.end()) return;
    // Taken out of the list but kept alive until the end: its own callbacks can run, while `find`
    // no longer returns it.
    std::unique_ptr<Scene> keep = std::move(*it);
    scenes_.erase(it);
    if (current_ == s) current_ = nullptr;
    emit(*keep, "destroy");
    keep->destroy();
    keep->endOwned();
    keep->view_->removeSelf();
    keep->view_->clear();
}

void SceneManager::removeHidden() {
    // Collected first, since `destroy` erases from `scenes_` and would upset the loop.
    std::vector<Scene*> victims;
    for (const auto& s : scenes_) {
        Scene* p = s.get();
        // Must precede the `current_` test, because a revived target is already `current_` while
        // the old screen hides.
        if (transition_.active && transition_.toStillHidden && p == transition_.to) {
            victims.push_back(p);
            continue;
        }
        if (p == current_) continue;
        if (transition_.active && p == transition_.to) continue;
        if (transition_.active && p == transition_.from) {
            // The screen being hidden right now is hidden too: it goes once its transition has ended.
            removeAfterTransition_.push_back(p->name_);
            continue;
        }
        victims.push_back(p);
    }
    for (Scene* v : victims) destroy(v);
}

void SceneManager::removeScene(const std::string& name) {
    Scene* s = find(name);
    if (!s) return;
    // A revived target not yet shown may go at once; `gotoScene` notices and rebuilds it.
    bool stillHidden = transition_.active && transition_.toStillHidden && s == transition_.to;
    if (transition_.active && !stillHidden && (s == transition_.from || s == transition_.to)) {
        removeAfterTransition_.push_back(name);
        return;
    }
    destroy(s);
}

void SceneManager::destroyAll() {
    // A change cut short here sends no did phases, and removals asked for by callbacks are not
    // postponed.
    transition_.active = false;
    while (!scenes_.empty()) destroy(scenes_.back().get());
}

}  // namespace engine
