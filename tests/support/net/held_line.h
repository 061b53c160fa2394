#pragma once
// A slow or absent ranking service: a line to the real service that passes every request on unchanged and
// hands its answer back, except the requests a test chooses to hold. Those reach the service only when
// the test lets them go, as they would behind a slow network, and meanwhile every other request goes
// through. While the line is down, every request is cut off without an answer.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sdl/curl_http.h"
#include "support/net/loopback_stub.h"

namespace wordlark::testing {

class HeldLine {
public:
    explicit HeldLine(std::string serviceUrl);
    ~HeldLine();  // lets everything held go first
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    bool ok() const { return stub_.ok(); }
    std::string baseUrl() const { return stub_.baseUrl(); }
    // Requests whose target starts with "/" + `path` are held from now on.
    void hold(const std::string& path);
    // Passes the held requests on to the service, oldest first, answers them, and holds no more.
    void release();
    std::size_t held() const { return stub_.heldCount(); }
    // Down: every request from now on is recorded, then cut off unanswered; up: passed on again.
    void setDown(bool down);
    // Every request as it arrived, held or not.
    std::vector<StubRequest> requests() const { return stub_.requests(); }
    std::vector<StubRequest> requestsTo(const std::string& path) const;

private:
    StubReply pass(const StubRequest& r);
    StubReply forward(engine::CurlHttp& http, const StubRequest& r);

    std::string service_;
    mutable std::mutex mutex_;
    std::vector<std::string> holding_;  // guarded by mutex_
    bool down_ = false;                 // guarded by mutex_
    engine::CurlHttp http_;             // the stub's thread only
    LoopbackStub stub_;                 // last: its thread stops before the members it uses go
};

}  // namespace wordlark::testing
