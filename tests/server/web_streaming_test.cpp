// Large files under --web: sent from the disk as the client takes them, so memory does not grow with
// the file or with clients that never read, HEAD and revalidation read nothing of the file, and a
// stop does not wait for unread answers. On the real program over loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/rankd_process.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace rankd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kFileBytes = 32 * kMiB;
constexpr std::size_t kUnreadClients = 24;
// What the service may grow by while all of them wait: a few chunks' worth, nowhere near one file.
constexpr std::size_t kGrowthBound = 48 * kMiB;

// The bytes this process has read through read-like calls so far (/proc/PID/io "rchar").
std::size_t bytesRead(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::size_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

// A client that asks for a file, takes the first bytes of the answer and then reads no more.
class UnreadClient {
public:
    UnreadClient(int port, const std::string& request) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        const timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return;
        char first[16];
        started_ = ::recv(fd_, first, sizeof first, 0) > 0;
    }
    ~UnreadClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    UnreadClient(const UnreadClient&) = delete;
    UnreadClient& operator=(const UnreadClient&) = delete;
    bool started() const { return started_; }

private:
    int fd_ = -1;
    bool started_ = false;
};

class WebStreamingTest : public testing::Test {
protected:
    WebStreamingTest() {
        fs::create_directories(web());
        std::ofstream(web() / "index.html") << "<!doctype html><title>Wordlark</title>";
        // Sparse: no disk taken, and the service reads zeros like any other bytes.
        { std::ofstream create(web() / "big.wasm", std::ios::binary); }
        fs::resize_file(web() / "big.wasm", kFileBytes);
        server_ = std::make_unique<RankdProcess>(dir_.path() / "data",
                                                 std::vector<std::string>{"--web", web().string()});
    }
    fs::path web() const { return dir_.path() / "web"; }

    TempDir dir_;
    std::unique_ptr<RankdProcess> server_;
};

const std::string kBigRequest = "GET /big.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST_F(WebStreamingTest, ClientsThatNeverReadALargeFileCostNoMemoryOfTheirOwn) {
    const ProcessMemory before = memoryOf(server_->pid());
    std::vector<std::unique_ptr<UnreadClient>> clients;
    for (std::size_t i = 0; i < kUnreadClients; ++i) {
        clients.push_back(std::make_unique<UnreadClient>(server_->port(), kBigRequest));
        ASSERT_TRUE(clients.back()->started()) << "client " << i << " got the start of its answer";
    }
    const ProcessMemory during = memoryOf(server_->pid());
    std::printf("memory: %zu MiB before, %zu MiB with %zu unread answers of %zu MiB, peak %zu MiB\n",
                before.resident / kMiB, during.resident / kMiB, kUnreadClients, kFileBytes / kMiB,
                during.peak / kMiB);
    EXPECT_LT(during.peak - std::min(during.peak, before.resident), kGrowthBound);

    const RawReply whole = rawExchange(server_->port(), rawGet("/big.wasm"), 20s);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), kFileBytes) << "a client that reads gets the whole file meanwhile";
    EXPECT_EQ(whole.body.find_first_not_of('\0'), std::string::npos);
}

TEST_F(WebStreamingTest, HeadAndRevalidationReadNothingOfTheFile) {
    const RawReply first = rawExchange(server_->port(), rawGet("/big.wasm", "", "HEAD"));
    ASSERT_EQ(first.status, 200);
    ASSERT_NE(first.head.find("Content-Length: " + std::to_string(kFileBytes)), std::string::npos);
    const std::size_t tagAt = first.head.find("ETag: ") + 6;
    const std::string tag = first.head.substr(tagAt, first.head.find("\r\n", tagAt) - tagAt);

    const std::size_t before = bytesRead(server_->pid());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rawExchange(server_->port(), rawGet("/big.wasm", "", "HEAD")).status, 200);
        EXPECT_EQ(rawExchange(server_->port(), rawGet("/big.wasm", "If-None-Match: " + tag + "\r\n")).status,
                  304);
    }
    const std::size_t read = bytesRead(server_->pid()) - before;
    std::printf("20 HEAD and 304 answers of a %zu MiB file read %zu bytes\n", kFileBytes / kMiB, read);
    EXPECT_LT(read, kMiB) << "requests and headers only, no part of the file";
}

// SIGTERM drops answers the clients do not take; the log says how many (the time the stop takes
// with them is measured by bench/rankd/stop.py).
TEST_F(WebStreamingTest, AStopDropsTheAnswersNobodyReads) {
    std::vector<std::unique_ptr<UnreadClient>> clients;
    for (std::size_t i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<UnreadClient>(server_->port(), kBigRequest));
        ASSERT_TRUE(clients.back()->started());
    }
    const int status = server_->stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(server_->log().find("stopping: 8 answers unfinished, dropped"), std::string::npos)
        << server_->log();
}

}  // namespace
}  // namespace rankd::test
