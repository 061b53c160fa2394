/*
 * Formats log lines and writes them to file descriptor 2, whichever file stands behind it. Logging
 * to a file works by replacing that descriptor, so writers need no lock and no knowledge of the
 * file. logFileMutex covers only the file's name and its replacement; the cached time text is kept
 * per thread.
 */
#include "common/request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace rankd {
namespace {

constexpr std::size_t kMaxLoggedMethodLength = 16;
constexpr int kLogFileMode = 0640;

std::mutex logFileMutex;
std::string logFileName;  // empty: stderr as the service was given it

void appendPrintable(std::string& out, std::string_view text, std::size_t limit) {
    if (text.empty()) {
        out.push_back('-');  // a request that did not parse
        return;
    }
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const char c = text[i];
        // Bytes from 0x80 up become '?' whether char is signed or not: as negative values they
        // fail the first test, as large ones the second. Spaces are replaced too, so the fields of
        // a request line stay separable.
        out.push_back(c > ' ' && c < 0x7F ? c : '?');
    }
    if (text.size() > limit) out += "...";
}

// Opens `file` and puts it where stderr is; the old one is closed by dup2 in the same step.
void putOnStderr(const std::string& file) {
    // O_APPEND puts each write at the current end of the file, even when another process writes to
    // it. The descriptor made by dup2 does not inherit O_CLOEXEC, so stderr stays open across an
    // exec.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kLogFileMode);
    if (fd < 0) throw std::runtime_error("cannot open the log file " + file + ": " + std::strerror(errno));
    const bool moved = ::dup2(fd, STDERR_FILENO) == STDERR_FILENO;
    ::close(fd);
    if (!moved) throw std::runtime_error("cannot write the log to " + file + ": " + std::strerror(errno));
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
    // 42000 ns / 1e6 gives 0.042, printed as "0.042ms".
    const double ms = static_cast<double>(elapsed.count()) / 1e6;
    std::snprintf(tail, sizeof tail, " %d %.3fms", status, ms);
    line += tail;
    return line;
}

void appendLogTime(std::string& out) {
    // The text of the second is made once per second and thread; lines under load share it.
    thread_local std::time_t cachedSecond = -1;
    thread_local char cachedText[32] = {};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Only the part up to the seconds is cached; the milliseconds are formatted on each call,
    // 123456789 ns giving ".123Z ".
    if (now.tv_sec != cachedSecond) {
        std::tm parts{};
        ::gmtime_r(&now.tv_sec, &parts);
        std::strftime(cachedText, sizeof cachedText, "%Y-%m-%dT%H:%M:%S", &parts);
        cachedSecond = now.tv_sec;
    }
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ ", static_cast<int>(now.tv_nsec / 1'000'000));
    out.append(cachedText);
    out.append(millis);
}

// A gap is only remembered when met and written as one space once a visible byte follows, which
// drops it at both ends: "\n a\r\n\tb " becomes "a b". Bytes from 0x80 up pass unchanged, so UTF-8
// text survives, though the cut counts bytes and may fall inside a character.
std::string foldedOntoOneLine(std::string_view text) {
    std::string line;
    line.reserve(std::min(text.size(), kMaxLoggedMessageLength + 3));
    bool gap = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 0x7F || c == ' ') {
            gap = true;
            continue;
        }
        if (gap && !line.empty()) line.push_back(' ');
        gap = false;
        if (line.size() >= kMaxLoggedMessageLength) {
            line += "...";
            break;
        }
        line.push_back(c);
    }
    return line;
}

void writeLogLine(std::string_view line) {
    std::string stamped;
    stamped.reserve(line.size() + 32);
    appendLogTime(stamped);
    // Folding happens after the stamp is in place and before the newline, so the only line break
    // is the one added here.
    stamped += foldedOntoOneLine(line);
    stamped.push_back('\n');
    writeLogText(stamped);
}

void writeLogText(std::string_view lines) {
    std::string_view rest = lines;
    // write may take only part of the text; the loop goes on with what is left.
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written <= 0) return;  // a lost log line must not fail a request
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

void logToFile(const std::string& file) {
    const std::lock_guard lock(logFileMutex);
    putOnStderr(file);
    // Stored only after the file was opened, so a failed call leaves the earlier name for
    // reopenLogFile.
    logFileName = file;
}

void reopenLogFile() {
    std::string file;
    {
        const std::lock_guard lock(logFileMutex);
        if (logFileName.empty()) return;
        try {
            putOnStderr(logFileName);
        } catch (const std::exception& error) {
            // The mutex is still held here, which works because writeLogLine does not take it.
            // Stderr has not been replaced when the open fails, so this line reaches the old file.
            writeLogLine(std::string("log: ") + error.what() + "; writing on to the old file");
            return;
        }
        file = logFileName;
    }
    writeLogLine("log: " + file + " opened again");
}

}  // namespace rankd
