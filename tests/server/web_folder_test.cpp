// The web page served beside the protocol with --web, checked on the real program over loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/case_name.h"
#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace rankd::test {
namespace {

namespace fs = std::filesystem;

// Runs the real program on a temporary web folder and checks, over loopback HTTP, which bytes and
// headers come back. gtest builds a new fixture for each test: WebFolderTest writes the files,
// starts the server on them and then makes a client for its port. Ordinary requests go through
// that client, while raw exchanges are used where the exact target, header lines or reply head
// matter. The derived fixtures and several tests add or change files once the server is running,
// so the checks need a service that looks at the folder as it stands at each request. The option
// tests at the end start the program themselves, because they need other arguments.
const std::string kIndex = "<!doctype html><title>Wordlark</title>";
// The length 8 is needed because the literal starts with a NUL: built from the bare pointer, the
// string would end there and leave only "module". With it the file has 8 + 6 = 14 bytes, NULs
// included, so a service that treats contents as C text fails the comparison.
const std::string kWasm = std::string("\0asm\1\0\0\0", 8) + "module";
// The marker that tests search for in reply bodies. It is written beside the web folder, never in
// it, so finding it in an answer means that a request got out of the folder.
const std::string kSecret = "outside the web folder";

// Makes the parent folders as needed and replaces a file that already exists, which the
// revalidation test uses to publish a new page. The temporary stream is closed at the end of its
// statement, so the bytes are handed to the file system before the caller sends a request.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Members are destroyed in reverse order of declaration: first the client, then the server, then
// the temporary folder. Keep dir_ first, or the folder object would be gone while the server still
// uses it.
class WebFolderTest : public testing::Test {
protected:
    WebFolderTest() {
        writeFile(web() / "index.html", kIndex);
        writeFile(web() / "wordlark.js", "var Module = {};");
        writeFile(web() / "wordlark.wasm", kWasm);
        writeFile(web() / "sw.js", "self.addEventListener('fetch', () => {});");
        writeFile(web() / "manifest.webmanifest", "{\"name\": \"Wordlark\"}");
        // A hex escape runs on for as long as hex digits follow. Here it ends at \x89 because P is
        // not one; a text starting with A to F would be swallowed into the escape.
        writeFile(web() / "assets" / "images" / "cat.png", "\x89PNG fake");
        writeFile(web() / "assets" / "english" / "cat.mp3", "ID3 fake");
        writeFile(web() / "assets" / "index.html", "assets index");
        writeFile(web() / "notes.xyz", "unknown kind");
        // Files named like protocol endpoints: the protocol answers them, never the folder.
        writeFile(web() / "ranking_all.php", "decoy list");
        writeFile(web() / "1.jpg", "decoy photo");
        writeFile(dir_.path() / "secret.txt", kSecret);
        // Three links for the two outcomes: out.txt (a file) and outside (a folder) lead out of
        // the web folder and must be refused, while inside.html must be served. The target of
        // inside.html is relative, so it is resolved from the folder that holds the link and stays
        // within it.
        fs::create_symlink(dir_.path() / "secret.txt", web() / "out.txt");
        fs::create_symlink(dir_.path(), web() / "outside");
        fs::create_symlink("index.html", web() / "inside.html");
        // The folder has to exist by now, since the program refuses to start when --web names a
        // missing one. The data folder lies beside the web folder, so nothing the service stores
        // can turn up among the served files.
        server_ = std::make_unique<RankdProcess>(dir_.path() / "data",
                                                 std::vector<std::string>{"--web", web().string()});
        // The port is known only from the running server, so the client comes last.
        http_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }

    // A subfolder and not the temporary folder itself: this leaves room for secret.txt and the
    // data folder one level up, where "/../" would lead.
    fs::path web() const { return dir_.path() / "web"; }

