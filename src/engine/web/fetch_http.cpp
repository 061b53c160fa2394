/*
 * Passes requests to the page's fetch and matches the answers to them by id. An answer enters
 * through wl_on_http_answer, waits in arrived_, and reaches its handler in the next poll(). The
 * request stays in transfers_ until then, which is also what inFlight() counts.
 */
#include "engine/web/fetch_http.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "engine/web/js_bridge.h"
#include "engine/web/web_events.h"
#include "engine/web/web_files.h"

namespace engine {

namespace {
// The page's callback carries only a request id, so it finds the client here: the one constructed
// last.
FetchHttp* current = nullptr;
}

FetchHttp::FetchHttp() { current = this; }
FetchHttp::~FetchHttp() {
    // A newer client may have taken the place already; destroying an older one must not unhook it.
    if (current == this) current = nullptr;
}
FetchHttp* FetchHttp::instance() { return current; }

std::uint64_t FetchHttp::send(HttpRequest request, Handler onAnswer) {
    int id = nextId_++;
    nlohmann::json headers = nlohmann::json::array();
    if (!request.contentType.empty()) headers.push_back({"Content-Type", request.contentType});
    for (const auto& [k, v] : request.headers) headers.push_back({k, v});
    // Invalid UTF-8 in a header is replaced; by default dump() would throw.
    std::string headerText = headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    wl_http_send(id, request.method.c_str(), request.url.c_str(), request.body.data(),
                 static_cast<int>(request.body.size()), headerText.c_str(), static_cast<int>(timeoutMs_),
                 static_cast<int>(maxBodyBytes));
    // Moved only after the call, which reads pointers into the request. An answer whose id is not
    // yet stored would be dropped by answered().
    transfers_[id] = Transfer{std::move(request), std::move(onAnswer)};
    return static_cast<std::uint64_t>(id);
}

void FetchHttp::answered(int id, HttpAnswer answer) {
    if (transfers_.count(id)) arrived_.emplace_back(id, std::move(answer));
}

void FetchHttp::poll() {
    // Only what had arrived when the step began: an answer handler that sends again waits a frame.
    std::deque<std::pair<int, HttpAnswer>> batch;
    batch.swap(arrived_);
    for (auto& [id, answer] : batch) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        // Taken out before the handler runs, so the handler can send again and no longer sees this
        // request in flight.
        Transfer t = std::move(it->second);
        transfers_.erase(it);
        if (!answer.networkError && !t.request.downloadTo.empty()) {
            std::string err;
            if (!writeFileAtomic(t.request.downloadTo, answer.body, &err)) {
                // A download that cannot be written reaches the handler as a network error, with
                // the status left as received.
                answer.networkError = true;
                answer.error = err;
            }
        }
        if (t.handler) t.handler(answer);
    }
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void wl_on_http_answer(int id, int networkError, int status, const char* body,
                                                       int bodyLength, const char* error) {
    auto* http = engine::FetchHttp::instance();
    if (!http) return;
    engine::HttpAnswer a;
    a.networkError = networkError != 0;
    a.status = status;
    // Copied by length, so zero bytes in a binary body survive.
    if (body && bodyLength > 0) a.body.assign(body, static_cast<size_t>(bodyLength));
    if (error) a.error = error;
    http->answered(id, std::move(a));
}
