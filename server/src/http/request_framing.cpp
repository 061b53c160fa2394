/*
 * Sets a parser's limits, judges a parsed header block and turns parse errors into the status and
 * text of a refusal. A caller configures a fresh parser, runs checkHead once the header is in,
 * notes fieldCount, and only then calls startBody; checkTrailer compares against that count after
 * the body. Failed reads go through isDisconnect and refusalFor instead. Nothing is stored here:
 * all state lies in the parser and the caller.
 */
#include "http/request_framing.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "protocol/reply.h"

namespace rankd {
namespace {

namespace http = boost::beast::http;

constexpr unsigned kHttp11 = 11;

Refusal bad(std::string reason) { return {kStatusBadRequest, "bad request: " + std::move(reason)}; }

// Only `text` is lowered, so `lower` must be lower case already. The sizes are compared first,
// which keeps std::equal from reading past the end of `lower`.
bool equalsLower(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

void configureParser(RequestParser& parser, std::size_t bodyLimit) {
    parser.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
    parser.body_limit(bodyLimit);
    parser.eager(false);
}

void startBody(RequestParser& parser) { parser.eager(true); }

std::optional<Refusal> checkHead(const RequestParser& parser) {
    const auto& request = parser.get();
    const std::size_t fields = fieldCount(parser);
    std::size_t lengths = 0;
    std::size_t encodings = 0;
    std::size_t hosts = 0;
    for (const auto& field : request) {
        if (field.name() == http::field::content_length) ++lengths;
        if (field.name() == http::field::transfer_encoding) ++encodings;
        if (field.name() == http::field::host) ++hosts;
    }
    // A target of 8193 bytes in a header block under 16384 is caught here; one that overruns the
    // block's limit fails in the parser, and refusalFor answers it.
    if (request.target().size() > kMaxTargetBytes) return Refusal{kStatusUriTooLong, "URI too long"};
    if (fields > kMaxHeaderFields) return Refusal{kStatusHeaderTooLarge, "too many header fields"};
    if (lengths > 1) return bad("Content-Length more than once");
    // Beast takes a list of equal values ("3, 3"); a single run of digits is all we take.
    if (lengths == 1) {
        const std::string_view length = request[http::field::content_length];
        if (length.empty() || length.find_first_not_of("0123456789") != std::string_view::npos) {
            return bad("Content-Length");
        }
    }
    // Looking a field up by name yields its first value only, so repeats are ruled out before the
    // comparison. "Chunked" passes; "gzip, chunked" does not.
    if (encodings > 1 ||
        (encodings == 1 && !equalsLower(request[http::field::transfer_encoding], "chunked"))) {
        return bad("Transfer-Encoding other than chunked");
    }
    const http::verb method = request.method();
    const bool takesNoBody =
        method == http::verb::get || method == http::verb::head || method == http::verb::options;
    // A missing length and "Content-Length: 0" both count as no body; a chunked GET is refused
    // before its chunks are read, even if they would be empty.
    if (takesNoBody && (parser.chunked() || parser.content_length().value_or(0) != 0)) {
        return bad("body on " + std::string(request.method_string()));
    }
    if (request.version() >= kHttp11 && hosts != 1) return bad("Host");
    return std::nullopt;
}

// Repeated names count each time: two Host lines make two fields.
std::size_t fieldCount(const RequestParser& parser) {
    const auto& request = parser.get();
    return static_cast<std::size_t>(std::distance(request.begin(), request.end()));
}

std::optional<Refusal> checkTrailer(const RequestParser& parser, std::size_t fieldsAtHead) {
    if (fieldCount(parser) != fieldsAtHead) return bad("trailer fields");
    return std::nullopt;
}

Refusal refusalFor(const boost::system::error_code& parseError, std::string_view unparsed) {
    if (parseError == http::error::header_limit) {
        // A method is a token and a field name ends in a colon: "GET /..." against "X-Long: ...".
        const std::string_view first = unparsed.substr(0, unparsed.find(' '));
        // Needs a space after a first word without a colon, and no newline in the first 8192
        // bytes: a newline there means the request line ended within its limit, so the other lines
        // are too long. Empty `unparsed` gives 431.
        const bool requestLine = !first.empty() && first.size() < unparsed.size() &&
                                 first.find(':') == std::string_view::npos &&
                                 unparsed.substr(0, kMaxTargetBytes).find('\n') == std::string_view::npos;
        if (requestLine) return {kStatusUriTooLong, "URI too long"};
        return {kStatusHeaderTooLarge, "request header too large"};
    }
    if (parseError == http::error::body_limit) return {kStatusPayloadTooLarge, "request body too large"};
    if (parseError == http::error::bad_content_length) return bad("Content-Length");
    if (parseError == http::error::bad_transfer_encoding) return bad("Transfer-Encoding");
    if (parseError == http::error::bad_field || parseError == http::error::bad_value ||
        parseError == http::error::bad_line_ending) {
        return bad("header line");
    }
    // The stream ended inside a message; isDisconnect leaves this error out, so the client still
    // gets an answer.
    if (parseError == http::error::partial_message) return bad("incomplete body");
    return bad("request line");
}

bool isDisconnect(const boost::system::error_code& error) {
    return error == http::error::end_of_stream || error == boost::beast::error::timeout ||
           error == boost::asio::error::eof || error == boost::asio::error::connection_reset ||
           error == boost::asio::error::operation_aborted || error == boost::asio::error::broken_pipe ||
           error == boost::asio::error::bad_descriptor;
}

}  // namespace rankd
