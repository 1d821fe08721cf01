/*
 * Tests readJSONObjectOrArray, which gives a value only when the whole text is one JSON object or
 * array. Scalars, empty text, trailing values, trailing commas, single quotes, invalid UTF-8 and
 * trailing bytes all give no value, and nesting is limited by kMaxJSONNestingDepth.
 */
#include "platform/json/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace webshell {
namespace {

TEST(JSONReader, ReadsOnlyAnObjectOrAnArray)
{
    struct {
        std::string text;
        OptionalJson read;
    } cases[] = {
        { R"({"urlScheme":"weixin","bundleName":"x"})", Json { { "urlScheme", "weixin" }, { "bundleName", "x" } } },
        { R"( [1, "二", null] )", Json::array({ 1, "二", nullptr }) },
        { "{}", Json::object() },
        { R"("text")", std::nullopt },
        { "42", std::nullopt },
        { "true", std::nullopt },
        { "null", std::nullopt },
        { "", std::nullopt },
        { "not json", std::nullopt },
        { R"({"a":1} {"b":2})", std::nullopt },
        { R"({"a":1,})", std::nullopt },
        { R"({'a':1})", std::nullopt },
        { "{\"a\":\"\xff\"}", std::nullopt },
        { std::string("{\"a\":1}\0", 8), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readJSONObjectOrArray(c.text), c.read);
    }
}

TEST(JSONReader, RefusesNestingBeyondTheLimitButNotBracketsInText)
{
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Exactly the limit is read, one level more is refused, and a million unclosed brackets are
    // refused too.
    EXPECT_TRUE(readJSONObjectOrArray(nested(kMaxJSONNestingDepth)));
    EXPECT_FALSE(readJSONObjectOrArray(nested(kMaxJSONNestingDepth + 1)));
    EXPECT_FALSE(readJSONObjectOrArray(std::string(1'000'000, '[')));

    // Brackets inside a string, even after an escaped quote, do not count toward depth; the array
    // holds one string of 1000 '[' then a quote and a brace.
    const std::string brackets = "[\"" + std::string(1000, '[') + "\\\"{\"]";
    EXPECT_EQ(readJSONObjectOrArray(brackets), Json::array({ std::string(1000, '[') + "\"{" }));
}

} // namespace
} // namespace webshell
