/*
 * Builds a request's log line and writes it straight to stderr with no buffer of its own. Text
 * from the client is reduced to printable characters first, so it cannot start a new line or add a
 * column.
 */
#include "request_log.h"

#include <unistd.h>

#include <cstdio>

namespace rankd {
namespace {

constexpr std::size_t kMaxLoggedMethodLength = 16;

void appendPrintable(std::string& out, std::string_view text, std::size_t limit) {
    if (text.empty()) {
        out.push_back('-');  // a request that did not parse
        return;
    }
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const char c = text[i];
        // Spaces become '?' too. Bytes from 0x80 up fail one of the two comparisons whether char
        // is signed or not.
        out.push_back(c > ' ' && c < 0x7F ? c : '?');
    }
    if (text.size() > limit) out += "...";
}

}  // namespace

std::string formatRequestLine(std::string_view method, std::string_view path, int status,
                              std::chrono::nanoseconds elapsed) {
    std::string line;
    line.reserve(64 + path.size());
    appendPrintable(line, method, kMaxLoggedMethodLength);
    line.push_back(' ');
    appendPrintable(line, path, kMaxLoggedPathLength);
    char tail[48];
    // 42000 ns gives 0.042.
    const double ms = static_cast<double>(elapsed.count()) / 1e6;
    std::snprintf(tail, sizeof tail, " %d %.3fms", status, ms);
    line += tail;
    return line;
}

void writeLogLine(std::string line) {
    line.push_back('\n');
    writeLogText(line);
}

void writeLogText(std::string_view lines) {
    std::string_view rest = lines;
    while (!rest.empty()) {
        // write may take only part of the text; the loop goes on with the remainder.
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written <= 0) return;  // a lost log line must not fail a request
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace rankd
