/*
 * Table-driven tests of decodeHttpAnswer, which takes a status code, an optional Content-Type, a
 * body and the accepted media types. It returns HttpAnswerSuccess carrying an optional JSON value,
 * or another alternative. The rows pin the rules. A status in 200 to 299 is needed before the body
 * counts. The media type is matched ignoring case and parameters. An empty body succeeds with no
 * value whatever the type, a single space succeeds only with an accepted type, and any other body
 * must be exactly one object or array.
 */
#include "platform/http/http_answer.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

// text/javascript is left out on purpose, so the refusal rows have a type to be refused.
const std::set<std::string> kAccepted { "application/json", "text/json", "text/plain", "text/html" };

struct AnswerCase {
    const char* name;
    int status;
    std::optional<std::string> contentType;
    std::string body;
    bool success;
    OptionalJson answer;
};

// Cases print as their name in test listings.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpAnswerRules : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(HttpAnswerRules, DecidesSuccessAndValue)
{
    const AnswerCase& c = GetParam();
    // A failure is checked only as "not success"; the value is compared only when decoding
    // succeeds.
    HttpAnswerOutcome outcome = decodeHttpAnswer(c.status, c.contentType, c.body, kAccepted);
    ASSERT_EQ(std::holds_alternative<HttpAnswerSuccess>(outcome), c.success);
    if (c.success) {
        EXPECT_EQ(std::get<HttpAnswerSuccess>(outcome).answer, c.answer);
    }
}

// Status rows 199, 299 and 300 mark the edges of the 200 to 299 range, and 500 fails even with
// valid JSON. The last lambda turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(Table, HttpAnswerRules,
    ::testing::Values(
        AnswerCase { "ObjectAsJson", 200, "application/json", R"({"status":1})", true, Json { { "status", 1 } } },
        AnswerCase { "ArrayAsHtml", 201, "text/html; charset=utf-8", "[1,2]", true, Json::array({ 1, 2 }) },
        AnswerCase { "NullMembersKept", 200, "text/plain", R"({"a":null})", true, Json { { "a", nullptr } } },
        AnswerCase { "UpperCaseMediaType", 200, "Application/JSON", "{}", true, Json::object() },
        AnswerCase { "Status500WithValidJson", 500, "application/json", R"({"status":1})", false, {} },
        AnswerCase { "Status199", 199, "application/json", "{}", false, {} },
        AnswerCase { "Status300", 300, "application/json", "{}", false, {} },
        AnswerCase { "Status299", 299, "application/json", "{}", true, Json::object() },
        AnswerCase { "TextJavascriptRefused", 200, "text/javascript", "{}", false, {} },
        AnswerCase { "NoContentTypeWithBody", 200, std::nullopt, "{}", false, {} },
        AnswerCase { "EmptyBodyAnyType", 200, "text/javascript", "", true, std::nullopt },
        AnswerCase { "EmptyBodyNoType", 204, std::nullopt, "", true, std::nullopt },
        AnswerCase { "SingleSpace", 200, "application/json", " ", true, std::nullopt },
        AnswerCase { "TwoSpacesAreNotJson", 200, "application/json", "  ", false, {} },
        AnswerCase { "SingleSpaceUnacceptedType", 200, "text/javascript", " ", false, {} },
        AnswerCase { "NotJson", 200, "text/html", "<html></html>", false, {} },
        AnswerCase { "BareNumber", 200, "application/json", "42", false, {} },
        AnswerCase { "BareString", 200, "application/json", "\"x\"", false, {} },
        AnswerCase { "BareNull", 200, "application/json", "null", false, {} },
        AnswerCase { "TrailingGarbage", 200, "application/json", "{} x", false, {} },
        AnswerCase { "InvalidUtf8", 200, "application/json", "{\"a\":\"\xff\"}", false, {} },
        AnswerCase {
            "NestedTooDeep", 200, "application/json", std::string(100000, '[') + std::string(100000, ']'), false, {} }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace webshell
