#include "platform/log_value.h"

namespace webshell {

namespace {

unsigned char byteAt(std::string_view text, std::size_t index)
{
    return static_cast<unsigned char>(text[index]);
}

// The length of the well-formed UTF-8 sequence at the start of the text, or
// 0 when there is none there (a stray or truncated sequence, an overlong
// form, a surrogate, a code point beyond U+10FFFF).
std::size_t sequenceLength(std::string_view text)
{
    const unsigned char lead = byteAt(text, 0);
    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    unsigned char lowestSecond = 0x80;
    unsigned char highestSecond = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            lowestSecond = 0xA0;
        else if (lead == 0xED)
            highestSecond = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            lowestSecond = 0x90;
        else if (lead == 0xF4)
            highestSecond = 0x8F;
    } else {
        return 0;
    }

    if (text.size() < length || byteAt(text, 1) < lowestSecond || byteAt(text, 1) > highestSecond)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byteAt(text, i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

void appendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// Appends one well-formed character, escaped when it would end or break a
// line, or act on a terminal.
void appendCharacter(std::string& out, std::string_view character, LogLineFeeds lineFeeds)
{
    const unsigned char lead = byteAt(character, 0);
    if (character.size() == 1) {
        if (lead == '\n' && lineFeeds == LogLineFeeds::Kept)
            out += '\n';
        else if (lead == '\n')
            out += "\\n";
        else if (lead == '\r')
            out += "\\r";
        else if (lead == '\t')
            out += "\\t";
        else if (lead < 0x20 || lead == 0x7F)
            appendHex(out, "\\x", lead, 2);
        else
            out += character;
        return;
    }
    // U+0080 to U+009F (C1 controls, NEL among them).
    if (lead == 0xC2 && byteAt(character, 1) <= 0x9F) {
        appendHex(out, "\\u", byteAt(character, 1), 4);
        return;
    }
    // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
    if (character == "\xE2\x80\xA8" || character == "\xE2\x80\xA9") {
        appendHex(out, "\\u", 0x2000 + (byteAt(character, 2) - 0x80), 4);
        return;
    }
    out += character;
}

} // namespace

std::string formatLogValue(std::string_view value, LogLineFeeds lineFeeds)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        if (characters++ == kLogValueLimit) {
            out += " [... cut " + std::to_string(value.size() - i) + " of " + std::to_string(value.size()) + " bytes]";
            break;
        }
        const std::size_t length = sequenceLength(value.substr(i));
        if (length == 0) {
            appendHex(out, "\\x", byteAt(value, i), 2);
            ++i;
            continue;
        }
        appendCharacter(out, value.substr(i, length), lineFeeds);
        i += length;
    }
    return out;
}

} // namespace webshell