    TempDir dir_;
    std::unique_ptr<RankdProcess> server_;
    std::unique_ptr<httplib::Client> http_;
};

struct Served {
    const char* what;
    std::string path;
    std::string contentType;
    std::string cacheControl;
};

// The file at `c.path` arrives whole with its type, one cache policy and the validators.
void expectServed(httplib::Client& http, const Served& c) {
    const auto reply = http.Get(c.path);
    // A fatal assertion leaves only this function, so one failed connection does not hide the
    // remaining cases of the caller's table. It also guards the dereferences below.
    ASSERT_TRUE(reply) << c.what;
    EXPECT_EQ(reply->status, 200) << c.what;
    EXPECT_EQ(reply->get_header_value("Content-Type"), c.contentType) << c.what;
    EXPECT_EQ(reply->get_header_value("Cache-Control"), c.cacheControl) << c.what;
    // Reading a header by name gives just its first value, so a second, contradictory
    // Cache-Control line would go unnoticed without this count.
    EXPECT_EQ(reply->get_header_value_count("Cache-Control"), 1u) << c.what;
    EXPECT_FALSE(reply->get_header_value("ETag").empty()) << c.what;
    EXPECT_FALSE(reply->get_header_value("Last-Modified").empty()) << c.what;
}

TEST_F(WebFolderTest, ServesEachKindOfFileWithItsTypeAndCachePolicy) {
    // "no-cache" lets a client keep the file but makes it ask again before each use; max-age=3600
    // allows reuse for an hour without asking. The policy follows the kind of file, not its
    // folder: under /assets/ the picture gets the hour, while the folder's index.html is asked for
    // again.
    const std::vector<Served> cases{
        {"the page at the root", "/", "text/html; charset=utf-8", "no-cache"},
        {"the page by name", "/index.html", "text/html; charset=utf-8", "no-cache"},
        {"the script", "/wordlark.js", "text/javascript; charset=utf-8", "no-cache"},
        {"the wasm", "/wordlark.wasm", "application/wasm", "no-cache"},
        {"the service worker", "/sw.js", "text/javascript; charset=utf-8", "no-cache"},
        {"the manifest", "/manifest.webmanifest", "application/manifest+json", "no-cache"},
        {"a picture", "/assets/images/cat.png", "image/png", "public, max-age=3600"},
        {"a sound", "/assets/english/cat.mp3", "audio/mpeg", "public, max-age=3600"},
        {"a folder's index", "/assets/", "text/html; charset=utf-8", "no-cache"},
        {"an unknown kind", "/notes.xyz", "application/octet-stream", "public, max-age=3600"},
        {"a symlink that stays inside", "/inside.html", "text/html; charset=utf-8", "no-cache"},
    };
    for (const Served& c : cases) expectServed(*http_, c);
    const auto wasm = http_->Get("/wordlark.wasm");
    EXPECT_EQ(wasm->body, kWasm) << "binary bytes arrive whole";
    EXPECT_EQ(http_->Get("/")->body, kIndex);
}

// The web build names the program by a hash of its contents: those names are kept for good, while the
// page, the worker and the index that name them are asked for again each time.
TEST_F(WebFolderTest, NamesCarryingAContentHashAreKeptForGood) {
    // 365 days of 86400 seconds make 31536000. "immutable" tells the browser not to revalidate
    // even on a reload, which is only right for a name whose contents can never change.
    const std::string kImmutable = "public, max-age=31536000, immutable";
    const std::string kWasmName = "wordlark.3f9a1c2b.wasm";
    // These names probe the edges of the hash rule: 8 and 16 lower-case hex digits between a name
    // and the extension count, 7 digits do not, nor do upper-case digits, nor a hash with no name
    // before it. In fish.small.red.png neither middle part is hexadecimal, so it keeps the
    // one-hour policy of a picture.
    writeFile(web() / kWasmName, kWasm);
    writeFile(web() / (kWasmName + ".br"), "brotli bytes");
    writeFile(web() / "wordlark.0123456789abcdef.js", "var Module = {};");
    writeFile(web() / "assets" / "images" / "fish.small.red.png", "\x89PNG fake");
    writeFile(web() / "app.3f9a1c2.js", "seven digits");
    writeFile(web() / "app.3F9A1C2B.js", "upper case");
    writeFile(web() / "3f9a1c2b.js", "no name before the hash");
    writeFile(web() / "resources.json", "{}");
    const std::vector<Served> cases{
        {"the hashed wasm", "/" + kWasmName, "application/wasm", kImmutable},
        {"a longer hash", "/wordlark.0123456789abcdef.js", "text/javascript; charset=utf-8", kImmutable},
        {"the page that names them", "/index.html", "text/html; charset=utf-8", "no-cache"},
        {"the page at the root", "/", "text/html; charset=utf-8", "no-cache"},
        {"the service worker", "/sw.js", "text/javascript; charset=utf-8", "no-cache"},
        {"the manifest", "/manifest.webmanifest", "application/manifest+json", "no-cache"},
        {"the resource index", "/resources.json", "application/json", "public, max-age=3600"},
        {"dots that are no hash", "/assets/images/fish.small.red.png", "image/png", "public, max-age=3600"},
        {"too short a hash", "/app.3f9a1c2.js", "text/javascript; charset=utf-8", "no-cache"},
        {"upper-case digits", "/app.3F9A1C2B.js", "text/javascript; charset=utf-8", "no-cache"},
        {"a hash alone", "/3f9a1c2b.js", "text/javascript; charset=utf-8", "no-cache"},
    };
    for (const Served& c : cases) expectServed(*http_, c);
    // Its compressed copy and a revalidation say the same.
    const RawReply packed = rawExchange(server_->port(), rawGet("/" + kWasmName, "Accept-Encoding: br\r\n"));
    // The filler text is no brotli stream, so its arrival shows that the .br file was chosen and
    // passed on unchanged.
    EXPECT_EQ(packed.body, "brotli bytes");
    // The closing line break is part of the search, so a policy with anything added after
    // "immutable" does not match.
    EXPECT_NE(packed.head.find("Cache-Control: " + kImmutable + "\r\n"), std::string::npos) << packed.head;
    const auto first = http_->Get("/" + kWasmName);
    const auto again = http_->Get("/" + kWasmName, {{"If-None-Match", first->get_header_value("ETag")}});
    EXPECT_EQ(again->status, 304);
    // A cache updates its stored headers from a 304, so a shorter policy here would replace the
    // long one it received with the file.
    EXPECT_EQ(again->get_header_value("Cache-Control"), kImmutable);
}

TEST_F(WebFolderTest, HeadSendsTheHeadersWithoutTheBody) {
    const RawReply reply = rawExchange(server_->port(), rawGet("/wordlark.wasm", "", "HEAD"));
    EXPECT_EQ(reply.status, 200);
    // HEAD has to announce the length that GET would send, 14 for this file, although no body
    // follows. The raw exchange makes visible any bytes sent after the head.
    EXPECT_NE(reply.head.find("Content-Length: " + std::to_string(kWasm.size())), std::string::npos)
        << reply.head;
    EXPECT_EQ(reply.body, "");
}

TEST_F(WebFolderTest, RevalidationAnswersNotModifiedUntilTheFileChanges) {
    const auto first = http_->Get("/index.html");
    const std::string tag = first->get_header_value("ETag");
    const auto again = http_->Get("/index.html", {{"If-None-Match", tag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    // If-None-Match may hold a list, and its comparison ignores the weak mark: with tag "abc" the
    // field reads "other", W/"abc" and still matches on the second entry. Putting W/ in front
    // gives a valid tag only because the service sends strong ones.
    EXPECT_EQ(http_->Get("/index.html", {{"If-None-Match", "\"other\", W/" + tag}})->status, 304);
    // The date sent back equals the file's own, so "not modified since" has to include equality;
    // otherwise no client could revalidate with the date it was given.
    EXPECT_EQ(
        http_->Get("/index.html", {{"If-Modified-Since", first->get_header_value("Last-Modified")}})->status,
        304);

    // The new page is longer than the old one, so the size changes along with the time, even when
    // both writes fall close together.
    writeFile(web() / "index.html", kIndex + "<p>new version</p>");
    const auto changed = http_->Get("/index.html", {{"If-None-Match", tag}});
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, kIndex + "<p>new version</p>");
    EXPECT_NE(changed->get_header_value("ETag"), tag);
}

// A 304 carries the validators but no Content-Length (RFC 9110 8.6), and the two older date forms
// of If-Modified-Since count as well as the preferred one.
TEST_F(WebFolderTest, NotModifiedHasNoLengthAndEveryDateFormRevalidates) {
    const RawReply first = rawExchange(server_->port(), rawGet("/index.html"));
    ASSERT_EQ(first.status, 200);
    // 15 is the length of "Last-Modified: ", so `at` points to the first character of the date,
    // and the next line cuts it off at the line break.
    const std::size_t at = first.head.find("Last-Modified: ") + 15;
    const std::string modified = first.head.substr(at, first.head.find("\r\n", at) - at);
    std::tm utc{};
    // Parsing also fills in the weekday, which both older forms print. It must succeed, since the
    // formatting below works from this structure.
    ASSERT_NE(strptime(modified.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc), nullptr);
    char rfc850[64];
    char asctime[64];
    // As an example, Sun, 06 Nov 1994 08:49:37 GMT becomes "Sunday, 06-Nov-94 08:49:37 GMT" here
    // and "Sun Nov  6 08:49:37 1994" on the next line. The first has only a two-digit year, so the
    // service has to work out the century; in the second, %e pads a one-digit day with a space, so
    // a parser must accept two spaces there.
    std::strftime(rfc850, sizeof rfc850, "%A, %d-%b-%y %H:%M:%S GMT", &utc);
    std::strftime(asctime, sizeof asctime, "%a %b %e %H:%M:%S %Y", &utc);
    for (const std::string& date : {modified, std::string(rfc850), std::string(asctime)}) {
        const RawReply reply =
            rawExchange(server_->port(), rawGet("/index.html", "If-Modified-Since: " + date + "\r\n"));
        EXPECT_EQ(reply.status, 304) << date;
        EXPECT_EQ(reply.head.find("Content-Length"), std::string::npos) << reply.head;
        EXPECT_NE(reply.head.find("ETag: "), std::string::npos) << reply.head;
        EXPECT_EQ(reply.body, "");
    }
    // A date that cannot be read is ignored, as if the field were absent, so the client gets the
    // whole page and no error.
    EXPECT_EQ(rawExchange(server_->port(), rawGet("/index.html", "If-Modified-Since: yesterday\r\n")).status,
              200);
}

// Dotfiles are never served, however they are asked for; /.well-known/ is the one exception.
TEST_F(WebFolderTest, DotfilesAreNotFoundButWellKnownIs) {
    writeFile(web() / ".git" / "config", "[core] secret");
    writeFile(web() / ".git" / "HEAD", "ref: refs/heads/main");
    writeFile(web() / ".env", "PASSWORD=secret");
    writeFile(web() / "assets" / ".hidden.png", "secret");
    writeFile(web() / "assets" / ".well-known" / "x.json", "secret");
    writeFile(web() / ".well-known" / "assetlinks.json", "[]");
    writeFile(web() / ".well-known" / ".private", "secret");
    // The list covers each way to reach a dot name: as a folder, as a file, with the dot escaped
    // in either case, and deeper in the tree. The exception holds only for /.well-known/ at the
    // root: the same name under /assets/ is refused, and so is a dotfile inside the real one.
    // Without its final slash it is a 404 like any other folder.
    for (const char* target :
         {"/.git/config", "/.git/HEAD", "/.git/", "/.env", "/%2Eenv", "/%2egit/config", "/assets/.hidden.png",
          "/assets/.well-known/x.json", "/.well-known/.private", "/.well-known"}) {
        const RawReply reply = rawExchange(server_->port(), rawGet(target));
        EXPECT_EQ(reply.status, 404) << target;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos) << target;
        // HEAD must agree with GET, since a 200 here would tell that the file exists even without
        // showing it.
        EXPECT_EQ(rawExchange(server_->port(), rawGet(target, "", "HEAD")).status, 404) << target;
    }
    const RawReply wellKnown = rawExchange(server_->port(), rawGet("/.well-known/assetlinks.json"));
    EXPECT_EQ(wellKnown.status, 200);
    EXPECT_EQ(wellKnown.body, "[]");
}

TEST_F(WebFolderTest, TheProtocolKeepsItsAddresses) {
    RankdClient client(server_->port());
    // The data folder is new, so the protocol's list is empty, while the file of the same name in
    // the web folder says "decoy list". The body therefore shows which side answered.
    EXPECT_EQ(client.rankingAll().body, "[]");
    EXPECT_EQ(client.get("1.jpg").status, 403) << "a photo address is the protocol's, key or not";
    EXPECT_EQ(client.rank(1).status, 404);
}

struct Refused {
    const char* what;
    std::string target;
};

// Takes the whole folder and server from WebFolderTest and adds the parameter, so each refused
// path runs as a test of its own against a fresh server.
class WebFolderPathTest : public WebFolderTest, public testing::WithParamInterface<Refused> {};

TEST_P(WebFolderPathTest, NothingOutsideTheFolderIsServed) {
    const RawReply reply = rawExchange(server_->port(), rawGet(GetParam().target));
    EXPECT_NE(reply.status, 0) << "an answer, not a dropped connection";
    EXPECT_GE(reply.status, 400) << reply.head;
    EXPECT_EQ(reply.body.find(kSecret), std::string::npos);
    // The title in index.html is the second marker. Paths such as /assets/../index.html end at a
    // file that is allowed under its plain name, yet they have to be refused rather than tidied up
    // and served.
    EXPECT_EQ(reply.body.find("Wordlark"), std::string::npos) << "no file reached by a detour";
    EXPECT_EQ(http_->Get("/")->status, 200) << "still serving";
}

// Some targets only show their meaning once decoded: /assets%2f..%2f..%2fsecret.txt becomes
// /assets/../../secret.txt, which climbs from assets to the web folder, then to the temporary
// folder, where secret.txt really exists. The %00 case would open index.html if the decoded path
// were cut at the NUL. When adding a case, give it a `what` of its own, as gtest needs distinct
// test names.
INSTANTIATE_TEST_SUITE_P(Paths, WebFolderPathTest,
                         testing::Values(Refused{"dot dot", "/../secret.txt"},
                                         Refused{"dot dot inside a path", "/assets/../../secret.txt"},
                                         Refused{"encoded dots", "/%2e%2e/secret.txt"},
                                         Refused{"encoded dots upper case", "/%2E%2E/secret.txt"},
                                         Refused{"encoded slash", "/assets%2f..%2f..%2fsecret.txt"},
                                         Refused{"dot dot back into the folder", "/assets/../index.html"},
                                         Refused{"single dot", "/./index.html"},
                                         Refused{"empty segment", "//index.html"},
                                         Refused{"absolute path", "/%2fetc%2fpasswd"},
                                         Refused{"encoded NUL", "/index.html%00.png"},
                                         Refused{"broken escape", "/index%2"},
                                         Refused{"escape with no hex", "/index%zz.html"},
                                         Refused{"symlink to a file outside", "/out.txt"},
                                         Refused{"symlink to a folder outside", "/outside/secret.txt"},
                                         Refused{"missing file", "/missing.html"},
                                         Refused{"a folder without its slash", "/assets"}),
                         kNameFromWhat);

TEST_F(WebFolderTest, OnlyGetAndHeadReadTheFolder) {
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH"}) {
        // Content-Length: 0 tells the server that no body follows, so it can answer at once
        // whatever the method.
        const RawReply reply =
            rawExchange(server_->port(), rawGet("/index.html", "Content-Length: 0\r\n", method));
        EXPECT_GE(reply.status, 400) << method;
        EXPECT_EQ(reply.body.find("Wordlark"), std::string::npos) << method;
    }
}

// Precompressed copies beside the files, as the web build writes them. The service sends a file's bytes
// as they are, so the copies here need not be real gzip streams: which bytes arrive shows which file
// was chosen.
class WebFolderGzipTest : public WebFolderTest {
protected:
    // The base constructor has already written the originals and started the server, so these
    // copies are newer than or as old as their files, which they must be to get chosen.
    // kPackedWasm is declared further down but is initialised before this body runs. page.html
    // gets a copy that is a link to secret.txt, to show that copies are held to the folder's
    // limits too.
    WebFolderGzipTest() {
        writeFile(web() / "wordlark.wasm.gz", kPackedWasm);
        writeFile(web() / "assets" / "fonts" / "regular.ttf", "plain font");
        writeFile(web() / "assets" / "fonts" / "regular.ttf.gz", "packed font");
        writeFile(web() / "page.html", "plain page");
        fs::create_symlink(dir_.path() / "secret.txt", web() / "page.html.gz");
    }

