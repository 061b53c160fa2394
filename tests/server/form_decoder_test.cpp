/*
 * Checks decodeForm against a table of query strings, each with the fields it should give or
 * marked as refused. A single parameterized test runs every row and compares names, values and
 * their order; a separate test covers looking up a field by name. New cases only need a new row in
 * the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protocol/form_decoder.h"

namespace rankd {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A refused case leaves `fields` empty, and the test never looks at them.
struct FormCase {
    std::string text;
    Fields fields;  // expected when `valid`
    bool valid = true;
};

FormCase refused(std::string text) { return {std::move(text), {}, false}; }

class FormDecoderTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormDecoderTest, DecodesOrRefuses) {
    const DecodedForm form = decodeForm(GetParam().text);
    ASSERT_EQ(form.ok(), GetParam().valid) << "input: " << GetParam().text << " error: " << form.error;
    // A refused input has no fields worth comparing; the ASSERT above has already confirmed that
    // refusal was expected.
    if (!form.ok()) return;
    Fields fields;
    for (const auto& field : form.fields) fields.emplace_back(field.name, field.value);
    EXPECT_EQ(fields, GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormDecoderTest,
    testing::Values(FormCase{"", {}}, FormCase{"&", {}}, FormCase{"&playerid=7", {{"playerid", "7"}}},
                    FormCase{"flag=1&age=0", {{"flag", "1"}, {"age", "0"}}}, FormCase{"a=", {{"a", ""}}},
                    FormCase{"name=TWlh%3D%3D", {{"name", "TWlh=="}}},
                    FormCase{"name=%2b%2F", {{"name", "+/"}}},      // either hex case
                    FormCase{"name=a+b", {{"name", "a b"}}},        // form rule: '+' is a space
                    FormCase{"name=TWlh==", {{"name", "TWlh=="}}},  // '=' may stand literally
                    FormCase{"v=a/b:c@d?e", {{"v", "a/b:c@d?e"}}},
                    FormCase{"v=%00%FF", {{"v", std::string("\0\xff", 2)}}},  // bytes are checked later
                    refused("flag"),                                          // no '='
                    refused("=1"),                                            // empty name
                    refused("fl%61g=1"),                                      // escapes in names
                    refused("fl-ag=1"), refused("a=1&a=2"),                   // repeated
                    refused("v=%"), refused("v=%2"), refused("v=%zz"), refused("v=%2g"), refused("v=a b"),
                    refused("v=a\tb"), refused("v=\x01"), refused("v=caf\xc3\xa9"), refused("v=#"),
                    refused("v=<script>"), refused("v=\"x\""), refused("v=a|b"),
                    refused(std::string("v=a\0b", 5)), refused(std::string(33, 'n') + "=1"),  // name too long
                    refused([] {
                        // Builds 17 fields, f0=1 to f16=1, one more than 16. The & at the end is
                        // not what gets it refused, since the table accepts stray ones such as
                        // "&".
                        std::string many;
                        for (int i = 0; i <= 16; ++i) many += "f" + std::to_string(i) + "=1&";
                        return many;
                    }())));

// The table runs under the suite name "Cases/FormDecoderTest", so this plain test can use the same
// name without a clash.
TEST(FormDecoderTest, FindsFieldsByName) {
    const DecodedForm form = decodeForm("a=1&b=2");
    ASSERT_TRUE(form.ok());
    // find gives a null pointer for an absent name, so the test must stop here before the next
    // line dereferences it.
    ASSERT_NE(form.find("b"), nullptr);
    EXPECT_EQ(*form.find("b"), "2");
    EXPECT_EQ(form.find("c"), nullptr);
}

}  // namespace
}  // namespace rankd
