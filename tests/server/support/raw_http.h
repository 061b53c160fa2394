#pragma once
// Bytes on a loopback socket, exactly as written: for requests that an HTTP client library would
// normalise or refuse to send (dot segments, NULs, odd framing).
#include <chrono>
#include <string>
#include <string_view>

namespace rankd::test {

struct RawReply {
    int status = 0;           // 0: the connection closed or timed out without a status line
    std::string head;         // status line and headers
    std::string body;         // everything after the blank line, as received
    bool closed = false;      // the service closed the connection before the time-out
    std::size_t answers = 0;  // status lines received ("HTTP/1.x N..." anywhere: bodies are short texts)
};

// Connects, writes `request` and reads until the peer closes or `timeout` passes. The service may
// refuse and close before the whole request is written; what it answered is still read.
RawReply rawExchange(int port, const std::string& request,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// "GET <target> HTTP/1.1" with Host and "Connection: close", plus `extraHeaders` (each ending in CRLF).
std::string rawGet(const std::string& target, const std::string& extraHeaders = "",
                   const std::string& method = "GET");

}  // namespace rankd::test

namespace rankd::test {

// One loopback connection held open for as long as a test needs it.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept;
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection& operator=(RawConnection&&) = delete;

    // False once the service has closed or reset the connection.
    bool send(std::string_view bytes);
    // What arrives within `timeout`: up to one whole answer with a Content-Length, the first pause
    // after some bytes, or the close.
    std::string receive(std::chrono::milliseconds timeout);
    // True when the service closes the connection within `timeout` (what it sends is dropped).
    bool closedWithin(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
};

// Raises this process's soft limit on open files to its hard limit; returns the limit now in force.
std::size_t raiseOpenFileLimit();

// The resident memory of a process and its high-water mark, in bytes (from /proc/PID/status).
struct ProcessMemory {
    std::size_t resident = 0;
    std::size_t peak = 0;
};
ProcessMemory memoryOf(int pid);

}  // namespace rankd::test
