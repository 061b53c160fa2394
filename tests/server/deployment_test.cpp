// The deployment in server/deploy/ as written: the unit passes systemd-analyze, and Debian's nginx
// with the site file (in a whole nginx.conf, as Debian's includes it) ends TLS on loopback in front
// of two instances started with the unit's command line, over a throwaway PostgreSQL and Redis.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/rankd_process.h"
#include "support/temp_dir.h"
#include "support/throwaway_servers.h"

// POSIX leaves this declaration to the program; startNginx passes it on, so nginx runs with the
// test's own environment.
extern char** environ;

namespace rankd::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Both paths come from the build, RANKD_README and the place of this source file, not from the
// working directory, so the test may be started from anywhere.
const fs::path kDeploy = fs::path(RANKD_README).parent_path() / "deploy";
const fs::path kThrowawayCa = fs::path(__FILE__).parent_path() / "support" / "throwaway_ca.sh";
// The certificate script, curl's --resolve and the requested URL all take this one name; if they
// differed, curl would refuse the certificate.
constexpr const char* kSiteName = "wordlark.example.org";

// Gives an empty string when the file can't be opened, so a missing file shows up later, for
// instance as a failed search in replace.
std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces `from` (which must be there) with `to` everywhere in `text`.
void replace(std::string& text, const std::string& from, const std::string& to) {
    // A deployment file that was reworded must fail here, or the test would go on with the real
    // ports and paths still in the text. The ASSERT leaves only this function, not the calling
    // test.
    ASSERT_NE(text.find(from), std::string::npos) << "the file no longer says " << from;
    // The search goes on behind the inserted text, so a `to` that contains `from` can't loop
    // forever: "a" replaced by "aa" in "aba" gives "aabaa".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Runs a command line; its exit code and output (stdout and stderr).
int run(const std::string& line, std::string& output) {
    // The shell's redirection puts error messages into the same pipe, and reading to the end
    // before pclose keeps a talkative command from blocking on a full pipe. The result is -1 when
    // the pipe can't be opened or the shell didn't exit normally.
    output.clear();
    FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binds to port 0, which the zeroed address holds, so that the kernel picks a free loopback port,
// then reads the choice back with getsockname. The socket is closed again because nginx has to
// bind the port itself.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// One connection attempt that sends nothing and is closed at once. On loopback a port without a
// listener refuses immediately, so startNginx can call this in a tight polling loop.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The status stays 0 when curl printed no HTTP code.
struct CurlAnswer {
    int status = 0;
    std::string body;
};

class DeploymentTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip here also skips the test body, but TearDown still runs; that is why nginx_ starts
        // at -1 and is checked there.
        if (const std::string missing = throwawayServersMissing(); !missing.empty()) GTEST_SKIP() << missing;
        for (const char* program : {"/usr/sbin/nginx", "/usr/bin/openssl", "/usr/bin/curl"}) {
            if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed (tools/deps.sh --test)";
        }
    }

    void TearDown() override {
        // The test body's locals, the rankd instances among them, are already gone by now, while
        // dir_ lives until the fixture is destroyed. Waiting for nginx here means it has ended
        // before the folder with its configuration and logs goes, and leaves no zombie.
        if (nginx_ > 0) {
            ::kill(nginx_, SIGTERM);
            int status = 0;
            ::waitpid(nginx_, &status, 0);
        }
    }

    // The unit's command line for one instance, its variables filled in as rankd.env would, without
    // the --listen that RankdProcess gives.
    std::vector<std::string> unitArguments(const std::string& storage, const std::string& ranking,
                                           const fs::path& web) {
        std::istringstream unit(fileText(kDeploy / "wordlark-rankd@.service"));
        std::string execStart;
        for (std::string line; std::getline(unit, line);) {
            // "ExecStart=" is 10 characters long. The command has to stand on one line, as
            // continuation lines are not joined; if several lines match, the last one counts.
            if (line.starts_with("ExecStart=")) execStart = line.substr(10);
        }
        std::istringstream words(execStart);
        std::vector<std::string> args;
        std::string word;
        // The program path is checked but not returned, since RankdProcess starts the binary of
        // this build.
        words >> word;
        EXPECT_EQ(word, "/usr/local/bin/wordlark-rankd");
        while (words >> word) {
            // The option and its value are both consumed. %i is the instance name, so in the unit
            // the port comes from the part after the @.
            if (word == "--listen") {
                words >> word;
                EXPECT_EQ(word, "127.0.0.1:%i");
                continue;
            }
            if (word == "$WORDLARK_FLAGS") continue;  // empty in rankd.env as shipped
            // Placeholders are replaced only when they are a whole word; one inside a longer word
            // would reach the program unexpanded. A command ending in "${WORDLARK_STORAGE}
            // $WORDLARK_FLAGS" thus ends in a single argument, the storage URL.
            if (word == "${WORDLARK_STORAGE}") word = storage;
            if (word == "${WORDLARK_RANKING}") word = ranking;
            if (word == "/usr/local/share/wordlark/web") word = web.string();
            args.push_back(word);
        }
        return args;
    }

    // nginx in the foreground, the site file included as Debian's nginx.conf includes sites-enabled.
    void startNginx(const std::string& site) {
        const fs::path root = dir_.path() / "nginx";
        fs::create_directories(root / "sites-enabled");
        fs::create_directories(root / "tmp");
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before nginx reads it. The same goes for nginx.conf below.
        std::ofstream(root / "sites-enabled" / "wordlark") << site;
        // With "daemon off" the spawned process stays the master, so nginx_ is the pid to signal.
        // Started as root, nginx would otherwise give its workers another account, which might not
        // be able to read the temporary folder. The pid, log and temp paths all point into that
        // folder because the built-in ones lie in system folders an ordinary user can't write to.
        std::ofstream(root / "nginx.conf")
            << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\npid "
            << (root / "nginx.pid").string() << ";\nerror_log " << (root / "error.log").string()
            << ";\nevents { worker_connections 256; }\nhttp {\n    include /etc/nginx/mime.types;\n"
               "    default_type application/octet-stream;\n    access_log "
            << (root / "access.log").string() << ";\n    client_body_temp_path " << (root / "tmp").string()
            << ";\n    proxy_temp_path " << (root / "tmp").string() << ";\n    fastcgi_temp_path "
            << (root / "tmp").string() << ";\n    uwsgi_temp_path " << (root / "tmp").string()
            << ";\n    scgi_temp_path " << (root / "tmp").string() << ";\n    include "
            << (root / "sites-enabled").string() << "/*;\n}\n";
        std::string output;
        const std::string nginx =
            "/usr/sbin/nginx -c " + (root / "nginx.conf").string() + " -p " + root.string();
        // A trial run with -t comes first because its output names the faulty line of the
        // configuration, while the spawned nginx is only seen not to accept connections.
        ASSERT_EQ(run(nginx + " -t", output), 0) << output;
        std::vector<std::string> argv{"/usr/sbin/nginx", "-c", (root / "nginx.conf").string(), "-p",
                                      root.string()};
        // posix_spawn wants an array of writable strings that ends in a null pointer. The pointers
        // lead into argv, which must not change from here until the call.
        std::vector<char*> raw;
        for (auto& arg : argv) raw.push_back(arg.data());
        raw.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&nginx_, raw[0], nullptr, nullptr, raw.data(), environ), 0);
        // The spawn returns before nginx listens, so the port is polled every 10 ms for up to 30
        // s. The last check after the loop decides, and shows nginx's error log if it fails.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!accepts(httpsPort_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(accepts(httpsPort_)) << fileText(root / "error.log");
    }

    // A request to the site's name through nginx, trusting only the throwaway authority.
    CurlAnswer curl(const std::string& path, const std::string& more = "", int port = 0,
                    const char* scheme = "https") {
        // Port 0 stands for the HTTPS port, which isn't known when the default argument is
        // written.
        const int to = port != 0 ? port : httpsPort_;
        std::string output;
        const std::string body = (dir_.path() / "body").string();
        // --resolve sends the site's name to loopback without DNS, so the Host header and the
        // certificate check see the real name. The URL is in single quotes to keep & and ? from
        // the shell, so `path` must not contain one; `more` goes in as it is and the caller quotes
        // it. The body goes to a file, which leaves only the status code on the output.
        run("curl -sS --cacert " + (dir_.path() / "tls" / "ca.pem").string() + " --resolve " + kSiteName +
                ":" + std::to_string(to) + ":127.0.0.1 -o " + body + " -w '%{http_code}' " + more + " '" +
                scheme + "://" + kSiteName + ":" + std::to_string(to) + path + "'",
            output);
        CurlAnswer answer;
        try {
            // -sS hides the progress meter but keeps error messages, so a good run prints just
            // "200" or the like. Output that doesn't begin with a number makes stoi throw, and is
            // reported as the failure text.
            answer.status = std::stoi(output);
        } catch (const std::exception&) {
            ADD_FAILURE() << output;
        }
        answer.body = fileText(body);
        return answer;
    }

    TempDir dir_;
    pid_t nginx_ = -1;
    int httpPort_ = freePort();
    int httpsPort_ = freePort();
};

