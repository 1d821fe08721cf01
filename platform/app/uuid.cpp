#include "platform/app/uuid.h"

#include <array>
#include <cstdint>
#include <cstdio>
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
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // Version 4: random.
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // RFC 4122 variant.

    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

} // namespace webshell
