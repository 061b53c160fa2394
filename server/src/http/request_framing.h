#pragma once
// How a request is read off the wire: the limits of its header block and body, and the framing rules
// that keep every request's end where the next one's start is (RFC 9112), so that no two parties
// on the way (a proxy, this service) can read one byte stream as different requests.
//
// The parser itself (Boost.Beast) refuses malformed request lines, header lines without a colon,
// NUL, bare CR and other control bytes in a field, malformed or differing Content-Lengths, and
// Transfer-Encoding together with Content-Length. checkHead() adds what it leaves open: too many
// fields, Content-Length more than once or as a list, any Transfer-Encoding but "chunked", a body on a method
// that takes none (GET, HEAD, OPTIONS), and an HTTP/1.1 request without exactly one Host.
// Trailer fields after a chunked body are refused as well (see checkTrailer). Every refusal here
// ends the connection after its answer.
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace rankd {

inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;  // request line and every header line
inline constexpr std::size_t kMaxHeaderFields = 64;

inline constexpr int kStatusHeaderTooLarge = 431;
// A request target longer than this gets 414 (no address of the service comes near it).
inline constexpr std::size_t kMaxTargetBytes = 8 * 1024;
inline constexpr int kStatusUriTooLong = 414;

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

struct Refusal {
    int status = 400;
    std::string reason;  // "bad request: ..." and the like, the answer's body
};

// Limits and strictness of a fresh parser; `bodyLimit` bounds the body as it arrives. The parser
// stops at the end of the header block, so that checkHead sees the header's fields alone.
void configureParser(RequestParser& parser, std::size_t bodyLimit);
// After checkHead: lets the parser take the body in as large pieces as arrive.
void startBody(RequestParser& parser);

// Once the header block is parsed: nothing when the request may go on.
std::optional<Refusal> checkHead(const RequestParser& parser);

// The fields the request has so far. A chunked body may end in trailer fields, which the parser
// adds to the header's; they could carry a second Host, a key or a content type past checkHead, so
// a request whose count grew after its header is refused (nothing here takes trailers).
std::size_t fieldCount(const RequestParser& parser);
std::optional<Refusal> checkTrailer(const RequestParser& parser, std::size_t fieldsAtHead);

// The answer to a parse error other than the peer going away (see isDisconnect). `unparsed`: what the
// parser was given and has not taken; it still begins with the request line while that is not whole,
// and then a header block past its limit is a target too long.
Refusal refusalFor(const boost::system::error_code& parseError, std::string_view unparsed = {});

// End of stream, reset, time-out, cancellation: the connection is gone and nothing is answered.
bool isDisconnect(const boost::system::error_code& error);

}  // namespace rankd
