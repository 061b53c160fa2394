#pragma once
// Which part of the service answers a request: the protocol's endpoints under the base path first,
// then the web folder (when there is one), each with the methods it takes. Knows nothing of
// connections; the HTTP front hands it whole requests.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <string>
#include <string_view>

#include "endpoints.h"
#include "http_answer.h"
#include "web_folder.h"

namespace rankd {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

inline constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

class RequestRouter {
public:
    // `web` may be null (no web page); both it and `endpoints` outlive the router.
    RequestRouter(Endpoints& endpoints, std::string basePath, const WebFolder* web);

    // True for requests whose answer may wait on storage (writes): the front runs them off its
    // event threads so that a slow disk never holds up reads.
    bool mayBlock(const HttpRequest& request) const;
    HttpAnswer answer(const HttpRequest& request) const;

private:
    Endpoints& endpoints_;
    std::string basePath_;
    const WebFolder* web_;
};

// "application/x-www-form-urlencoded" whole (any case), optionally followed by parameters.
bool isFormContentType(std::string_view value);

}  // namespace rankd
