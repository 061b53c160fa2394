#pragma once
// An answer as the HTTP front sends it: status, body, content type and any further header fields
// (Content-Length, Connection and the defaults are the front's).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/unique_fd.h"
#include "protocol/reply.h"

namespace rankd {

struct HttpAnswer {
    int status = kStatusOk;
    std::string body;  // sent whole; for HEAD only its length is sent
    std::string_view contentType = kTextType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> sharedBody;  // sent in place of `body` when set
    // A file sent in place of `body` when set (the web folder's): `fileSize` bytes from its start, by
    // the kernel straight from the file to the socket, so no answer holds a file in memory.
    std::shared_ptr<const UniqueFd> file;
    std::uint64_t fileSize = 0;

    static HttpAnswer from(Reply reply) {
        HttpAnswer answer{
            reply.status, std::move(reply.body), reply.contentType, {}, std::move(reply.sharedBody), {}, 0};
        if (reply.stale) answer.headers.emplace_back("X-Ranking-Stale", "1");
        return answer;
    }

    // The bytes to send.
    std::string_view content() const { return sharedBody ? std::string_view(*sharedBody) : body; }
};

}  // namespace rankd
