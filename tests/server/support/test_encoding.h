#pragma once
// The app's encodings, written again here so the service is tested against an independent client.
#include <string>
#include <string_view>

namespace rankd::test {

std::string base64(std::string_view bytes);
// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (so '+' '/' '=' become %2B %2F %3D).
std::string percentEncoded(std::string_view text);
// Both, as the app places Base64 values into a query.
inline std::string queryBase64(std::string_view bytes) { return percentEncoded(base64(bytes)); }

}  // namespace rankd::test
