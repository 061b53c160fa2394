#pragma once
// Text encodings used on the way to the ranking service: Base64 for names, country codes and uploaded
// files, and percent-encoding for every value placed into a query string or a form body.
#include <string>
#include <string_view>

namespace wordlark {

// Standard Base64 alphabet (A-Z a-z 0-9 + /), padded with '=', no line breaks.
std::string base64Encode(std::string_view bytes);

// Keeps the unreserved characters A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX with upper-case
// hex digits (a space becomes "%20"). Safe for query values and form values alike.
std::string percentEncode(std::string_view text);

}  // namespace wordlark
