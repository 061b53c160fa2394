#include "http/web_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "common/unique_fd.h"
#include "http/content_types.h"
#include "protocol/reply.h"

namespace rankd {
namespace {

constexpr std::string_view kIndexFile = "index.html";
constexpr std::string_view kRevalidate = "no-cache";
constexpr std::string_view kCacheable = "public, max-age=3600";
constexpr std::string_view kImmutable = "public, max-age=31536000, immutable";
// A file named NAME.HASH.EXT, HASH at least this many hex digits of its contents, never changes.
constexpr std::size_t kMinHashDigits = 8;
constexpr int kStatusNotModified = 304;
constexpr char kHttpDateFormat[] = "%a, %d %b %Y %H:%M:%S GMT";
// The two older forms a date may still arrive in (RFC 9110 5.6.7): RFC 850's and asctime's.
constexpr char kRfc850DateFormat[] = "%A, %d-%b-%y %H:%M:%S GMT";
constexpr char kAsctimeDateFormat[] = "%a %b %e %H:%M:%S %Y";
constexpr std::string_view kWellKnown = ".well-known";
constexpr std::string_view kGzipSuffix = ".gz";
constexpr std::string_view kGzipCoding = "gzip";
constexpr std::string_view kGzipCodingOld = "x-gzip";
constexpr std::string_view kAnyCoding = "*";
constexpr std::string_view kGzipTagMark = "-gz";
constexpr std::string_view kBrotliSuffix = ".br";
constexpr std::string_view kBrotliCoding = "br";
constexpr std::string_view kBrotliTagMark = "-br";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Files the page is started from, which must never be answered from a stale cache.
bool isEntryPoint(std::string_view path) {
    const std::string_view type = contentTypeFor(path);
    return type.starts_with("text/html") || type.starts_with("text/javascript") ||
           type == "application/wasm" || type == "application/manifest+json" ||
           path.ends_with("manifest.json");
}

// Whether the file's name carries a hash of its contents ("wordlark.3f9a1c2b.wasm"): such a name is never
// given to other bytes, so the file may be kept for good.
bool isContentHashed(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t extension = name.rfind('.');
    if (extension == std::string_view::npos || extension == 0) return false;
    const std::size_t hashStart = name.rfind('.', extension - 1);
    if (hashStart == std::string_view::npos || hashStart == 0) return false;
    const std::string_view hash = name.substr(hashStart + 1, extension - hashStart - 1);
    return hash.size() >= kMinHashDigits && extension + 1 < name.size() &&
           std::all_of(hash.begin(), hash.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string_view cachePolicy(std::string_view path) {
    if (isContentHashed(path)) return kImmutable;
    return isEntryPoint(path) ? kRevalidate : kCacheable;
}

std::string httpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, kHttpDateFormat, &utc);
    return std::string(text, length);
}

}  // namespace

std::optional<std::time_t> parseHttpDate(std::string_view text) {
    const std::string copy(text);
    for (const char* format : {kHttpDateFormat, kRfc850DateFormat, kAsctimeDateFormat}) {
        std::tm utc{};
        const char* end = strptime(copy.c_str(), format, &utc);
        if (end != nullptr && *end == '\0') return timegm(&utc);
    }
    return std::nullopt;
}

bool isHiddenPath(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash - start);
        if (segment.starts_with('.') &&
            !(start == 0 && segment == kWellKnown && slash != std::string_view::npos))
            return true;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return false;
}

namespace {

// `mark` tells the precompressed copy's tag from the plain file's, whatever their sizes and times.
std::string entityTag(const struct stat& info, std::string_view mark) {
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx.%lx%.*s\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec),
                  static_cast<long>(info.st_mtim.tv_nsec), static_cast<int>(mark.size()), mark.data());
    return tag;
}

// Whether `a` was last written before `b`, to the nanosecond: the build gives each copy its file's time
// exactly, and a file rewritten in the same second as its copy must not be answered with the copy.
bool olderThan(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec < b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An Accept-Encoding weight ("0", "0.5", "1.000"): whether it is above 0. A malformed one counts as 0,
// so a field nobody can read gets the plain file.
bool weightAboveZero(std::string_view q) {
    if (q.empty() || (q[0] != '0' && q[0] != '1')) return false;
    bool positive = q[0] == '1';
    if (q.size() == 1) return positive;
    if (q[1] != '.' || q.size() > 5) return false;
    for (const char c : q.substr(2)) {
        if (c < '0' || c > '9') return false;
        if (c != '0') positive = true;
    }
    return positive;
}

// The weight an Accept-Encoding item gives, above 0 or not: "gzip", "gzip;q=0", "gzip ; Q=0.5".
bool itemAllows(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        parameters =
            semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && sameLetters(trimmed(parameter.substr(0, equals)), "q")) {
            return weightAboveZero(trimmed(parameter.substr(equals + 1)));
        }
    }
    return true;
}

// If-None-Match: "*" or a list of tags, compared weakly (a W/ prefix is ignored).
bool tagMatches(std::string_view header, std::string_view tag) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
    }
    return false;
}

HttpAnswer notFound() { return HttpAnswer::from(Reply::text(kStatusNotFound, "not found")); }

struct OpenFile {
    UniqueFd fd;
    struct stat info {};
};

std::optional<OpenFile> regularFile(UniqueFd fd) {
    OpenFile file{std::move(fd)};
    if (!file.fd.valid() || ::fstat(file.fd.get(), &file.info) != 0 || !S_ISREG(file.info.st_mode))
        return std::nullopt;
    return file;
}

