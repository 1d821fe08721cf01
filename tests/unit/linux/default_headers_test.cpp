/*
 * Checks the Linux default HTTP headers. A table of FoldCase rows runs foldToASCII over sample
 * texts, and each row prints under its own name. A plain test builds the headers for scale 2 and
 * checks three things: the User-Agent's fixed frame, that it is all ASCII, and a q-value in
 * Accept-Language.
 */
#include "platform/linux/http/http_default_headers.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

// One row of the fold table: the name shown in listings, the input text, and the exact ASCII text
// expected back.
struct FoldCase {
    const char* name;
    std::string text;
    std::string folded;
};

// Cases print as their name in test listings.
void PrintTo(const FoldCase& c, std::ostream* os)
{
    *os << c.name;
}

class FoldToASCII : public ::testing::TestWithParam<FoldCase> { };

TEST_P(FoldToASCII, TransliteratesOrRemoves)
{
    EXPECT_EQ(foldToASCII(GetParam().text), GetParam().folded);
}

// Four rules, one per row. ASCII passes through unchanged, and accented letters lose their marks.
// Characters with no ASCII form and bytes that are not valid UTF-8 are dropped, while the spaces
// around them stay, as in " Deepin 23" and "Model  X".
INSTANTIATE_TEST_SUITE_P(Table, FoldToASCII,
    ::testing::Values(FoldCase { "AsciiUnchanged", "webshell/1.0 (Model?; Debian 12; Scale/1.00)",
                          "webshell/1.0 (Model?; Debian 12; Scale/1.00)" },
        FoldCase { "Accents", "Débian Ünïx", "Debian Unix" },
        FoldCase { "NoTransliterationRemoved", "深度 Deepin 23", " Deepin 23" },
        FoldCase { "InvalidUtf8BytesRemoved", "Model \xff\xfe X", "Model  X" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultHeaders, UserAgentNamesTheApplicationAndScaleInASCII)
{
    // Scale 2 is written with two decimals, which gives the "; Scale/2.00)" ending checked below.
    const HttpDefaultHeaders headers = currentHttpDefaultHeaders(2);
    EXPECT_TRUE(headers.userAgent.starts_with("webshell/" WEBSHELL_VERSION " (")) << headers.userAgent;
    EXPECT_TRUE(headers.userAgent.ends_with("; Scale/2.00)")) << headers.userAgent;
    // Every byte must be below 0x80, whatever model or distribution text the host supplies.
    for (unsigned char c : headers.userAgent)
        EXPECT_LT(c, 0x80);
    EXPECT_TRUE(headers.acceptLanguage.find(";q=1") != std::string::npos) << headers.acceptLanguage;
}

} // namespace
} // namespace webshell
