#pragma once
// The web page beside the protocol (--web DIR): any regular file under DIR, "index.html" for a path
// that ends in '/', with its content type, cache headers and validators.
//
// Paths are taken raw from the request target and percent-decoded once here; a path with a NUL, a
// malformed escape, or an empty, "." or ".." segment (encoded or not) is refused, and a file whose real
// path (symlinks resolved) lies outside DIR is not found. Entry points of the page (HTML, scripts, the
// wasm, the manifest, the service worker) are sent with "no-cache", so a new version is picked up as a
// whole and the .js and .wasm never come from different builds; everything else may be cached for an
// hour. A file whose name carries a hash of its contents, NAME.HASH.EXT with HASH at least 8 lowercase
// hex digits (the web build names the program so), is sent "public, max-age=31536000, immutable": its
// name never stands for other bytes. Every file carries an ETag and Last-Modified and answers a matching
// revalidation with 304.
//
// A file may have a precompressed copy beside it, FILE.gz (the web build writes them). It is sent, with
// "Content-Encoding: gzip", to a request whose Accept-Encoding allows gzip and that asks for no Range;
// everyone else gets the plain file. Both answers say "Vary: Accept-Encoding" and carry different ETags,
// so no cache hands one to a client that asked for the other. A brotli copy, FILE.br, is chosen the same
// way ("Content-Encoding: br") and before the gzip one when the client allows both.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/unique_fd.h"
#include "http/http_answer.h"

namespace rankd {

struct WebRequest {
    std::string_view path;  // after the base path, raw (still percent-encoded), without the query
    std::optional<std::string_view> ifNoneMatch;
    std::optional<std::string_view> ifModifiedSince;
    std::optional<std::string_view> acceptEncoding;
    std::optional<std::string_view> range;
};

class WebFolder {
public:
    // Throws std::runtime_error when `root` is not a readable folder.
    explicit WebFolder(const std::filesystem::path& root);

    // The file (also for HEAD: the front sends only its length), a 304, or a refusal.
    HttpAnswer answer(const WebRequest& request) const;

private:
    std::filesystem::path root_;  // canonical
    UniqueFd rootFd_;             // root_, opened: files are opened beneath it in one call
};

// Whether a decoded path has a segment that begins with a dot, other than a leading ".well-known/".
bool isHiddenPath(std::string_view path);

// An HTTP date in the preferred form or one of the two older ones; nothing when it is none of them.
std::optional<std::time_t> parseHttpDate(std::string_view text);

// Percent-decodes a URL path and checks it as above; nothing when it is refused.
std::optional<std::string> decodeWebPath(std::string_view rawPath);

// Whether an Accept-Encoding field lets the answer be gzip: "gzip" (or "x-gzip") with a q above 0, or
// failing that "*" with a q above 0. No field at all means the plain file.
bool acceptsGzip(std::string_view acceptEncoding);
// The same for brotli: "br" with a q above 0, or failing that "*".
bool acceptsBrotli(std::string_view acceptEncoding);

}  // namespace rankd
