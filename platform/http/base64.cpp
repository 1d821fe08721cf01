/*
 * appendBase64 turns every three bytes into four alphabet characters, taken as 6-bit slices of a
 * 24-bit group, then pads a last one or two bytes with "=" up to four characters.
 */
#include "platform/http/base64.h"

#include <cstdint>

namespace webshell {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::size_t base64EncodedLength(std::size_t byteCount)
{
    // Rounds up to whole groups of three; for example, 4 bytes give 8 characters and 0 bytes give
    // 0.
    return (byteCount + 2) / 3 * 4;
}

void appendBase64(std::string& out, std::string_view bytes)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += kAlphabet[group >> 6 & 63];
        out += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (!rest)
        return;
    // With one byte left, for example 'M' (0x4D), the group 0x4D0000 gives "TQ==".
    const std::uint32_t group = byteAt(i) << 16 | (rest == 2 ? byteAt(i + 1) << 8 : 0);
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    out += '=';
}

} // namespace webshell
