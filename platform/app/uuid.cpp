/*
 * createUUIDString fills 16 bytes from std::random_device, four bytes from each 32-bit draw,
 * lowest byte first. version4UUIDString then forces the version and variant bits and writes the
 * bytes as upper-case hexadecimal with hyphens.
 */
#include "platform/app/uuid.h"

#include <random>

namespace webshell {

std::string createUUIDString()
{
    std::random_device device;
    std::array<std::uint8_t, 16> bytes;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return version4UUIDString(bytes);
}

std::string version4UUIDString(std::array<std::uint8_t, 16> bytes)
{
    // The high nibble of byte 6 becomes 4, so the third group always starts with "4".
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // Version 4: random.
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // RFC 4122 variant.

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace webshell
