/*
 * Derives a per-application identifier that stays the same across runs from the machine id file.
 * identifier() reads the file at the path given to the constructor.
 * applicationSpecificIdentifier() parses that text into 16 bytes, keys an HMAC-SHA256 with them
 * over the fixed application id, and turns the first half of the digest into a UUID string. An
 * unreadable file or text that does not parse gives nothing.
 */
#include "platform/linux/app/machine_advertising_identifier.h"

#include "platform/app/uuid.h"
#include "platform/linux/glib_ref.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace webshell {

namespace {

// This application's id. It is no secret: it only keeps the identifier apart
// from those that other applications derive from the same machine id.
constexpr std::array<std::uint8_t, 16> kApplicationId = {
    0x3c,
    0x8e,
    0x51,
    0x0d,
    0x7a,
    0x24,
    0x4f,
    0x96,
    0xb1,
    0x5e,
    0x02,
    0xd7,
    0x68,
    0xc9,
    0x4a,
    0x13,
};

std::optional<std::array<std::uint8_t, 16>> parseMachineId(const std::string& text)
{
    // Trailing whitespace such as the file's final newline is stripped before the length check.
    // Leading whitespace is not stripped, so it makes the text fail.
    std::string digits = text;
    while (!digits.empty() && g_ascii_isspace(digits.back()))
        digits.pop_back();
    if (digits.size() != 32)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes {};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // g_ascii_xdigit_value() accepts either case and returns -1 for a non-hex character, which
        // rejects the whole id.
        const int high = g_ascii_xdigit_value(digits[2 * i]);
        const int low = g_ascii_xdigit_value(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Each pair of digits becomes one byte, e.g. "3f" gives high 3 and low 15, so 0x3f.
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // An all-zero id is what an unset machine id reads as.
    if (bytes == std::array<std::uint8_t, 16> {})
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::string> applicationSpecificIdentifier(const std::string& machineId)
{
    const auto key = parseMachineId(machineId);
    if (!key)
        return std::nullopt;

    // The key is the 16 decoded bytes, not the 32 characters of text.
    GUnique<GHmac> hmac(g_hmac_new(G_CHECKSUM_SHA256, key->data(), key->size()));
    g_hmac_update(hmac.get(), kApplicationId.data(), kApplicationId.size());
    std::array<std::uint8_t, 32> digest {};
    // digestLength is in/out. SHA-256 yields 32 bytes, which exactly fills the buffer.
    gsize digestLength = digest.size();
    g_hmac_get_digest(hmac.get(), digest.data(), &digestLength);

    std::array<std::uint8_t, 16> leading {};
    // Only the first 16 of the 32 digest bytes are kept, the size of a UUID.
    std::copy_n(digest.begin(), leading.size(), leading.begin());
    return version4UUIDString(leading);
}

MachineAdvertisingIdentifier::MachineAdvertisingIdentifier(std::string machineIdPath)
    : m_machineIdPath(std::move(machineIdPath))
{
}

std::optional<std::string> MachineAdvertisingIdentifier::identifier()
{
    GUniqueOutPtr<char> contents;
    if (!g_file_get_contents(m_machineIdPath.c_str(), &contents.outPtr(), nullptr, nullptr))
        return std::nullopt;
    return applicationSpecificIdentifier(contents.get());
}

} // namespace webshell
