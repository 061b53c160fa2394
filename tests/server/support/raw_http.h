#pragma once
// Bytes on a loopback socket, exactly as written: for requests that an HTTP client library would
// normalise or refuse to send (dot segments, NULs, odd framing).
#include <chrono>
#include <string>

namespace rankd::test {

struct RawReply {
    int status = 0;     // 0: the connection closed or timed out without a status line
    std::string head;   // status line and headers
    std::string body;   // everything after the blank line, as received
};

// Connects, writes `request` and reads until the peer closes or `timeout` passes.
RawReply rawExchange(int port, const std::string& request,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// "GET <target> HTTP/1.1" with Host and "Connection: close", plus `extraHeaders` (each ending in CRLF).
std::string rawGet(const std::string& target, const std::string& extraHeaders = "", const std::string& method = "GET");

}  // namespace rankd::test