// The regular file at `relative` under the folder `rootFd` when its real path (symlinks resolved)
// lies inside it: one openat2 call, in which the kernel refuses any step out (a symlink or ".."
// leading outside). Nothing when there is none, or when the kernel lacks openat2 (then `fallback`).
std::optional<OpenFile> openBeneath(int rootFd, const std::string& relative, bool& fallback) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) fallback = true;  // EPERM: a seccomp filter
    return regularFile(UniqueFd(static_cast<int>(fd)));
}

// The regular file at `path` when its real path (symlinks resolved) lies inside `root`.
std::optional<OpenFile> openInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    const std::string& realText = real.native();
    const std::string& rootText = root.native();
    if (realText.size() <= rootText.size() || !realText.starts_with(rootText) ||
        realText[rootText.size()] != '/') {
        return std::nullopt;
    }
    return regularFile(UniqueFd(::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)));
}

// Whether the field allows `coding` (or `alias`): its own item with a q above 0, or failing that "*".
bool acceptsCoding(std::string_view acceptEncoding, std::string_view coding, std::string_view alias) {
    std::optional<bool> named;
    std::optional<bool> any;
    while (!acceptEncoding.empty()) {
        const std::size_t comma = acceptEncoding.find(',');
        const std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const std::string_view name = trimmed(item.substr(0, semicolon));
        const bool allows =
            itemAllows(semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1));
        if (sameLetters(name, coding) || (!alias.empty() && sameLetters(name, alias))) {
            named = named.value_or(false) || allows;
        } else if (name == kAnyCoding) {
            any = any.value_or(false) || allows;
        }
    }
    return named ? *named : any.value_or(false);
}

}  // namespace

bool acceptsBrotli(std::string_view acceptEncoding) {
    return acceptsCoding(acceptEncoding, kBrotliCoding, {});
}

bool acceptsGzip(std::string_view acceptEncoding) {
    return acceptsCoding(acceptEncoding, kGzipCoding, kGzipCodingOld);
}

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
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        path.push_back(c);
    }
    // Every segment but the last (which may be empty: a folder's index) must be a plain name.
    std::size_t start = 0;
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
    root_ = std::filesystem::canonical(root, error);
    if (error || !std::filesystem::is_directory(root_, error)) {
        throw std::runtime_error("--web " + root.string() + " is not a folder");
    }
    rootFd_ = UniqueFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd_.valid()) throw std::runtime_error("--web " + root.string() + " cannot be opened");
}

HttpAnswer WebFolder::answer(const WebRequest& request) const {
    auto path = decodeWebPath(request.path);
    if (!path) return HttpAnswer::from(Reply::text(kStatusBadRequest, "bad request: path"));
    if (path->empty() || path->back() == '/') *path += kIndexFile;
    // Dotfiles (a .git folder, .env, editors' leftovers) are never part of the page.
    if (isHiddenPath(*path)) return notFound();

    bool fallback = false;
    const auto open = [&](const std::string& relative) {
        std::optional<OpenFile> file =
            fallback ? std::nullopt : openBeneath(rootFd_.get(), relative, fallback);
        return fallback ? openInside(root_, root_ / relative) : std::move(file);
    };
    std::optional<OpenFile> plain = open(*path);
    if (!plain) return notFound();
    // The precompressed copies (FILE.br, FILE.gz), when the client takes them and they are not older than
    // the file itself; brotli first, and the gzip copy is not opened when the brotli one is sent. A Range
    // names bytes of the plain file, so such a request gets the plain file.
    const std::string_view accepted = request.acceptEncoding.value_or("");
    const auto current = [&](std::optional<OpenFile> copy) {
        if (copy && olderThan(copy->info, plain->info)) copy.reset();
        return copy;
    };
    std::optional<OpenFile> brotli = current(open(*path + std::string(kBrotliSuffix)));
    bool varies = brotli.has_value();
    if (brotli && (request.range || !acceptsBrotli(accepted))) brotli.reset();
    std::optional<OpenFile> packed;
    if (!brotli) {
        packed = current(open(*path + std::string(kGzipSuffix)));
        varies = varies || packed.has_value();
        if (packed && (request.range || !acceptsGzip(accepted))) packed.reset();
    }
    OpenFile& file = brotli ? *brotli : packed ? *packed : *plain;
    const struct stat& info = file.info;

    HttpAnswer answer = HttpAnswer::from({kStatusOk, {}, contentTypeFor(*path), {}});
    const std::string tag = entityTag(info, brotli   ? kBrotliTagMark
                                            : packed ? kGzipTagMark
                                                     : std::string_view());
    answer.headers = {{"Cache-Control", std::string(cachePolicy(*path))},
                      {"ETag", tag},
                      {"Last-Modified", httpDate(info.st_mtim.tv_sec)}};
    if (brotli) answer.headers.emplace_back("Content-Encoding", std::string(kBrotliCoding));
    if (packed) answer.headers.emplace_back("Content-Encoding", std::string(kGzipCoding));
    if (varies) answer.headers.emplace_back("Vary", "Accept-Encoding");
    const bool fresh =
        request.ifNoneMatch ? tagMatches(*request.ifNoneMatch, tag) : request.ifModifiedSince && [&] {
            const auto since = parseHttpDate(*request.ifModifiedSince);
            return since && info.st_mtim.tv_sec <= *since;
        }();
    if (fresh) {
        answer.status = kStatusNotModified;
        return answer;
    }
    // Sent from the file as the client takes it; HEAD sends none of it.
    answer.fileSize = static_cast<std::uint64_t>(info.st_size);
    answer.file = std::make_shared<const UniqueFd>(std::move(file.fd));
    return answer;
}

}  // namespace rankd
