#pragma once
// HTTP through a curl multi handle, polled on the event thread once per frame: nothing blocks, and every
// answer is delivered from poll().
#include <curl/curl.h>

#include <map>
#include <memory>
#include <string>

#include "engine/ports/http.h"

namespace engine {

class CurlHttp : public Http {
public:
    CurlHttp();
    ~CurlHttp() override;
    std::uint64_t send(HttpRequest request, Handler onAnswer) override;
    void poll() override;
    size_t inFlight() const override { return transfers_.size(); }
    void setTimeoutMs(long ms) override { timeoutMs_ = ms; }
    // Largest body kept in memory; a larger answer is a network error.
    size_t maxBodyBytes = 8 * 1024 * 1024;

private:
    struct Transfer {
        std::uint64_t id;
        HttpRequest request;
        Handler handler;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;
        bool tooBig = false;
        size_t limit = 0;
    };
    static size_t onData(char* ptr, size_t size, size_t n, void* user);
    CURLM* multi_ = nullptr;
    long timeoutMs_ = 15000;
    std::uint64_t nextId_ = 1;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
