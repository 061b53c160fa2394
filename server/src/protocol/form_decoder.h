#pragma once
// Strict decoder for URL query strings and application/x-www-form-urlencoded bodies.
//
// Rules:
//   - fields are separated by '&'; empty pieces are skipped, so "&playerid=7" and "" are fine;
//   - every field is NAME=VALUE; the name is plain [A-Za-z0-9_], 1 to kMaxFieldNameLength characters;
//   - in a value, "%XX" (two hex digits, either case) is one byte and '+' is a space; any other byte
//     must be one that a query may carry literally (letters, digits, -._~!$'()*,;=:@/?);
//   - a name may appear only once, and there are at most kMaxFormFields fields.
// Anything else is refused with a short reason; the decoded values are raw bytes, checked later.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rankd {

inline constexpr std::size_t kMaxFormFields = 16;
inline constexpr std::size_t kMaxFieldNameLength = 32;

struct FormField {
    std::string name;
    std::string value;
};

struct DecodedForm {
    std::vector<FormField> fields;
    std::string_view error;  // empty when decoding succeeded

    bool ok() const { return error.empty(); }
    // The value of field `name`, or nullptr when the form has no such field.
    const std::string* find(std::string_view name) const;
};

DecodedForm decodeForm(std::string_view text);

}  // namespace rankd
