#pragma once
// Headless stand-ins for the ports a test cannot reach: an HTTP port that tests answer, a camera that
// returns a given picture, and an advertising provider that records requests.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ports/ads.h"
#include "engine/ports/camera.h"
#include "engine/ports/http.h"

namespace engine {

class FakeHttp : public Http {
public:
    struct Pending {
        std::uint64_t id;
        HttpRequest request;
        Handler handler;
        bool answered = false;
    };
    std::uint64_t send(HttpRequest request, Handler onAnswer) override;
    void poll() override;
    size_t inFlight() const override;
    void setTimeoutMs(long ms) override { timeoutMs = ms; }

    // Every request sent so far, in order.
    std::vector<HttpRequest> sent;
    // When set, answers each request as it is polled.
    std::function<std::optional<HttpAnswer>(const HttpRequest&)> responder;
    // Answers the oldest unanswered request whose URL contains `urlPart`; false when there is none.
    bool answer(const std::string& urlPart, HttpAnswer answer);
    long timeoutMs = 15000;
    std::function<void(const HttpRequest&)> onSend;  // traces

private:
    void deliver(Pending& p, HttpAnswer a);
    std::uint64_t nextId_ = 1;
    std::vector<Pending> pending_;
    std::vector<std::pair<Handler, HttpAnswer>> ready_;
};

// Answers every capture with `nextPicture` at the next poll.
class FakeCamera : public Camera {
public:
    void capture(Handler onDone) override;
    void poll() override;

    std::optional<std::string> nextPicture;  // nothing: the user cancelled
    int captures = 0;

private:
    std::vector<std::pair<Handler, std::optional<std::string>>> ready_;
};

class FakeAds : public Ads {
public:
    void init(const std::string& appId, bool testMode, Handler handler) override;
    void load(const std::string& kind, const std::string& unitId) override;
    bool isLoaded(const std::string& kind) const override { return loaded.count(kind) > 0; }
    void show(const std::string& kind, const std::string& position) override;
    void hide(const std::string& kind) override { hidden.push_back(kind); }
    void poll() override;

    std::string appId;
    std::vector<std::string> hidden;
    bool testMode = true;
    std::vector<std::pair<std::string, std::string>> requests;  // (kind, unit id)
    std::vector<std::string> shown;
    std::set<std::string> loaded;
    // Whether a request becomes loaded at the next poll (tests decide).
    bool fillRequests = true;
    std::function<void(const AdEvent&)> onEvent;  // traces

private:
    Handler handler_;
    std::deque<AdEvent> queue_;
};

}  // namespace engine
