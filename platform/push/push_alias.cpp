#include "platform/push/push_alias.h"

#include <optional>

namespace webshell {

namespace {

bool isAliasCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_'
        || (c >= 0x4E00 && c <= 0x9FFF);
}

// Decodes the code point at `index` and moves past it; nothing when the
// bytes there are not well-formed UTF-8.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& index)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    std::size_t length;
    char32_t codePoint;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - index < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(index + i) & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (byte(index + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    index += length;
    return codePoint;
}

} // namespace

std::int32_t checkAlias(std::string_view alias)
{
    if (alias.size() > kAliasMaximumBytes)
        return kAliasResultTooLong;
    for (std::size_t index = 0; index < alias.size();) {
        const auto codePoint = nextCodePoint(alias, index);
        if (!codePoint || !isAliasCharacter(*codePoint))
            return kAliasResultInvalidCharacter;
    }
    return kAliasResultSet;
}

} // namespace webshell
