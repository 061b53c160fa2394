// libFuzzer target for everything that reads untrusted bytes before validation: the HTTP request
// parser with its framing rules, the query and form decoder, strict Base64, the UTF-8 check, number
// parsing and the JPEG structure check. Besides not crashing, each decoder must agree with an
// independent encoder, and the request parser must frame a request the same way whether its bytes
// come at once or in two pieces, and never pass on a request that breaks the framing rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/request_framing.h"
#include "protocol/base64.h"
#include "protocol/form_decoder.h"
#include "protocol/jpeg_check.h"
#include "protocol/player_fields.h"
#include "protocol/utf8_text.h"
#include "support/test_encoding.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void checkForm(std::string_view input) {
    const rankd::DecodedForm form = rankd::decodeForm(input);
    if (!form.ok()) return;
    require(form.fields.size() <= rankd::kMaxFormFields);
    // Written out again with every value percent-encoded, the form decodes to the same fields.
    std::string again;
    for (const auto& field : form.fields) {
        again += (again.empty() ? "" : "&") + field.name + "=" + rankd::test::percentEncoded(field.value);
    }
    const rankd::DecodedForm reread = rankd::decodeForm(again);
    require(reread.ok() && reread.fields.size() == form.fields.size());
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        require(reread.fields[i].name == form.fields[i].name &&
                reread.fields[i].value == form.fields[i].value);
        const std::string& value = form.fields[i].value;
        if (const auto bytes = rankd::decodeBase64(value)) require(rankd::test::base64(*bytes) == value);
        if (const auto name = rankd::decodePlayerName(value)) require(rankd::isDisplayableUtf8(*name));
        if (const auto number = rankd::parseDecimal(value, 0, INT64_MAX))
            require(std::to_string(*number) == value);
        rankd::isWellFormedJpeg(value);
    }
}

struct Framed {
    bool accepted = false;  // a whole request that passed every check
    bool refused = false;   // a parse error or a framing refusal
    std::string method, target, body;
    std::size_t consumed = 0;
};

// Feeds `pieces` to a fresh parser the way the front does: the header first, then checkHead, then the body.
Framed frame(std::initializer_list<std::string_view> pieces) {
    rankd::RequestParser parser;
    rankd::configureParser(parser, 4096);
    Framed framed;
    std::string pending;
    bool checked = false;
    std::size_t fieldsAtHead = 0;
    for (const std::string_view piece : pieces) {
        pending.append(piece);
        while (!pending.empty() && !parser.is_done()) {
            boost::system::error_code error;
            const std::size_t used = parser.put(boost::asio::buffer(pending.data(), pending.size()), error);
            framed.consumed += used;
            pending.erase(0, used);
            if (error == boost::beast::http::error::need_more) break;
            if (error) {
                framed.refused = true;
                return framed;
            }
            if (parser.is_header_done() && !checked) {
                checked = true;
                if (rankd::checkHead(parser)) {
                    framed.refused = true;
                    return framed;
                }
                fieldsAtHead = rankd::fieldCount(parser);
                rankd::startBody(parser);
            }
            if (used == 0) break;
        }
    }
    if (!parser.is_done()) return framed;
    if (rankd::checkTrailer(parser, fieldsAtHead)) {
        framed.refused = true;
        return framed;
    }
    const auto& request = parser.get();
    framed.accepted = true;
    framed.method = std::string(request.method_string());
    framed.target = std::string(request.target());
    framed.body = request.body();
    for (const auto& field : request) {
        for (const char c : field.value()) require(c != '\0' && c != '\r' && c != '\n');
    }
    const bool takesNoBody = framed.method == "GET" || framed.method == "HEAD" || framed.method == "OPTIONS";
    require(!takesNoBody || framed.body.empty());
    require(request.count(boost::beast::http::field::content_length) <= 1);
    if (const auto length = parser.content_length(); length && !parser.chunked())
        require(framed.body.size() == *length);
    return framed;
}

void checkRequest(std::string_view input) {
    const Framed whole = frame({input});
    const std::size_t cut = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % input.size();
    const Framed split = frame({input.substr(0, cut), input.substr(cut)});
    // The parser may notice a bad byte before the end of its line or only at it, so one side may still
    // wait where the other refused; but a request passed on one way is passed on, the same, the other.
    require(whole.accepted == split.accepted);
    if (whole.accepted) {
        require(whole.method == split.method && whole.target == split.target && whole.body == split.body);
        require(whole.consumed == split.consumed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkRequest(input);
    checkForm(input);
    if (const auto bytes = rankd::decodeBase64(input)) require(rankd::test::base64(*bytes) == input);
    rankd::isDisplayableUtf8(input);
    rankd::isWellFormedJpeg(input);
    return 0;
}
