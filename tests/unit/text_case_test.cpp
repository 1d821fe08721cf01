/*
 * Tests the two lower-casing tools: lowercased applies Unicode lower-case mapping to every script
 * the same way whatever the language, and keeps bytes that are not valid UTF-8 as they are. The
 * ASCII helpers fold only A to Z and compare protocol words without regard to ASCII case.
 */
#include "platform/text_case.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(TextCase, LowercasesEveryScriptTheSameInEveryLanguage)
{
    struct {
        const char* text;
        const char* lowercased;
    } cases[] = {
        { "JPG", "jpg" },
        { "TIF", "tif" },
        { "ÄÖÜ", "äöü" },
        { "ЖУРНАЛ", "журнал" },
        { "ＪＰＥＧ", "ｊｐｅｇ" },
        { "\U00010400", "\U00010428" },
        { "İ", "i\u0307" },
        { "ΦΩΤΟΣ", "φωτος" },
        { "ΣΑ.Σ", "σα.σ" },
        { "heic", "heic" },
        { "", "" },
        // Bytes that are not UTF-8 stay, and the text around them is still
        // lower-cased.
        { "A\xFF"
          "B\xC3",
            "a\xFF"
            "b\xC3" },
        { "\xC0\xAF"
          "X\xED\xA0\x80",
            "\xC0\xAF"
            "x\xED\xA0\x80" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowercased(c.text), c.lowercased) << c.text;
}

TEST(TextCase, ProtocolWordsFoldASCIILettersOnly)
{
    // Letters outside ASCII are left, so "Ä" stays upper-case and "ä" does not match "Ä"; strings
    // of different length never match.
    EXPECT_EQ(asciiLowercased("Text/HTML; Charset=UTF-8"), "text/html; charset=utf-8");
    EXPECT_EQ(asciiLowercased("ÄBC"), "Äbc");
    EXPECT_TRUE(equalsIgnoringASCIICase("WebShell-Share", "webshell-share"));
    EXPECT_FALSE(equalsIgnoringASCIICase("ä", "Ä"));
    EXPECT_FALSE(equalsIgnoringASCIICase("abc", "abcd"));
}

} // namespace
} // namespace webshell
