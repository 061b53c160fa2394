#pragma once
// The app's line to the ranking service with a recorder on it: every request is kept exactly as the app
// sent it, then passed on unchanged (method, path and query, player key, content type, body) to the real
// service, whose status and body go back to the app unchanged. The app reads no other part of an answer.
// What the service does with a request can only be seen in its later answers; what the app sent (the
// photo flag of a profile update, the key on each request) can only be seen here.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "e2e/service_probe.h"
#include "support/net/loopback_stub.h"

namespace wordlark::testing {

class WireTap {
public:
    explicit WireTap(std::string serviceUrl)
        : service_(std::move(serviceUrl)), stub_([this](const StubRequest& r) { return forward(r); }) {}

    bool ok() const { return stub_.ok(); }
    std::string baseUrl() const { return stub_.baseUrl(); }
    std::vector<StubRequest> requests() const { return stub_.requests(); }
    // Requests the service never answered (each went back to the app as a 502).
    int unanswered() const { return unanswered_; }

    // The requests whose target starts with "/" + `path`, in the order they arrived.
    std::vector<StubRequest> requestsTo(const std::string& path) const {
        std::vector<StubRequest> out;
        for (auto& r : stub_.requests())
            if (r.target.rfind("/" + path, 0) == 0) out.push_back(r);
        return out;
    }

    // The value of `key` in the query of a target, as it travelled (still percent-encoded);
    // "(absent)" when the query has no such key.
    static std::string queryValue(const std::string& target, const std::string& key) {
        const auto q = target.find('?');
        if (q == std::string::npos) return "(absent)";
        std::size_t at = q + 1;
        while (at <= target.size()) {
            std::size_t end = target.find('&', at);
            if (end == std::string::npos) end = target.size();
            const std::string pair = target.substr(at, end - at);
            const auto eq = pair.find('=');
            if (pair.substr(0, eq) == key)
                return eq == std::string::npos ? std::string() : pair.substr(eq + 1);
            at = end + 1;
        }
        return "(absent)";
    }

private:
    // Runs on the stub's thread, one request at a time.
    StubReply forward(const StubRequest& r) {
        engine::HttpRequest request;
        request.method = r.method;
        request.url = service_ + (r.target.empty() ? std::string() : r.target.substr(1));
        request.body = r.body;
        request.contentType = r.header("Content-Type").value_or("");
        if (auto key = r.header(kPlayerKeyHeader)) request.headers.emplace_back(kPlayerKeyHeader, *key);
        const ServiceAnswer a = sendAndWait(http_, std::move(request));
        if (!a.answered) {
            ++unanswered_;
            return {502, "the service gave no answer"};
        }
        return {a.status, a.body};
    }

    std::string service_;
    engine::CurlHttp http_;  // used on the stub's thread only
    std::atomic<int> unanswered_{0};
    LoopbackStub stub_;  // last: its thread stops before the members it uses go
};

}  // namespace wordlark::testing