TEST_F(DeploymentTest, TheUnitPassesSystemdsCheck) {
    if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
    std::string unit = fileText(kDeploy / "wordlark-rankd@.service");
    replace(unit, "/usr/local/bin/wordlark-rankd", RANKD_BINARY);  // the program where this build has it
    replace(unit, "/etc/wordlark/rankd.env", (kDeploy / "rankd.env").string());
    // The part between @ and .service is the instance name, so %i becomes 8081 while systemd
    // checks the copy.
    const fs::path copy = dir_.path() / "wordlark-rankd@8081.service";
    std::ofstream(copy) << unit;
    std::string output;
    EXPECT_EQ(run("cd " + dir_.path().string() + " && /usr/bin/systemd-analyze verify ./" +
                      copy.filename().string(),
                  output),
              0)
        << output;
    // systemd accepts a unit without these lines too, so its check alone wouldn't notice if
    // restart or reload got lost.
    for (const char* line : {"Restart=on-failure", "ExecReload=/bin/kill -HUP $MAINPID"}) {
        EXPECT_NE(unit.find(line), std::string::npos) << line;
    }
}

TEST_F(DeploymentTest, NginxEndsTlsInFrontOfTwoInstancesAndGoesOnWhenOneIsKilled) {
    std::string output;
    // The certificates must exist before startNginx, because nginx loads them even in its trial
    // run; curl later takes ca.pem from the same folder.
    ASSERT_EQ(run(kThrowawayCa.string() + " " + (dir_.path() / "tls").string() + " " + kSiteName, output), 0)
        << output;
    // Both servers are declared before the instances, so they are destroyed after them and no
    // instance loses its storage while it is still running.
    PostgresServer postgres;
    const std::string url = postgres.createDatabase("wordlark");
    RedisServer redis;
    const fs::path web = dir_.path() / "web";
    fs::create_directories(web);
    std::ofstream(web / "index.html") << "<!doctype html><title>Wordlark</title>";
    const auto args = unitArguments(url, redis.url(), web);
    auto a = std::make_unique<RankdProcess>(dir_.path() / "a", args, false);
    auto b = std::make_unique<RankdProcess>(dir_.path() / "b", args, false);

    std::string site = fileText(kDeploy / "wordlark-nginx.conf");
    replace(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(httpPort_) + ";");
    replace(site, "listen [::]:80;", "");
    replace(site, "listen 443 ssl http2;", "listen 127.0.0.1:" + std::to_string(httpsPort_) + " ssl http2;");
    replace(site, "listen [::]:443 ssl http2;", "");
    // The instances have to be running by now, as their ports are read from them. The match stops
    // after the port number, so parameters behind it stay in place.
    replace(site, "server 127.0.0.1:8081", "server 127.0.0.1:" + std::to_string(a->port()));
    replace(site, "server 127.0.0.1:8082", "server 127.0.0.1:" + std::to_string(b->port()));
    replace(site, "/etc/ssl/wordlark/", (dir_.path() / "tls").string() + "/");
    replace(site, "/var/www/acme", (dir_.path() / "acme").string());
    startNginx(site);

    const CurlAnswer page = curl("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!doctype html><title>Wordlark</title>");
    // curl doesn't follow redirects unless told to, so the 301 itself is seen.
    EXPECT_EQ(curl("/ranking_all.php?", "", httpPort_, "http").status, 301) << "plain HTTP moves to HTTPS";
    const CurlAnswer registered =
        curl("/player_insert.php?flag=1&playername=TWlh&country=VFc%3D&age=7&gender=F",
             "-H 'X-Player-Key: 0123456789abcdef0123456789abcdef'");
    ASSERT_EQ(registered.status, 200) << registered.body;
    const std::string id = registered.body;
    EXPECT_EQ(curl("/player_insert.php?flag=3&total_score=500&level_reached=2&id=" + id,
                   "-H 'X-Player-Key: 0123456789abcdef0123456789abcdef'")
                  .status,
              200);
    // The program does have this address: endpoint_answers_test.cpp gets a 405 from it for a POST.
    // A 404 here therefore points to the site file.
    EXPECT_EQ(curl("/metrics").status, 404) << "the counters stay inside";
    const CurlAnswer health = curl("/healthz");  // "answering" or "answering, ranks from the storage..."
    EXPECT_EQ(health.status, 200);
    EXPECT_TRUE(health.body.starts_with("ok\nstorage: answering\nranking: answering")) << health.body;

    // SIGKILL gives the instance no chance to finish or say goodbye, so nginx has to find out from
    // failing connections.
    a->kill9();
    int answered = 0;
    // A single request might happen to go to the living instance, so twenty are sent. The only
    // player has rank 1, and an error page in place of the body "1" isn't counted.
    for (int i = 0; i < 20; ++i) answered += curl("/player_rank.php?&playerid=" + id).body == "1" ? 1 : 0;
    EXPECT_EQ(answered, 20) << "nginx sends every request to the instance left";
}

}  // namespace
}  // namespace rankd::test
