#pragma once
// The HTTP side of the service (cpp-httplib): routes under the base path, body and time limits,
// keep-alive, the request log, and the mapping of endpoint replies onto responses.
#include <httplib.h>

#include <cstddef>
#include <string>

#include "endpoints.h"
#include "web_folder.h"

namespace rankd {

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 0;              // 0: any free port
    std::string basePath = "/";
    std::size_t threads = 8;   // connections served at once
    const WebFolder* web = nullptr;  // the web page under the base path, when there is one
};

// httplib's server with a listen queue long enough for bursts of new connections (the library's
// own is five entries; connections beyond it wait for a SYN retry, a second or more).
class ListeningServer : public httplib::Server {
public:
    bool widenListenQueue();
};

class HttpFront {
public:
    HttpFront(Endpoints& endpoints, HttpSettings settings);

    // Binds the listening socket and returns its port; throws std::runtime_error on failure.
    int bind();
    // Serves until stop(); false when serving failed.
    bool serve();
    void stop();

private:
    void route(const httplib::Request& request, httplib::Response& response);
    // Every POST: reads the body, then serves the photo upload or refuses.
    void servePost(const httplib::Request& request, httplib::Response& response,
                   const httplib::ContentReader& readBody);
    void configure();

    Endpoints& endpoints_;
    HttpSettings settings_;
    ListeningServer server_;
};

}  // namespace rankd
