/*
 * formatLogValue walks the value one UTF-8 character at a time. It escapes controls and line or
 * paragraph separators so that a value cannot split or forge a log line, writes each byte that
 * does not start a well-formed character as \xHH, and stops after kLogValueLimit characters with a
 * note of the bytes left out.
 */
#include "platform/app/log_value.h"

#include "platform/text/utf8.h"

namespace webshell {

namespace {

unsigned char byteAt(std::string_view text, std::size_t index)
{
    return static_cast<unsigned char>(text[index]);
}

// Emits `digits` hexadecimal digits, most significant first, after the prefix; for example, value
// 0x1B with 2 digits gives "\x1B".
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
        // The check comes before each character, so the note is added only when something remains
        // past the limit; it gives the bytes not written and the value's total bytes.
        if (characters++ == kLogValueLimit) {
            out += " [... cut " + std::to_string(value.size() - i) + " of " + std::to_string(value.size()) + " bytes]";
            break;
        }
        const auto character = decodeUTF8(value.substr(i));
        if (!character) {
            // An ill-formed byte counts as one character against the limit, and decoding starts
            // again at the next byte.
            appendHex(out, "\\x", byteAt(value, i), 2);
            ++i;
            continue;
        }
        appendCharacter(out, value.substr(i, character->length), lineFeeds);
        i += character->length;
    }
    return out;
}

} // namespace webshell
