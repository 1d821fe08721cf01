/*
 * Checks formatLogValue row by row. Valid UTF-8 and printable text pass through unchanged, while
 * control characters, line separators and invalid bytes become visible escapes. Values longer than
 * kLogValueLimit characters are cut at a character boundary, with a mark that counts bytes.
 */
#include "platform/log_value.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using namespace std::string_literals;

TEST(LogValue, EscapesWhatCouldBreakALineOrReachTheLogRaw)
{
    const struct {
        std::string value;
        std::string logged;
    } cases[] = {
        { "", "" },
        { R"({"a":"x\ny","b":"c:\\d"})", R"({"a":"x\ny","b":"c:\\d"})" },
        { "用户 😀 café", "用户 😀 café" },
        { "a\nb\rc\td", R"(a\nb\rc\td)" },
        { "a\0b"s, R"(a\x00b)" },
        { "\x1B[2J\x07\x7F", R"(\x1B[2J\x07\x7F)" },
        // C1 controls (U+0085 NEL, U+0080, U+009F) but not U+00A0.
        { "a\xC2\x85"
          "b\xC2\x80\xC2\x9F\xC2\xA0",
            R"(a\u0085b\u0080\u009F)"
            "\xC2\xA0" },
        // U+2028 and U+2029 but not U+202F.
        { "a\xE2\x80\xA8"
          "b\xE2\x80\xA9"
          "c\xE2\x80\xAF",
            R"(a\u2028b\u2029c)"
            "\xE2\x80\xAF" },
        // Stray, truncated, overlong, surrogate and out-of-range sequences.
        { "a\xFF"s + "b", R"(a\xFFb)" },
        { "\x80\xBF", R"(\x80\xBF)" },
        { "\xE4\xB8", R"(\xE4\xB8)" },
        { "\xE4\xB8"
          "a",
            R"(\xE4\xB8a)" },
        { "\xC0\xAF\xE0\x80\xAF", R"(\xC0\xAF\xE0\x80\xAF)" },
        { "\xED\xA0\x80", R"(\xED\xA0\x80)" },
        { "\xF4\x90\x80\x80\xF5", R"(\xF4\x90\x80\x80\xF5)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLogValue(c.value), c.logged) << c.logged;
}

TEST(LogValue, KeepsLineFeedsOnlyWhenAskedAndStillEscapesTheRest)
{
    // With LogLineFeeds::Kept only "\n" stays raw; "\r" and the NUL are still escaped.
    EXPECT_EQ(formatLogValue("{\n  \"a\": 1\r\0\n}"s, LogLineFeeds::Kept), "{\n  \"a\": 1\\r\\x00\n}");
}

TEST(LogValue, CutsLongValuesAtACharacterBoundaryWithAMark)
{
    // A value of exactly kLogValueLimit characters gets no mark. One byte more gives "cut 1 of 501
    // bytes", which fixes the limit at 500.
    const std::string limit(kLogValueLimit, 'x');
    const struct {
        std::string value;
        std::string logged;
    } cases[] = {
        { limit, limit },
        { limit + "y", limit + " [... cut 1 of 501 bytes]" },
        // Characters count, not bytes; an escaped one counts once.
        { std::string(kLogValueLimit - 1, 'x') + "中文",
            std::string(kLogValueLimit - 1, 'x') + "中 [... cut 3 of 505 bytes]" },
        { std::string(kLogValueLimit + 2, '\n'),
            [] {
                std::string escaped;
                for (std::size_t i = 0; i < kLogValueLimit; ++i)
                    escaped += "\\n";
                return escaped + " [... cut 2 of 502 bytes]";
            }() },
        { std::string(kLogValueLimit, '\xFF') + "\xFF",
            [] {
                std::string escaped;
                for (std::size_t i = 0; i < kLogValueLimit; ++i)
                    escaped += "\\xFF";
                return escaped + " [... cut 1 of 501 bytes]";
            }() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLogValue(c.value), c.logged) << c.value.size();

    // 2^20 bytes minus the 500 kept gives the 1048076 in the mark.
    const std::string huge(1 << 20, 'z');
    EXPECT_EQ(formatLogValue(huge), std::string(kLogValueLimit, 'z') + " [... cut 1048076 of 1048576 bytes]");
}

} // namespace
} // namespace webshell
