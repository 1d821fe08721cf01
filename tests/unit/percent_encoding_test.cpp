#include "platform/http/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace webshell {
namespace {

TEST(PercentEncoding, KeepsOnlyTheUnreservedASCIICharacters)
{
    using namespace std::string_literals;
    struct {
        std::string text;
        const char* encoded;
    } cases[] = {
        { "AZaz09-._~", "AZaz09-._~" },
        { "", "" },
        { " !\"#$%&'()*+,/:;=?@[]", "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D" },
        { "\t\n\x7F", "%09%0A%7F" },
        { "a\0b"s, "a%00b" },
        // Letters of a single-byte locale such as Latin-1 ("ä", "µ") are
        // escaped like every other byte above 0x7F, whatever the locale.
        { "\xE4\xB5", "%E4%B5" },
        { "\x80\xFF", "%80%FF" },
        { "用户", "%E7%94%A8%E6%88%B7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncode(c.text), c.encoded) << c.text;
}

} // namespace
} // namespace webshell