    RawReply get(const std::string& target, const std::string& headers,
                 const std::string& method = "GET") const {
        return rawExchange(server_->port(), rawGet(target, headers, method));
    }

    const std::string kPackedWasm = "gzip bytes of the wasm";
};

// Returns the value of the first header line with this name, or "" when there is none, so a
// missing header and an empty one look alike. Starting the key with a line break ties the match to
// the start of a line: "ETag" is not found inside "X-ETag: ". Letter case must match exactly. If
// no line break follows the value, the count becomes huge and substr takes the rest of the head.
std::string headerOf(const RawReply& reply, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const std::size_t at = reply.head.find(key);
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size();
    return reply.head.substr(start, reply.head.find("\r\n", start) - start);
}

struct Encoding {
    const char* what;
    std::string header;  // the Accept-Encoding line, or none when empty
    bool gzip;
};

TEST_F(WebFolderGzipTest, AcceptEncodingChoosesBetweenTheCopyAndThePlainFile) {
    // What the table pins down: an entry for gzip itself outranks "*" in either order, so "*,
    // gzip;q=0" refuses it and "gzip, *;q=0" allows it. Weight 0 refuses however many zeros are
    // written, while 0.001 is enough to allow. A weight that is no number or lies above 1 counts
    // as a refusal, which falls back to the plain file that every client can read.
    const std::vector<Encoding> cases{
        {"no field", "", false},
        {"a browser's field", "Accept-Encoding: gzip, deflate, br, zstd\r\n", true},
        {"gzip alone, upper case", "Accept-Encoding: GZIP\r\n", true},
        {"the old name", "Accept-Encoding: x-gzip\r\n", true},
        {"any coding", "Accept-Encoding: *\r\n", true},
        {"a weight above 0", "Accept-Encoding: br;q=1.0, gzip;q=0.5\r\n", true},
        {"a small weight", "Accept-Encoding: gzip;q=0.001\r\n", true},
        {"spaces around the weight", "Accept-Encoding: gzip ; Q = 0.8\r\n", true},
        {"gzip refused", "Accept-Encoding: gzip;q=0\r\n", false},
        {"gzip refused, long zero", "Accept-Encoding: deflate, gzip; q=0.000\r\n", false},
        {"gzip refused over any", "Accept-Encoding: *, gzip;q=0\r\n", false},
        {"gzip refused before any", "Accept-Encoding: gzip;q=0, *\r\n", false},
        {"any refused", "Accept-Encoding: *;q=0\r\n", false},
        {"gzip named, any refused", "Accept-Encoding: gzip, *;q=0\r\n", true},
        {"other codings only", "Accept-Encoding: br, deflate, identity\r\n", false},
        {"a name that only starts like gzip", "Accept-Encoding: gzipped\r\n", false},
        {"an unreadable weight", "Accept-Encoding: gzip;q=high\r\n", false},
        {"a weight above 1", "Accept-Encoding: gzip;q=2\r\n", false},
        {"an empty field", "Accept-Encoding: \r\n", false},
    };
    for (const Encoding& c : cases) {
        const RawReply reply = get("/wordlark.wasm", c.header);
        ASSERT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(reply.body, c.gzip ? kPackedWasm : kWasm) << c.what;
        EXPECT_EQ(headerOf(reply, "Content-Encoding"), c.gzip ? "gzip" : "") << c.what;
        EXPECT_EQ(headerOf(reply, "Vary"), "Accept-Encoding")
            << c.what << ": either answer depends on the field";
        EXPECT_EQ(headerOf(reply, "Content-Type"), "application/wasm")
            << c.what << ": the type of the file itself";
        EXPECT_EQ(headerOf(reply, "Cache-Control"), "no-cache") << c.what;
    }
    const RawReply font = get("/assets/fonts/regular.ttf", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(font.body, "packed font");
    EXPECT_EQ(headerOf(font, "Content-Type"), "font/ttf");
    EXPECT_EQ(headerOf(get("/assets/images/cat.png", "Accept-Encoding: gzip\r\n"), "Vary"), "")
        << "a file with no copy does not vary";
}

TEST_F(WebFolderGzipTest, TheCopyAndThePlainFileRevalidateEachUnderItsOwnTag) {
    const std::string gzip = "Accept-Encoding: gzip\r\n";
    const std::string packedTag = headerOf(get("/wordlark.wasm", gzip), "ETag");
    const std::string plainTag = headerOf(get("/wordlark.wasm", ""), "ETag");
    ASSERT_FALSE(packedTag.empty());
    // Both answers share one address, and a strong tag stands for exact bytes. With a common tag a
    // cache could get a 304 for the form it does not hold.
    EXPECT_NE(packedTag, plainTag);

    const RawReply same = get("/wordlark.wasm", gzip + "If-None-Match: " + packedTag + "\r\n");
    EXPECT_EQ(same.status, 304);
    EXPECT_EQ(headerOf(same, "Content-Encoding"), "gzip");
    EXPECT_EQ(headerOf(same, "ETag"), packedTag);
    const RawReply plainSame = get("/wordlark.wasm", "If-None-Match: " + plainTag + "\r\n");
    EXPECT_EQ(plainSame.status, 304);
    EXPECT_EQ(headerOf(plainSame, "Content-Encoding"), "");

    // A client that stored the copy and now refuses gzip must get the plain bytes, not a 304.
    const RawReply switched =
        get("/wordlark.wasm", "Accept-Encoding: gzip;q=0\r\nIf-None-Match: " + packedTag + "\r\n");
    EXPECT_EQ(switched.status, 200);
    EXPECT_EQ(switched.body, kWasm);
    // The mirror case: the client holds the plain file but now allows gzip, so the service picks
    // the copy first and compares the tag with that one only. The plain tag does not match, and
    // the copy is sent in full.
    const RawReply other = get("/wordlark.wasm", gzip + "If-None-Match: " + plainTag + "\r\n");
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.body, kPackedWasm);
}

TEST_F(WebFolderGzipTest, HeadSendsTheLengthOfTheCopyItWouldSend) {
    const RawReply packed = get("/wordlark.wasm", "Accept-Encoding: gzip\r\n", "HEAD");
    EXPECT_EQ(packed.status, 200);
    // The copy has 22 bytes and the plain file 14, so the announced length alone tells which of
    // them was chosen.
    EXPECT_EQ(headerOf(packed, "Content-Length"), std::to_string(kPackedWasm.size()));
    EXPECT_EQ(headerOf(packed, "Content-Encoding"), "gzip");
    EXPECT_EQ(packed.body, "");
    const RawReply plain = get("/wordlark.wasm", "", "HEAD");
    EXPECT_EQ(headerOf(plain, "Content-Length"), std::to_string(kWasm.size()));
}

TEST_F(WebFolderGzipTest, ARangeRequestGetsThePlainFile) {
    // The range is ignored: the answer is 200 with all 14 bytes, not 206 with the first 4. The
    // plain file is sent although gzip is allowed, so the offsets a client asks for never refer to
    // compressed bytes.
    const RawReply reply = get("/wordlark.wasm", "Accept-Encoding: gzip\r\nRange: bytes=0-3\r\n");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, kWasm);
    EXPECT_EQ(headerOf(reply, "Content-Encoding"), "");
}

