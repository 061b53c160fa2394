/*
 * Runs HTTP transfers side by side on one curl multi handle. Sending sets up an easy handle and
 * stores its transfer record in a map keyed by that handle; polling moves the transfers on, while
 * the write callback gathers each body in its record. Finished transfers leave the map and are
 * released before their handlers run.
 */
#include "engine/sdl/curl_http.h"

#include <vector>

#include "engine/sdl/disk_files.h"

namespace engine {

CurlHttp::CurlHttp() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

// Unfinished transfers are dropped without calling their handlers. Easy handles leave the multi
// handle before it is cleaned up, and a header list is freed after the handle that uses it.
CurlHttp::~CurlHttp() {
    for (auto& [easy, t] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
    }
    transfers_.clear();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

size_t CurlHttp::onData(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    // A body of exactly `limit` bytes passes. The chunk that would cross it is refused whole, and
    // the flag lets poll() tell this apart from other write errors.
    if (t->body.size() + bytes > t->limit) {
        t->tooBig = true;
        return 0;  // aborts the transfer
    }
    t->body.append(ptr, bytes);
    return bytes;
}

std::uint64_t CurlHttp::send(HttpRequest request, Handler onAnswer) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->request = std::move(request);
    t->handler = std::move(onAnswer);
    // Copied per transfer, so changing `maxBodyBytes` later does not affect requests already sent.
    t->limit = maxBodyBytes;
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttp::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (t->request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->request.body.size()));
        // curl does not copy this data; it must stay in the transfer record until the transfer is
        // over. The explicit size allows zero bytes in the body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
    }
    if (!t->request.contentType.empty())
        t->headers = curl_slist_append(t->headers, ("Content-Type: " + t->request.contentType).c_str());
    for (const auto& [k, v] : t->request.headers)
        t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
    // An empty value removes the header curl may add to larger posts, which would make it wait for
    // the server's go-ahead.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, e);
    std::uint64_t id = t->id;
    // Moving the pointer leaves the record at its address, so the one given to the write callback
    // stays valid.
    transfers_[e] = std::move(t);
    return id;
}

void CurlHttp::poll() {
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    std::vector<std::pair<Handler, HttpAnswer>> done;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* e = m->easy_handle;
        auto it = transfers_.find(e);
        if (it == transfers_.end()) continue;
        auto t = std::move(it->second);
        transfers_.erase(it);
        HttpAnswer a;
        // An HTTP status such as 404 is still CURLE_OK here and reaches the handler as a status
        // with its body.
        if (m->data.result != CURLE_OK) {
            a.networkError = true;
            a.error = t->tooBig ? "answer too large" : curl_easy_strerror(m->data.result);
        } else {
            long code = 0;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
            a.status = static_cast<int>(code);
            a.body = std::move(t->body);
            if (!t->request.downloadTo.empty()) {
                std::string err;
                if (!writeFileAtomic(t->request.downloadTo, a.body, &err)) {
                    a.networkError = true;
                    a.error = err;
                }
            }
        }
        curl_multi_remove_handle(multi_, e);
        curl_easy_cleanup(e);
        curl_slist_free_all(t->headers);
        done.emplace_back(std::move(t->handler), std::move(a));
    }
    // Handlers run after the loop, so one that calls send() does not disturb the message queue or
    // the map while they are being read.
    for (auto& [h, a] : done)
        if (h) h(a);
}

}  // namespace engine
