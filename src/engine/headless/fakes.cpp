/*
 * Each fake port notes a call and queues its result, and the caller's handler runs later, from
 * poll, so a test can look at the recorded calls in between. The HTTP and camera ports take their
 * queue out before running it, so what a handler asks for waits for a later poll. The ads port
 * drains its queue until it is empty, so events a handler causes arrive in the same poll.
 */
#include "engine/headless/fakes.h"

#include <algorithm>

#include "engine/sdl/disk_files.h"

namespace engine {

std::uint64_t FakeHttp::send(HttpRequest request, Handler onAnswer) {
    sent.push_back(request);
    // Runs before the request is pending, so calling answer from this hook cannot find it yet.
    if (onSend) onSend(request);
    std::uint64_t id = nextId_++;
    pending_.push_back({id, std::move(request), std::move(onAnswer)});
    return id;
}

bool FakeHttp::answer(const std::string& urlPart, HttpAnswer a) {
    for (auto& p : pending_)
        if (!p.answered && p.request.url.find(urlPart) != std::string::npos) {
            p.answered = true;
            deliver(p, std::move(a));
            return true;
        }
    return false;
}

void FakeHttp::deliver(Pending& p, HttpAnswer a) {
    // Downloads land in their file as the real backend would write them.
    if (!a.networkError && !p.request.downloadTo.empty() &&
        !writeFileAtomic(p.request.downloadTo, a.body, &a.error))
        a.networkError = true;
    ready_.emplace_back(p.handler, std::move(a));
}

void FakeHttp::poll() {
    if (responder)
        for (auto& p : pending_)
            if (!p.answered)
                if (auto a = responder(p.request)) {
                    p.answered = true;
                    deliver(p, std::move(*a));
                }
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.answered; }),
        pending_.end());
    auto ready = std::move(ready_);
    ready_.clear();
    for (auto& [h, a] : ready)
        if (h) h(a);
}

size_t FakeHttp::inFlight() const { return pending_.size() + ready_.size(); }

void FakeCamera::capture(Handler onDone) {
    ++captures;
    // The picture is copied now, so changing `nextPicture` after this call affects later captures
    // only.
    ready_.emplace_back(std::move(onDone), nextPicture);
}

void FakeCamera::poll() {
    auto ready = std::move(ready_);
    ready_.clear();
    for (auto& [h, picture] : ready)
        if (h) h(std::move(picture));
}

void FakeAds::init(const std::string& id, bool test, Handler handler) {
    appId = id;
    testMode = test;
    handler_ = std::move(handler);
    queue_.push_back({"init", ""});
}

void FakeAds::load(const std::string& kind, const std::string& unitId) {
    requests.emplace_back(kind, unitId);
    if (fillRequests) queue_.push_back({"loaded", kind});
}

void FakeAds::show(const std::string& kind, const std::string&) {
    shown.push_back(kind);
    // An interstitial is used up by one showing and must be loaded again; other kinds stay loaded.
    if (kind == "interstitial") loaded.erase(kind);
    queue_.push_back({"shown", kind});
}

void FakeAds::poll() {
    while (!queue_.empty()) {
        AdEvent e = queue_.front();
        queue_.pop_front();
        // Marked before the handlers run, so isLoaded is already true inside them.
        if (e.phase == "loaded") loaded.insert(e.kind);
        if (onEvent) onEvent(e);
        if (handler_) handler_(e);
    }
}

}  // namespace engine