TEST_F(WebFolderGzipTest, ACopyOutsideTheFolderOrOlderThanItsFileIsNeverSent) {
    const RawReply outside = get("/page.html", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(outside.status, 200);
    EXPECT_EQ(outside.body, "plain page") << "the copy is a symlink out of the folder";
    EXPECT_EQ(outside.body.find(kSecret), std::string::npos);

    // The file rebuilt after its copy was written: the copy holds the old bytes.
    const auto old = fs::last_write_time(web() / "assets" / "fonts" / "regular.ttf") - std::chrono::hours(1);
    // Setting the times directly puts the copy one hour behind its file without any waiting. The
    // copy's contents are unchanged, so only the comparison of times can rule it out.
    fs::last_write_time(web() / "assets" / "fonts" / "regular.ttf.gz", old);
    const RawReply stale = get("/assets/fonts/regular.ttf", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(stale.body, "plain font");
    EXPECT_EQ(headerOf(stale, "Content-Encoding"), "");

    // Rebuilt within the same second as its copy: a whole-second clock would take the copy as current.
    using namespace std::chrono;
    // Cutting the present down to a whole second S gives a fixed base: the copy is set to S + 200
    // ms and the file to S + 700 ms. The copy is 500 ms older, yet both round down to S, so only a
    // comparison that keeps the fractions finds it stale.
    const auto second = floor<seconds>(fs::file_time_type::clock::now());
    fs::last_write_time(web() / "wordlark.wasm.gz", second + milliseconds(200));
    fs::last_write_time(web() / "wordlark.wasm", second + milliseconds(700));
    const RawReply sameSecond = get("/wordlark.wasm", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(sameSecond.body, kWasm);
    EXPECT_EQ(headerOf(sameSecond, "Content-Encoding"), "");
    // The build gives each copy its file's time exactly: such a copy is current.
    fs::last_write_time(web() / "wordlark.wasm.gz", second + milliseconds(700));
    // Equal times count as current, so the rule is "not older than its file", not "newer".
    EXPECT_EQ(get("/wordlark.wasm", "Accept-Encoding: gzip\r\n").body, kPackedWasm);
}

// A brotli copy beside the gzip one: taken first by a client that allows brotli, under its own tag.
class WebFolderBrotliTest : public WebFolderGzipTest {
protected:
    // The gzip fixture has already run, so the wasm now has both copies beside it, and this one,
    // written last, is not older than its file.
    WebFolderBrotliTest() { writeFile(web() / "wordlark.wasm.br", kBrotliWasm); }

    const std::string kBrotliWasm = "brotli bytes of the wasm";
};

TEST_F(WebFolderBrotliTest, BrotliIsChosenBeforeGzipWhenTheClientAllowsIt) {
    struct Case {
        const char* what;
        std::string header;
        const char* coding;  // the answer's Content-Encoding, "" for the plain file
    };
    // The order in the field does not matter: "gzip, deflate, br" still gives brotli, and so does
    // "*", which allows both. Refusing br leaves gzip as the next choice. Only the exact token br
    // counts, so "brotli" names nothing the service has and brings the plain file.
    const std::vector<Case> cases{
        {"a browser's field", "Accept-Encoding: gzip, deflate, br, zstd\r\n", "br"},
        {"brotli alone, upper case", "Accept-Encoding: BR\r\n", "br"},
        {"brotli refused", "Accept-Encoding: gzip, br;q=0\r\n", "gzip"},
        {"gzip only", "Accept-Encoding: gzip\r\n", "gzip"},
        {"any coding", "Accept-Encoding: *\r\n", "br"},
        {"any but brotli", "Accept-Encoding: *, br;q=0\r\n", "gzip"},
        {"a name that only starts like br", "Accept-Encoding: brotli\r\n", ""},
        {"no field", "", ""},
    };
    for (const Case& c : cases) {
        const RawReply reply = get("/wordlark.wasm", c.header);
        ASSERT_EQ(reply.status, 200) << c.what;
        // Copied into a string so that the comparisons below look at the text; on the const char*
        // they would compare pointers.
        const std::string coding = c.coding;
        EXPECT_EQ(headerOf(reply, "Content-Encoding"), coding) << c.what;
        EXPECT_EQ(reply.body, coding == "br"     ? kBrotliWasm
                              : coding == "gzip" ? kPackedWasm
                                                 : kWasm)
            << c.what;
        EXPECT_EQ(headerOf(reply, "Vary"), "Accept-Encoding") << c.what;
        EXPECT_EQ(headerOf(reply, "Content-Type"), "application/wasm") << c.what;
    }
    const std::string br = "Accept-Encoding: br, gzip\r\n";
    const std::string brotliTag = headerOf(get("/wordlark.wasm", br), "ETag");
    EXPECT_NE(brotliTag, headerOf(get("/wordlark.wasm", "Accept-Encoding: gzip\r\n"), "ETag"));
    EXPECT_EQ(get("/wordlark.wasm", br + "If-None-Match: " + brotliTag + "\r\n").status, 304);
    EXPECT_EQ(get("/wordlark.wasm", "Accept-Encoding: gzip\r\nIf-None-Match: " + brotliTag + "\r\n").status,
              200)
        << "a client that stored the brotli copy and now refuses brotli gets bytes it can read";
    // A range request gets the plain file here too, with both copies at hand.
    EXPECT_EQ(get("/wordlark.wasm", br + "Range: bytes=0-3\r\n").body, kWasm);
}

TEST_F(WebFolderBrotliTest, AStaleBrotliCopyGivesWayToTheGzipOne) {
    const auto old = fs::last_write_time(web() / "wordlark.wasm") - std::chrono::hours(1);
    // Only the brotli copy is put back an hour; the gzip one, written after the wasm, stays
    // current. Each copy is judged on its own, so a stale one passes the choice to the next coding
    // the client allows and not straight to the plain file.
    fs::last_write_time(web() / "wordlark.wasm.br", old);
    const RawReply reply = get("/wordlark.wasm", "Accept-Encoding: br, gzip\r\n");
    EXPECT_EQ(reply.body, kPackedWasm);
    EXPECT_EQ(headerOf(reply, "Content-Encoding"), "gzip");
}

TEST(WebFolderOptionTest, ServesUnderTheBasePathOnly) {
    TempDir dir;
    writeFile(dir.path() / "web" / "index.html", kIndex);
    RankdProcess server(dir.path() / "data",
                        {"--web", (dir.path() / "web").string(), "--base-path", "/rank/"});
    httplib::Client http("127.0.0.1", server.port());
    // With the base path /rank/, both the page and the protocol move under it: /rank/ leads to
    // index.html at the top of the web folder, and the list is found at /rank/ranking_all.php.
    // Outside the prefix nothing answers, not even the file that exists as /index.html in the
    // folder.
    EXPECT_EQ(http.Get("/rank/")->body, kIndex);
    EXPECT_EQ(http.Get("/rank/ranking_all.php?")->body, "[]");
    EXPECT_EQ(http.Get("/")->status, 404);
    EXPECT_EQ(http.Get("/index.html")->status, 404);
}

TEST(WebFolderOptionTest, AMissingFolderStopsTheStartWithAClearLine) {
    TempDir dir;
    std::string output;
    // Port 0 lets the system pick a free port, so a port in use cannot be what stops the start.
    // The folder "nowhere" is never created, and the message is checked as well as the status, so
    // that a failure for some other reason does not pass.
    const int status = runRankd({"--listen", "127.0.0.1:0", "--data", (dir.path() / "data").string(), "--web",
                                 (dir.path() / "nowhere").string()},
                                output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("is not a folder"), std::string::npos) << output;
}

}  // namespace
}  // namespace rankd::test
