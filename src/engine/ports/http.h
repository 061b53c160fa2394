#pragma once
// Asynchronous HTTP. Answers are delivered on the event thread, in the frame step that polls the port.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string downloadTo;  // when set, the body is written to this file on success
};

struct HttpAnswer {
    bool networkError = false;  // no answer at all (refused, time-out, bad address, write failure)
    int status = 0;
    std::string body;
    std::string error;  // reason of a network error, for console lines
};

class Http {
public:
    using Handler = std::function<void(const HttpAnswer&)>;
    virtual ~Http() = default;
    virtual std::uint64_t send(HttpRequest request, Handler onAnswer) = 0;
    // Delivers finished answers (frame step).
    virtual void poll() = 0;
    virtual size_t inFlight() const = 0;
    virtual void setTimeoutMs(long ms) = 0;
};

}  // namespace engine
