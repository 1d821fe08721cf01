/*
 * Checks escapeMessageForScript: which characters each pass escapes, and that running the
 * backslash pass first keeps later escapes single. It also checks that the output, read back as a
 * single-quoted script literal by decodeSingleQuotedLiteral, gives the original text.
 */
#include "shell/bridge/message_escaping.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(MessageEscaping, EachPassAndTheirOrder)
{
    // Each row names one pass. The last rows show that characters next to U+2028 and U+2029, and
    // astral characters, are left alone.
    struct {
        const char* name;
        std::string text;
        std::string escaped;
    } cases[] = {
        { "plain text", "abc {}[]:,", "abc {}[]:," },
        { "backslash", "a\\b", "a\\\\b" },
        { "double quote", "\"", "\\\"" },
        { "apostrophe", "it's", "it\\'s" },
        { "line feed", "a\nb", "a\\nb" },
        { "carriage return", "a\rb", "a\\rb" },
        { "form feed", "a\fb", "a\\fb" },
        { "line separator", "a\u2028b", "a\\u2028b" },
        { "paragraph separator", "a\u2029b", "a\\u2029b" },
        // The backslash pass comes first: the backslashes of the later
        // passes stay single.
        { "escaped quote in JSON", "\\\"", "\\\\\\\"" },
        { "escaped line feed in JSON", "\\n", "\\\\n" },
        { "every kind at once", "\\\"'\n\r\f\u2028\u2029", "\\\\\\\"\\'\\n\\r\\f\\u2028\\u2029" },
        { "neighbours of the separators", "\u2027\u202a\U0001F600", "\u2027\u202a\U0001F600" },
        { "empty", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeMessageForScript(c.text), c.escaped) << c.name;
}

TEST(MessageEscaping, ScriptLiteralGivesBackTheText)
{
    // The round trip covers JSON with escaped quotes, every escaped character at once, text that
    // already looks escaped, an embedded NUL, and multi-byte UTF-8.
    const std::string texts[] = {
        R"({"data":"say \"hi\" it's C:\\dir\\"})",
        "\n\r\f\u2028\u2029 '\"\\ \\u2028 \\\\n",
        std::string("nul\0inside", 10),
        "\xF0\x9F\x98\x80 \xE4\xB8\xAD",
    };
    for (const auto& text : texts)
        EXPECT_EQ(testing::decodeSingleQuotedLiteral(escapeMessageForScript(text)), text);
}

} // namespace
} // namespace webshell
