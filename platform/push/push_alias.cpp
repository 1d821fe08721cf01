/*
 * Checks an alias for the push service, in bytes and then character by character, and returns the
 * first refusal code it meets.
 */
#include "platform/push/push_alias.h"

#include "platform/text/utf8.h"

namespace webshell {

namespace {

bool isAliasCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_'
        || (c >= 0x4E00 && c <= 0x9FFF);
}

} // namespace

std::int32_t checkAlias(std::string_view alias)
{
    // The limit counts bytes, not characters: 14 ideographs of 3 bytes each make 42 bytes and are
    // TooLong.
    if (alias.size() > kAliasMaximumBytes)
        return kAliasResultTooLong;
    for (std::size_t index = 0; index < alias.size();) {
        // Malformed UTF-8 decodes to nothing and counts as an invalid character.
        const auto character = decodeUTF8(alias.substr(index));
        if (!character || !isAliasCharacter(character->codePoint))
            return kAliasResultInvalidCharacter;
        index += character->length;
    }
    return kAliasResultSet;
}

} // namespace webshell
