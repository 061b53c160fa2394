/*
 * Relays requests from a loopback stub to the real service. The stub's thread runs pass(), which
 * cuts a request off, parks it in the stub or sends it on through forward(). release() runs
 * forward() on the caller's thread for the parked ones, so the two threads share the hold list and
 * the down flag under mutex_.
 */
#include "support/net/held_line.h"

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "net/player_key.h"

namespace wordlark::testing {

namespace {

constexpr std::chrono::seconds kServiceLimit{10};
constexpr int kBadGateway = 502;

// A match at position 0 only, so this is a plain prefix test: "top" matches "/top?n=5" and also
// "/topics".
bool startsWithPath(const std::string& target, const std::string& path) {
    return target.rfind("/" + path, 0) == 0;
}

}  // namespace

HeldLine::HeldLine(std::string serviceUrl)
    : service_(std::move(serviceUrl)), stub_([this](const StubRequest& r) { return pass(r); }) {}

// Clients still waiting get the service's answer here; the stub's own destructor would just close
// their connections.
HeldLine::~HeldLine() { release(); }

void HeldLine::hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    holding_.push_back(path);
}

void HeldLine::setDown(bool down) {
    std::lock_guard lock(mutex_);
    down_ = down;
}

void HeldLine::release() {
    {
        // The list is emptied before the held requests are answered, so a matching request that
        // arrives meanwhile goes straight through.
        std::lock_guard lock(mutex_);
        holding_.clear();
    }
    engine::CurlHttp http;  // this thread's own
    stub_.answerHeld([&](const StubRequest& r) { return forward(http, r); });
}

std::vector<StubRequest> HeldLine::requestsTo(const std::string& path) const {
    std::vector<StubRequest> out;
    for (auto& r : stub_.requests())
        if (startsWithPath(r.target, path)) out.push_back(r);
    return out;
}

StubReply HeldLine::pass(const StubRequest& r) {
    {
        // Down is tested before the holds, so a request to a held path is dropped too. The lock
        // ends before forwarding, which can take seconds and would block hold() and setDown().
        std::lock_guard lock(mutex_);
        if (down_) return StubReply{.drop = true};
        for (const std::string& path : holding_)
            if (startsWithPath(r.target, path)) return StubReply{200, "", "text/plain", true};
    }
    return forward(http_, r);
}

StubReply HeldLine::forward(engine::CurlHttp& http, const StubRequest& r) {
    engine::HttpRequest request;
    request.method = r.method;
    request.url = service_ + (r.target.empty() ? std::string() : r.target.substr(1));
    request.body = r.body;
    request.contentType = r.header("Content-Type").value_or("");
    if (auto key = r.header(kPlayerKeyHeader)) request.headers.emplace_back(kPlayerKeyHeader, *key);
    std::optional<engine::HttpAnswer> answer;
    http.send(std::move(request), [&](const engine::HttpAnswer& a) { answer = a; });
    const auto end = std::chrono::steady_clock::now() + kServiceLimit;
    // The answer arrives through the callback while this loop polls, which turns the asynchronous
    // client into a blocking call.
    while (!answer && std::chrono::steady_clock::now() < end) {
        http.poll();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!answer || answer->networkError) return {kBadGateway, "the service gave no answer"};
    return {answer->status, answer->body, "text/plain", false};
}

}  // namespace wordlark::testing
