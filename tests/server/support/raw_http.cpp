/*
 * Talks to a service over plain loopback sockets and reads process figures for tests.
 * rawExchange() does one whole exchange on its own connection and splits what came back into a
 * RawReply, while RawConnection keeps a socket open so that a test can send, receive and watch for
 * the close in separate steps. Waiting is done with poll before each recv, so a silent service
 * ends in a time-out rather than a hang. The last two functions deal with the open-file limit and
 * with memory use.
 */
#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace rankd::test {

RawReply rawExchange(int port, const std::string& request, std::chrono::milliseconds timeout) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    RawReply reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("connect failed");
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the service may close early on a refused request
        sent += static_cast<std::size_t>(n);
    }

    std::string received;
    // The deadline is set once and each poll gets only the time left, so a peer that sends in
    // small pieces cannot stretch the total wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[8192];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // closed. A time-out leaves closed false.
        if (n <= 0) {
            reply.closed = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);

    const std::size_t end = received.find("\r\n\r\n");
    // Without a blank line, end is npos: head takes everything received and body stays empty.
    reply.head = received.substr(0, end);
    if (end != std::string::npos) reply.body = received.substr(end + 4);
    // In "HTTP/1.1 200" the code starts at offset 9, and the line needs 12 characters to hold
    // three digits.
    if (received.starts_with("HTTP/1.") && received.size() >= 12)
        reply.status = std::atoi(received.c_str() + 9);
    for (std::size_t at = 0; (at = received.find("HTTP/1.", at)) != std::string::npos; at += 7) {
        // A match counts only with a space at offset 8 and a digit at offset 9: "HTTP/1.1 200"
        // counts, but an echoed "GET / HTTP/1.1" with CRLF after it does not.
        const bool statusLine = at + 12 <= received.size() && received[at + 8] == ' ' &&
                                std::isdigit(static_cast<unsigned char>(received[at + 9])) != 0;
        if (statusLine) ++reply.answers;
    }
    return reply;
}

std::string rawGet(const std::string& target, const std::string& extraHeaders, const std::string& method) {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
           "\r\n";
}

}  // namespace rankd::test

namespace rankd::test {
namespace {

int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed (open-file limit?)");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("connect failed");
    }
    return fd;
}

// A status line, headers and as many body bytes as Content-Length says.
bool holdsWholeAnswer(const std::string& received) {
    const std::size_t end = received.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const std::size_t length = received.find("Content-Length: ");
    // A match after the blank line is body text, not a header. Without a usable length the answer
    // never counts as whole, and receive() ends on a pause or the close.
    if (length == std::string::npos || length > end) return false;
    // 16 is the length of "Content-Length: ". With the blank line at 40 and a length of 5, the
    // answer is whole at 40 + 4 + 5 = 49 bytes.
    const std::size_t bodyBytes = static_cast<std::size_t>(std::atoll(received.c_str() + length + 16));
    return received.size() >= end + 4 + bodyBytes;
}

}  // namespace

RawConnection::RawConnection(int port) : fd_(connectLoopback(port)) {}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so only one object closes the descriptor.
RawConnection::RawConnection(RawConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take just part of the bytes, so the rest goes round again. MSG_NOSIGNAL makes a
        // closed peer an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string RawConnection::receive(std::chrono::milliseconds timeout) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[8192];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked before each wait, so a whole answer returns at once even when the connection
        // stays open.
        if (holdsWholeAnswer(received)) break;
        // Once bytes came, a short pause ends the answer: the answers tests wait for are small.
        const int wait = received.empty() ? static_cast<int>(std::max<long long>(0, left.count())) : 5;
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, wait) <= 0) break;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

bool RawConnection::closedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[8192];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
        // Pending bytes must be read and dropped first, because the close shows up only behind
        // them.
        if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

std::size_t raiseOpenFileLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit up to the hard one without special rights. The limit is
    // read again afterwards, so the result is right even if the change was refused.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

ProcessMemory memoryOf(int pid) {
    // If the process is gone the file does not open, and both figures stay 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    ProcessMemory memory;
    std::string line;
    while (std::getline(status, line)) {
        // Both labels are 6 characters long and the values are in kB: "VmRSS: 2048 kB" gives 2048
        // * 1024 = 2097152 bytes.
        const auto kib = [&] { return static_cast<std::size_t>(std::atoll(line.c_str() + 6)) * 1024; };
        if (line.starts_with("VmRSS:")) memory.resident = kib();
        if (line.starts_with("VmHWM:")) memory.peak = kib();
    }
    return memory;
}

}  // namespace rankd::test
