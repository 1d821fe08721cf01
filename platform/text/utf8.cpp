/*
 * Decodes the one character at the start of a text, refusing any sequence that is not well-formed,
 * and writes a code point back as UTF-8. Each function handles one character, and callers loop
 * over a text.
 */
#include "platform/text/utf8.h"

namespace webshell {

std::optional<UTF8Character> decodeUTF8(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return UTF8Character { lead, 1 };
    // Leads below C2 are continuation bytes or the overlong C0 and C1. Leads from F5 upward would
    // start values beyond U+10FFFF.
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || length > text.size())
        return std::nullopt;
    // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    constexpr char32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    // Refuses overlong forms, such as E0 80 80, which decodes to 0, below 0x800. Also refuses
    // surrogates and values past U+10FFFF.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return UTF8Character { codePoint, length };
}

// Writes the shortest form for the value given, without checks. For U+00E9: C0|(E9>>6) gives C3
// and 80|(E9&3F) gives A9.
void appendUTF8(std::string& out, char32_t codePoint)
{
    const char32_t c = codePoint;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace webshell
