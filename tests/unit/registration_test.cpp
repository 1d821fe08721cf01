/*
 * Tests for the registration helpers: the status check on the backend's answer, the registration
 * URL and the home page URL. The status table runs as parameterized cases named after each case.
 * Its expected values count a status as registered when it is true, a number whose integer part is
 * one, or text whose leading number, after spaces and a sign, is one, so "  +1abc" and "1.5" pass
 * while "11" and "-1" fail.
 */
#include "shell/registration.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

struct StatusCase {
    const char* name;
    OptionalJson answer;
    bool registered;
};

// Cases print as their name in test listings.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegistrationStatus : public ::testing::TestWithParam<StatusCase> { };

TEST_P(RegistrationStatus, CountsAsOne)
{
    // GetParam returns the StatusCase of the current instantiation.
    EXPECT_EQ(registrationStatusIsOne(GetParam().answer), GetParam().registered);
}

// The name generator turns each case's name into its test name, so gtest needs the names to be
// unique and made of letters, digits and underscores. A text number too large to fit, such as the
// huge one ending in 1, is expected to give false.
INSTANTIATE_TEST_SUITE_P(Table, RegistrationStatus,
    ::testing::Values(StatusCase { "NumberOne", Json { { "status", 1 } }, true },
        StatusCase { "FloatOne", Json { { "status", 1.0 } }, true },
        StatusCase { "FloatOneAndAHalf", Json { { "status", 1.5 } }, true },
        StatusCase { "True", Json { { "status", true } }, true },
        StatusCase { "TextOne", Json { { "status", "1" } }, true },
        StatusCase { "TextZeroOne", Json { { "status", "01" } }, true },
        StatusCase { "TextOnePointFive", Json { { "status", "1.5" } }, true },
        StatusCase { "TextSpacedSigned", Json { { "status", "  +1abc" } }, true },
        StatusCase { "NumberTwo", Json { { "status", 2 } }, false },
        StatusCase { "NumberZero", Json { { "status", 0 } }, false },
        StatusCase { "NegativeOne", Json { { "status", -1 } }, false },
        StatusCase { "FloatTwo", Json { { "status", 2.0 } }, false },
        StatusCase { "FloatNearZero", Json { { "status", 0.99 } }, false },
        StatusCase { "False", Json { { "status", false } }, false },
        StatusCase { "TextNegativeOne", Json { { "status", "-1" } }, false },
        StatusCase { "TextEleven", Json { { "status", "11" } }, false },
        StatusCase { "TextHugeNumber", Json { { "status", "100000000000000000000001" } }, false },
        StatusCase { "TextWord", Json { { "status", "one" } }, false },
        StatusCase { "TextEmpty", Json { { "status", "" } }, false },
        StatusCase { "Null", Json { { "status", nullptr } }, false },
        StatusCase { "Array", Json { { "status", Json::array({ 1 }) } }, false },
        StatusCase { "Missing", Json { { "result", "1" } }, false },
        StatusCase { "AnswerIsArray", Json::array({ Json { { "status", 1 } } }), false },
        StatusCase { "NoAnswer", std::nullopt, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistrationURL, FillsBothFieldsAndWritesAMissingAdvertisingIdentifierAsNull)
{
    // The base ends with a slash and the path follows it directly.
    const std::string base = "http://h/pellimora/index.php/Api/";
    EXPECT_EQ(registrationURL(base, "A-1", "B-2"),
        "http://h/pellimora/index.php/Api/MyInfo/registerUserByIos?uuid=A-1&idfa=B-2");
    // A missing advertising identifier is written as the literal text (null), not left out.
    EXPECT_EQ(registrationURL(base, "A-1", std::nullopt),
        "http://h/pellimora/index.php/Api/MyInfo/registerUserByIos?uuid=A-1&idfa=(null)");
}

TEST(HomePageURL, KeepsEveryUserIdInsideItsPathSegment)
{
    const std::string base = "http://h/pellimora/index.php/Api/";
    const std::string prefix = base + "Home/index/user_id/";
    struct {
        const char* userId;
        const char* segment;
    } cases[] = {
        { "123", "123" },
        { "../x", "..%2Fx" },
        { "../../x", "..%2F..%2Fx" },
        { "a?b#c", "a%3Fb%23c" },
        { "a b", "a%20b" },
        { "用户", "%E7%94%A8%E6%88%B7" },
        { "", "" },
    };
    // Each user id is percent-encoded as UTF-8 bytes, so slashes, question marks, hashes and
    // spaces stay inside the segment, and an empty id gives an empty segment before ".html".
    for (const auto& c : cases)
        EXPECT_EQ(homePageURL(base, c.userId), prefix + c.segment + ".html") << c.userId;
}

} // namespace
} // namespace webshell
