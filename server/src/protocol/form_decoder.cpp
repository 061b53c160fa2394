/*
 * Splits a query or form body at '&', checks each name and decodes each value into a DecodedForm.
 * Decoding stops at the first broken rule and returns a form with no fields and a reason, so
 * callers must test ok() before they look up fields. The reasons are string literals, so the view
 * in `error` stays valid after the input text is gone.
 */
#include "protocol/form_decoder.h"

#include <algorithm>

namespace rankd {
namespace {

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Characters that a query component may hold without escaping (RFC 3986 pchar, '/' and '?'),
// except '%', '+' and '&', which the decoder treats on their own.
bool isLiteralValueChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '\'':
        case '(':
        case ')':
        case '*':
        case ',':
        case ';':
        // Allowed because a field is split at its first '=' only: "a=b=c" is name "a" with value
        // "b=c".
        case '=':
        case ':':
        case '@':
        case '/':
        case '?':
            return true;
        default:
            return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one value into `out`; returns an error reason or an empty view.
std::string_view decodeValue(std::string_view raw, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '%') {
            // The '%' and two digits need three characters, so "%4" at the end stops here before
            // the reads below pass the end.
            if (raw.size() - i < 3) return "truncated percent escape";
            const int hi = hexValue(raw[i + 1]);
            const int lo = hexValue(raw[i + 2]);
            if (hi < 0 || lo < 0) return "bad percent escape";
            // "%4a" gives 4 * 16 + 10 = 74, the letter 'J'.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+') {
            out.push_back(' ');
        } else if (isLiteralValueChar(c)) {
            out.push_back(c);
        } else {
            return "character not allowed in a value";
        }
    }
    return {};
}

}  // namespace

// The pointer refers into `fields`, so it is good only while the form lives and its vector is
// unchanged.
const std::string* DecodedForm::find(std::string_view name) const {
    for (const auto& field : fields) {
        if (field.name == name) return &field.value;
    }
    return nullptr;
}

DecodedForm decodeForm(std::string_view text) {
    DecodedForm form;
    std::size_t start = 0;
    // With <= an empty text still makes one pass, over an empty piece. The loop ends because
    // `start` becomes size + 1 after the last piece.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;

        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return {{}, "field without '='"};
        const std::string_view name = piece.substr(0, eq);
        if (name.empty() || name.size() > kMaxFieldNameLength ||
            !std::all_of(name.begin(), name.end(), isNameChar)) {
            return {{}, "bad field name"};
        }
        if (form.find(name) != nullptr) return {{}, "repeated field"};
        // Checked before the push, so exactly kMaxFormFields fields pass and one more is refused
        // without decoding its value.
        if (form.fields.size() == kMaxFormFields) return {{}, "too many fields"};

        FormField field{std::string(name), {}};
        if (const auto error = decodeValue(piece.substr(eq + 1), field.value); !error.empty()) {
            return {{}, error};
        }
        form.fields.push_back(std::move(field));
    }
    return form;
}

}  // namespace rankd
