/*
 * Escapes every byte outside the unreserved set as "%" and two upper-case hex digits, and copies
 * the rest unchanged.
 */
#include "platform/http/percent_encoding.h"

namespace webshell {

namespace {

bool isUnreserved(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-'
        || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

std::string percentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // As unsigned char, a byte above 0x7F cannot go negative, so byte >> 4 stays within 0..15;
        // 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace webshell
