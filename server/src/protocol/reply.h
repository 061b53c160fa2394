#pragma once
// An HTTP answer before it meets the wire.
#include <memory>
#include <string>
#include <string_view>

namespace rankd {

inline constexpr std::string_view kTextType = "text/plain; charset=utf-8";
inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kJpegType = "image/jpeg";

inline constexpr int kStatusOk = 200;
inline constexpr int kStatusBadRequest = 400;
inline constexpr int kStatusForbidden = 403;
inline constexpr int kStatusNotFound = 404;
inline constexpr int kStatusMethodNotAllowed = 405;
inline constexpr int kStatusPayloadTooLarge = 413;
inline constexpr int kStatusServerError = 500;
inline constexpr int kStatusUnavailable = 503;

struct Reply {
    int status = kStatusOk;
    std::string body;
    std::string_view contentType = kTextType;
    // Sent in place of `body` when set: an answer made once and sent to many requests, never copied.
    std::shared_ptr<const std::string> sharedBody;
    // The ranking list kept from before the storage stopped answering: sent with X-Ranking-Stale: 1.
    bool stale = false;

    // The bytes to send.
    std::string_view content() const { return sharedBody ? std::string_view(*sharedBody) : body; }

    static Reply text(int status, std::string body) { return {status, std::move(body), kTextType, {}}; }
};

}  // namespace rankd
