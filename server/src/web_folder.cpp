/*
 * Answers web requests with files from one folder on disk and refuses whatever resolves to a place
 * outside it. The constructor resolves the root once; answer() then decodes and checks the path,
 * resolves it on disk, compares it with the root, opens it, and chooses between an error, a 304
 * and the whole body. Size, entity tag and date come from the descriptor that is later read, so
 * they belong to the file being sent. Nothing is kept between requests, so a file changed on disk
 * is noticed at the next one.
 */
#include "web_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "content_types.h"
#include "reply.h"
#include "unique_fd.h"

namespace rankd {
namespace {

constexpr std::string_view kIndexFile = "index.html";
constexpr std::string_view kRevalidate = "no-cache";
constexpr std::string_view kCacheable = "public, max-age=3600";
constexpr int kStatusNotModified = 304;
constexpr char kHttpDateFormat[] = "%a, %d %b %Y %H:%M:%S GMT";

// Gives -1 for a character that is no hex digit, which keeps a malformed escape apart from the
// digit 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Files the page is started from, which must never be answered from a stale cache.
bool isEntryPoint(std::string_view path) {
    // The text types are matched by prefix, so a parameter after the type, such as a charset,
    // makes no difference.
    const std::string_view type = contentTypeFor(path);
    return type.starts_with("text/html") || type.starts_with("text/javascript") || type == "application/wasm" ||
           type == "application/manifest+json" || path.ends_with("manifest.json");
}

std::string httpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    // With a four-digit year the text is 29 characters and fits the buffer. Day and month names
    // follow the process locale; HTTP wants the English ones, which the "C" locale gives.
    const std::size_t length = std::strftime(text, sizeof text, kHttpDateFormat, &utc);
    return std::string(text, length);
}

// Text that does not fit the format, or goes on after it, gives nullopt, and answer() then sends
// the file in full. timegm reads the fields as UTC, where mktime would shift them by the local
// time zone.
std::optional<std::time_t> parseHttpDate(std::string_view text) {
    const std::string copy(text);
    std::tm utc{};
    const char* end = strptime(copy.c_str(), kHttpDateFormat, &utc);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return timegm(&utc);
}

// Size, seconds and nanoseconds in hex: 4096 bytes changed at second 1700000000 exactly give
// "1000-6553f100.0", quotes included. A rewrite that keeps the size still changes the tag through
// the time.
std::string entityTag(const struct stat& info) {
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx.%lx\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec), static_cast<long>(info.st_mtim.tv_nsec));
    return tag;
}

// If-None-Match: "*" or a list of tags, compared weakly (a W/ prefix is ignored).
bool tagMatches(std::string_view header, std::string_view tag) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        // The last item leaves an empty header, which ends the loop. Cutting at commas cannot
        // split our own tag, as it holds only hex digits, a dash, a dot and the quotes.
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
    }
    return false;
}

HttpAnswer notFound() { return {kStatusNotFound, "not found", kTextType, {}}; }

bool readWhole(int fd, std::size_t size, std::string& body) {
    body.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, body.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size measured earlier, so a file that shrank
        // meanwhile is a failure and not a short body. An empty file never enters the loop and
        // succeeds.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> decodeWebPath(std::string_view rawPath) {
    std::string path;
    path.reserve(rawPath.size());
    for (std::size_t i = 0; i < rawPath.size(); ++i) {
        char c = rawPath[i];
        if (c == '%') {
            if (i + 2 >= rawPath.size()) return std::nullopt;
            const int high = hexValue(rawPath[i + 1]);
            const int low = hexValue(rawPath[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For "%2e" this is 2 * 16 + 14 = 46, a dot. Each escape is decoded once: "%252e"
            // becomes the plain text "%2e".
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // A zero byte would end the name early in the C calls that open the file, so the name
        // checked and the name opened would differ.
        if (c == '\0') return std::nullopt;
        path.push_back(c);
    }
    // Every segment but the last (which may be empty: a folder's index) must be a plain name.
    std::size_t start = 0;
    // The split works on decoded text, so "a%2F..%2Fb" is refused like "a/../b". "docs/" passes
    // because the loop ends at the last segment before the empty check; "/docs" and "a//b" fail. A
    // leading slash must fail, as joining an absolute path to the root would discard the root.
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment = std::string_view(path).substr(start, slash - start);
        if (segment == "." || segment == "..") return std::nullopt;
        if (slash == std::string::npos) break;
        if (segment.empty()) return std::nullopt;
        start = slash + 1;
    }
    return path;
}

WebFolder::WebFolder(const std::filesystem::path& root) {
    std::error_code error;
    // Links in the root are resolved here because answer() compares resolved paths with it as
    // text.
    root_ = std::filesystem::canonical(root, error);
    if (error || !std::filesystem::is_directory(root_, error)) {
        throw std::runtime_error("--web " + root.string() + " is not a folder");
    }
}

HttpAnswer WebFolder::answer(const WebRequest& request) const {
    auto path = decodeWebPath(request.path);
    if (!path) return {kStatusBadRequest, "bad request: path", kTextType, {}};
    if (path->empty() || path->back() == '/') *path += kIndexFile;

    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(root_ / *path, error);
    if (error) return notFound();
    const std::string& realText = real.native();
    const std::string& rootText = root_.native();
    // The prefix alone is not enough: with the root "/srv/web", "/srv/web-old/x" starts with it
    // but has '-' at index 8. The size test comes first, so that index exists.
    if (realText.size() <= rootText.size() || !realText.starts_with(rootText) || realText[rootText.size()] != '/') {
        return notFound();
    }
    // The path is already resolved, so O_NOFOLLOW refuses a link put in place of the file since
    // then. O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test
    // then turns away, as it does a folder.
    const UniqueFd fd(::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return notFound();

    HttpAnswer answer{kStatusOk, {}, contentTypeFor(*path), {}};
    const std::string tag = entityTag(info);
    answer.headers = {{"Cache-Control", std::string(isEntryPoint(*path) ? kRevalidate : kCacheable)},
                      {"ETag", tag},
                      {"Last-Modified", httpDate(info.st_mtim.tv_sec)}};
    // When a tag was sent, it alone decides and the date is not looked at. The date has whole
    // seconds, so it cannot tell apart two changes within one second.
    const bool fresh = request.ifNoneMatch ? tagMatches(*request.ifNoneMatch, tag)
                                           : request.ifModifiedSince && [&] {
                                                 const auto since = parseHttpDate(*request.ifModifiedSince);
                                                 return since && info.st_mtim.tv_sec <= *since;
                                             }();
    if (fresh) {
        answer.status = kStatusNotModified;
        return answer;
    }
    if (!readWhole(fd.get(), static_cast<std::size_t>(info.st_size), answer.body)) {
        return {kStatusServerError, "storage error", kTextType, {}};
    }
    return answer;
}

}  // namespace rankd
