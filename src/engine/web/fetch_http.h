#pragma once
// HTTP on the browser's fetch, with the desktop client's rules: one time-out for the whole exchange, a cap
// on the answer's body (a larger one is a network error), downloads written atomically. Answers arrive
// between frames and are handed out in poll(), on the frame loop like every other port's.
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/ports/http.h"

namespace engine {

class FetchHttp : public Http {
public:
    FetchHttp();
    ~FetchHttp() override;
    std::uint64_t send(HttpRequest request, Handler onAnswer) override;
    void poll() override;
    size_t inFlight() const override { return transfers_.size(); }
    void setTimeoutMs(long ms) override { timeoutMs_ = ms; }
    // Largest body kept in memory; a larger answer is a network error.
    size_t maxBodyBytes = 8 * 1024 * 1024;

    // From the page: the answer of request `id`.
    void answered(int id, HttpAnswer answer);
    static FetchHttp* instance();

private:
    struct Transfer {
        HttpRequest request;
        Handler handler;
    };
    long timeoutMs_ = 15000;
    int nextId_ = 1;
    std::map<int, Transfer> transfers_;
    std::deque<std::pair<int, HttpAnswer>> arrived_;
};

}  // namespace engine
