#pragma once
// An answer as the HTTP front sends it: status, body, content type and any further header fields
// (Content-Length, Connection and the defaults are the front's).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reply.h"

namespace rankd {

struct HttpAnswer {
    int status = kStatusOk;
    std::string body;  // sent whole; for HEAD only its length is sent
    std::string_view contentType = kTextType;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpAnswer from(Reply reply) {
        return {reply.status, std::move(reply.body), reply.contentType, {}};
    }
};

}  // namespace rankd
