/*
 * Tests the header text builders. languageTagsFromLocaleNames turns locale names into language
 * tags, and acceptLanguageHeader weights them from q=1 downward. userAgentText lays out
 * application, device, system and scale fields.
 */
#include "platform/http/header_texts.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

struct LanguageCase {
    const char* name;
    std::vector<std::string> localeNames;
    std::string header;
};

// Cases print as their name in test listings.
void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << c.name;
}

class AcceptLanguage : public ::testing::TestWithParam<LanguageCase> { };

TEST_P(AcceptLanguage, FromLocaleNames)
{
    const LanguageCase& c = GetParam();
    // Both functions are chained, so each row checks the tag extraction and the weighting
    // together.
    EXPECT_EQ(acceptLanguageHeader(languageTagsFromLocaleNames(c.localeNames)), c.header);
}

// Codeset and "@modifier" parts are dropped and repeats collapse, so five names give "de-DE" and
// "de". C, POSIX and empty names give only the "en" fallback. The weights step down by 0.1, and
// only six tags are kept, ending at q=0.5.
INSTANTIATE_TEST_SUITE_P(Table, AcceptLanguage,
    ::testing::Values(LanguageCase { "GLibExpansionOfOneLocale", { "de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C" },
                          "de-DE;q=1, de;q=0.9" },
        LanguageCase { "ModifierDropped", { "ca_ES@valencia", "ca_ES", "ca@valencia", "ca" }, "ca-ES;q=1, ca;q=0.9" },
        LanguageCase { "OnlyCLocale", { "C" }, "en;q=1" }, LanguageCase { "PosixAndEmpty", { "POSIX", "" }, "en;q=1" },
        LanguageCase { "SixAtMost", { "a", "b", "c", "d", "e", "f", "g", "h" },
            "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserAgent, FormatsFieldsWithTwoDecimalScale)
{
    // Scale always prints with two decimals: 1.25 stays "1.25" and 2 becomes "2.00".
    UserAgentFields fields { "webshell", "1.0.0", "ThinkPad X1", "Debian GNU/Linux", "12", 1.25 };
    EXPECT_EQ(userAgentText(fields), "webshell/1.0.0 (ThinkPad X1; Debian GNU/Linux 12; Scale/1.25)");
    fields.scale = 2;
    EXPECT_EQ(userAgentText(fields), "webshell/1.0.0 (ThinkPad X1; Debian GNU/Linux 12; Scale/2.00)");
}

} // namespace
} // namespace webshell
