/*
 * Serves HTTP on one background thread, one connection at a time: serve() accepts, handle() reads
 * a whole request, and replyTo() records it and asks the reply function what to do. The connection
 * is then answered, dropped or parked in held_, from where answerHeld() finishes it on the
 * caller's thread. A pipe wakes the thread when the stub is destroyed, and mutex_ guards what both
 * sides touch.
 */
#include "support/net/loopback_stub.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace wordlark::testing {

namespace {

// A connection that has sent this much without the blank line ending the head is closed
// unanswered.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string lower(std::string text) {
    // The unsigned parameter matters: tolower is undefined for negative values, which a plain char
    // above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Binds to loopback with the port left at zero, so the system picks a free one, and getsockname
// reads it back into `port`. The socket does not listen yet; that is the caller's step.
int loopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into an
// error return instead of a SIGPIPE that would end the test process.
bool writeAll(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

std::string statusLine(int status) {
    switch (status) {
        case 200:
            return "200 OK";
        case 403:
            return "403 Forbidden";
        case 404:
            return "404 Not Found";
        case 500:
            return "500 Internal Server Error";
        default:
            return std::to_string(status) + " Status";
    }
}

}  // namespace

std::optional<std::string> StubRequest::header(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers)
        if (lower(key) == wanted) return value;
    return std::nullopt;
}

LoopbackStub::LoopbackStub(ReplyFn reply) : reply_(std::move(reply)) {
    int port = 0;
    listener_ = loopbackSocket(port);
    // On failure port_ stays 0, so ok() is false and no thread runs; the destructor still closes
    // whatever was opened.
    if (listener_ < 0 || ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) return;
    port_ = port;
    thread_ = std::thread([this] { serve(); });
}

LoopbackStub::~LoopbackStub() {
    // The thread must be joined before the descriptors are closed, because it polls them.
    // Connections still held are then closed without an answer.
    if (thread_.joinable()) {
        const char stop = 's';
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (const auto& held : held_) ::close(held.first);
    for (const int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

std::string LoopbackStub::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<StubRequest> LoopbackStub::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackStub::count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LoopbackStub::setReply(ReplyFn reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
}

StubReply LoopbackStub::replyTo(const StubRequest& request) {
    ReplyFn reply;
    {
        // The request is recorded before the reply is chosen, so dropped and held ones are listed
        // too. The function is copied and called outside the lock, so it may be slow or call
        // requests() without deadlock.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        reply = reply_;
    }
    return reply ? reply(request) : StubReply{};
}

void LoopbackStub::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stopping wins over a waiting connection. The byte is never read from the pipe, so when
        // it interrupts handle() it is still there to end this loop.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) handle(client);
    }
}

// Owns `client`: every path closes it, except a hold, which passes it to held_.
void LoopbackStub::handle(int client) {
    // Reads one more piece; false when the peer closes or the stub is asked to stop first.
    std::string data;
    auto readMore = [&]() {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0)
            if (errno != EINTR) return false;
        if (fds[1].revents != 0 || (fds[0].revents & (POLLIN | POLLHUP)) == 0) return false;
        char buffer[16 * 1024];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t headEnd = std::string::npos;
    while ((headEnd = data.find(kHeadEnd)) == std::string::npos && data.size() < kMaxHeadBytes)
        if (!readMore()) {
            ::close(client);
            return;
        }
    if (headEnd == std::string::npos) {
        ::close(client);
        return;
    }

    StubRequest request;
    const std::string head = data.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // The target is what lies between the first and the last space: "GET /a?b=1 HTTP/1.1" gives
    // "/a?b=1". With fewer than two spaces it stays empty.
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, space1);
    if (space1 != std::string::npos && space2 > space1)
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    // The head was cut before its final line break, so the last header finds no further one and
    // ends the loop.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }
    // A missing or non-numeric length counts as 0, which gives an empty body.
    const std::size_t length =
        std::strtoul(request.header("Content-Length").value_or("0").c_str(), nullptr, 10);
    // Part of the body may have come in with the head. With the head ending at 100 and a length of
    // 20, the body starts at 104 and reading goes on until 124 bytes are there.
    const std::size_t bodyStart = headEnd + kHeadEnd.size();
    while (data.size() < bodyStart + length)
        if (!readMore()) {
            ::close(client);
            return;
        }
    request.body = data.substr(bodyStart, length);

    const StubReply reply = replyTo(request);
    if (reply.drop) {
        ::close(client);
        return;
    }
    // The descriptor stays open and the request is kept with it, so that the later answer can be
    // worked out from it.
    if (reply.hold) {
        std::lock_guard lock(mutex_);
        held_.emplace_back(client, std::move(request));
        return;
    }
    answer(client, reply);
}

void LoopbackStub::answer(int client, const StubReply& reply) {
    // The length is the body's byte count, and each connection carries a single exchange, so it is
    // announced as closing.
    writeAll(client, "HTTP/1.1 " + statusLine(reply.status) + "\r\nContent-Type: " + reply.contentType +
                         "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                         "\r\nConnection: close\r\n\r\n" + reply.body);
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

std::size_t LoopbackStub::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

void LoopbackStub::answerHeld(const ReplyFn& reply) {
    std::vector<std::pair<int, StubRequest>> held;
    {
        // Swapping the list out lets the answers be made without the lock, so the stub's thread
        // can keep recording and holding. Requests held from here on wait for the next call.
        std::lock_guard lock(mutex_);
        held.swap(held_);
    }
    for (const auto& [client, request] : held) answer(client, reply(request));
}

// The port is bound to learn a free number and released without ever listening. Returns 0 when no
// socket could be bound.
int deadLoopbackPort() {
    int port = 0;
    const int fd = loopbackSocket(port);
    if (fd < 0) return 0;
    ::close(fd);
    return port;
}

}  // namespace wordlark::testing
