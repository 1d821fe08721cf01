/*
 * Tests MachineAdvertisingIdentifier, which reads a machine-id file and derives an upper-case
 * identifier from it, and applicationSpecificIdentifier, which derives the identifier from the id
 * text. A missing, empty or malformed file gives no identifier.
 */
#include "platform/linux/app/machine_advertising_identifier.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace webshell {
namespace {

using testing::TemporaryDirectory;

struct MachineIdCase {
    const char* name;
    const char* fileContents; // nullptr: no file
    std::optional<std::string> identifier;
};

// Cases print as their name in test listings.
void PrintTo(const MachineIdCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdvertisingIdentifierTest : public ::testing::TestWithParam<MachineIdCase> { };

TEST_P(AdvertisingIdentifierTest, FromMachineIdFile)
{
    const MachineIdCase& c = GetParam();
    TemporaryDirectory folder;
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the file is read.
    if (c.fileContents)
        std::ofstream(folder / "machine-id") << c.fileContents;
    MachineAdvertisingIdentifier advertising(folder / "machine-id");
    // Upper- and lower-case hex digits in the file give the same identifier, and a trailing
    // newline is accepted.
    EXPECT_EQ(advertising.identifier(), c.identifier);
}

// The expected value is what `systemd-id128 machine-id --app-specific=3c8e510d7a244f96b15e02d768c94a13`
// prints for this machine id, in upper case.
INSTANTIATE_TEST_SUITE_P(Table, AdvertisingIdentifierTest,
    ::testing::Values(
        MachineIdCase { "SameAsSystemd", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "925C4CDC-C2B9-47D2-963C-EA7DA03B3AA4" },
        MachineIdCase {
            "UpperCaseDigitsAreTheSameId", "3D1219C7C4C5404AAA1F6D2A48ADFDA4", "925C4CDC-C2B9-47D2-963C-EA7DA03B3AA4" },
        MachineIdCase { "NoFile", nullptr, std::nullopt }, MachineIdCase { "Empty", "", std::nullopt },
        MachineIdCase { "Uninitialized", "uninitialized\n", std::nullopt },
        MachineIdCase { "AllZero", "00000000000000000000000000000000\n", std::nullopt },
        MachineIdCase { "TooShort", "3d1219c7c4c5404aaa1f6d2a48adfda\n", std::nullopt },
        MachineIdCase { "NotHex", "3d1219c7c4c5404aaa1f6d2a48adfdaz\n", std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdvertisingIdentifier, DiffersFromTheMachineIdAndIsAVersion4UUID)
{
    const auto identifier = applicationSpecificIdentifier("3d1219c7c4c5404aaa1f6d2a48adfda4");
    ASSERT_TRUE(identifier);
    ASSERT_EQ(identifier->size(), 36u);
    // Index 14 holds the version digit 4, and index 19 the variant digit 8, 9, A or B, as a
    // version 4 UUID requires.
    EXPECT_EQ((*identifier)[14], '4');
    EXPECT_NE(std::string("89AB").find((*identifier)[19]), std::string::npos);
    // Changing one digit of the machine id changes the result.
    EXPECT_NE(applicationSpecificIdentifier("3d1219c7c4c5404aaa1f6d2a48adfda5"), identifier);
}

} // namespace
} // namespace webshell
