/*
 * Checks that version4UUIDString writes 16 bytes as upper-case 8-4-4-4-12 hex after setting the
 * version nibble of byte 6 to 4 and the top two bits of byte 8 to 10. Byte 6 of 0x06 gives "46"
 * and byte 8 of 0x08 gives "88"; all 0xFF bytes give "4FFF" and "BFFF".
 */
#include "platform/app/uuid.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(UUID, CanonicalUpperCaseTextWithVersionAndVariantBits)
{
    struct {
        std::array<std::uint8_t, 16> bytes;
        const char* text;
    } cases[] = {
        { {}, "00000000-0000-4000-8000-000000000000" },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, "00010203-0405-4607-8809-0A0B0C0D0E0F" },
        { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
            "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(version4UUIDString(c.bytes), c.text);
}

} // namespace
} // namespace webshell
