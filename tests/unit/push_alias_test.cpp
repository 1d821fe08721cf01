#include "platform/push/push_alias.h"

#include <gtest/gtest.h>

#include <string>

namespace webshell {
namespace {

TEST(PushAliasCheck, AcceptsTheDocumentedSetUpToFortyBytes)
{
    const struct {
        std::string alias;
        std::int32_t code;
    } cases[] = {
        { "pmr_tag_12345", kAliasResultSet },
        { "pmr_tag_", kAliasResultSet },
        { "", kAliasResultSet },
        { "pmr_tag_" + std::string(32, 'a'), kAliasResultSet },
        { "pmr_tag_" + std::string(33, 'a'), kAliasResultTooLong },
        { "pmr_tag_AZaz09_", kAliasResultSet },
        // Ideographs take three bytes each: 8 + 10 * 3 = 38, 8 + 11 * 3 = 41.
        { "pmr_tag_一二三四五六七八九十", kAliasResultSet },
        { "pmr_tag_一二三四五六七八九十乙", kAliasResultTooLong },
        { "pmr_tag_\xe4\xb8\x80", kAliasResultSet }, // U+4E00, first of the block
        { "pmr_tag_\xe9\xbf\xbf", kAliasResultSet }, // U+9FFF, last of the block
        { "pmr_tag_\xe4\xb7\xbf", kAliasResultInvalidCharacter }, // U+4DFF, just before
        { "pmr_tag_\xea\x80\x80", kAliasResultInvalidCharacter }, // U+A000, just after
        { "pmr_tag_a-b", kAliasResultInvalidCharacter },
        { "pmr_tag_a.b", kAliasResultInvalidCharacter },
        { "pmr_tag_a b", kAliasResultInvalidCharacter },
        { "pmr_tag_é", kAliasResultInvalidCharacter },
        { "pmr_tag_😀", kAliasResultInvalidCharacter },
        { std::string("pmr_tag_\0", 9), kAliasResultInvalidCharacter },
        // Bytes that are not UTF-8: a lone continuation byte, a truncated
        // sequence, an overlong encoding of "A" and an encoded surrogate.
        { "pmr_tag_\x80", kAliasResultInvalidCharacter },
        { "pmr_tag_\xe4\xb8", kAliasResultInvalidCharacter },
        { "pmr_tag_\xc1\x81", kAliasResultInvalidCharacter },
        { "pmr_tag_\xed\xa0\x80", kAliasResultInvalidCharacter },
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkAlias(c.alias), c.code) << c.alias;
}

} // namespace
} // namespace webshell
