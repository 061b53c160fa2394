// libFuzzer target for everything that reads untrusted bytes before validation: the query and form
// decoder, strict Base64, the UTF-8 check, number parsing and the JPEG structure check. Besides not
// crashing, each decoder must agree with an independent encoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base64.h"
#include "form_decoder.h"
#include "jpeg_check.h"
#include "player_fields.h"
#include "support/test_encoding.h"
#include "utf8_text.h"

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
        require(reread.fields[i].name == form.fields[i].name && reread.fields[i].value == form.fields[i].value);
        const std::string& value = form.fields[i].value;
        if (const auto bytes = rankd::decodeBase64(value)) require(rankd::test::base64(*bytes) == value);
        if (const auto name = rankd::decodePlayerName(value)) require(rankd::isDisplayableUtf8(*name));
        if (const auto number = rankd::parseDecimal(value, 0, INT64_MAX)) require(std::to_string(*number) == value);
        rankd::isWellFormedJpeg(value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkForm(input);
    if (const auto bytes = rankd::decodeBase64(input)) require(rankd::test::base64(*bytes) == input);
    rankd::isDisplayableUtf8(input);
    rankd::isWellFormedJpeg(input);
    return 0;
}
