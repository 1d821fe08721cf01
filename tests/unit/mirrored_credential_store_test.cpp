/*
 * Checks MirroredCredentialStore built over two FakeCredentialStores, the first of them preferred.
 * Each store is set up by prepare with a mode, an optional item and a write-failure flag. After a
 * read or write, held shows what each store ends up holding. The read table also counts console
 * lines, because a disagreement between the stores is reported once.
 */
#include "platform/mirrored_credential_store.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_storage.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeCredentialStore;
using Status = CredentialStore::ReadStatus;

constexpr char kService[] = "svc";
constexpr char kAccount[] = "UUID";

// Answers reads normally, Fails answers reads with an error, and Unavailable behaves as if the
// store is not there.
enum class Mode { Answers, Fails, Unavailable };

// The setup for one fake store; an empty value means the store holds no item.
struct Store {
    Mode mode = Mode::Answers;
    std::string value; // Empty: no item.
    bool writeFails = false;
};

// One read scenario: the setup of both stores, the expected status and value, what each store
// holds afterwards, and whether the disagreement line appears.
struct ReadCase {
    const char* name;
    Store preferred;
    Store other;
    Status status;
    std::string value;
    // What each store holds afterwards.
    std::string preferredAfter;
    std::string otherAfter;
    bool reportsDisagreement = false;
};

// Cases print as their name in test listings.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The item is stored only when the value is non-empty, so "" leaves the store without an item.
void prepare(FakeCredentialStore& fake, const Store& store)
{
    fake.unavailable = store.mode == Mode::Unavailable;
    fake.readFails = store.mode == Mode::Fails;
    fake.writeFails = store.writeFails;
    if (!store.value.empty())
        fake.items[{ kService, kAccount }] = store.value;
}

// operator[] yields an empty string for a missing item, so "no item" compares equal to "".
std::string held(FakeCredentialStore& fake)
{
    return fake.items[{ kService, kAccount }];
}

class MirroredRead : public ::testing::TestWithParam<ReadCase> { };

TEST_P(MirroredRead, FindsTheValueWhereverItIsAndCopiesItWhereItIsMissing)
{
    const ReadCase& c = GetParam();
    FakeCredentialStore preferred;
    FakeCredentialStore other;
    prepare(preferred, c.preferred);
    prepare(other, c.other);
    // Order matters: the first store is the preferred one.
    MirroredCredentialStore store({ preferred, other });

    ConsoleCapture console;
    const auto result = store.read(kService, kAccount);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(held(preferred), c.preferredAfter);
    EXPECT_EQ(held(other), c.otherAfter);
    // Only a disagreement writes to the console; every other outcome stays silent.
    EXPECT_EQ(console.lines.size(), c.reportsDisagreement ? 1u : 0u);
}

constexpr auto A = Mode::Answers;
constexpr auto F = Mode::Fails;
constexpr auto U = Mode::Unavailable;

// A value found in one store is copied into the other, unless that store refuses the write or
// failed its read. On a disagreement the preferred value wins and overwrites the other store. An
// Unavailable store is skipped. A read failure with nothing found elsewhere gives Failed. Only two
// Unavailable stores give Unavailable.
INSTANTIATE_TEST_SUITE_P(Table, MirroredRead,
    ::testing::Values(ReadCase { "BothEmpty", { A, "" }, { A, "" }, Status::NotFound, "", "", "" },
        ReadCase { "OnlyInPreferred", { A, "K" }, { A, "" }, Status::Found, "K", "K", "K" },
        ReadCase { "OnlyInOther", { A, "" }, { A, "F" }, Status::Found, "F", "F", "F" },
        ReadCase { "Agree", { A, "K" }, { A, "K" }, Status::Found, "K", "K", "K" },
        ReadCase { "DisagreePreferredWins", { A, "K" }, { A, "F" }, Status::Found, "K", "K", "K", true },
        ReadCase { "CopyThatCannotBeWritten", { A, "", true }, { A, "F" }, Status::Found, "F", "", "F" },
        ReadCase { "PreferredUnavailable", { U, "" }, { A, "F" }, Status::Found, "F", "", "F" },
        ReadCase { "PreferredUnavailableOtherEmpty", { U, "" }, { A, "" }, Status::NotFound, "", "", "" },
        ReadCase { "PreferredFailsOtherEmpty", { F, "K" }, { A, "" }, Status::Failed, "", "K", "" },
        ReadCase { "OtherFailsPreferredEmpty", { A, "" }, { F, "F" }, Status::Failed, "", "", "F" },
        ReadCase { "PreferredFailsOtherHolds", { F, "K" }, { A, "F" }, Status::Found, "F", "K", "F" },
        ReadCase { "OtherFailsPreferredHolds", { A, "K" }, { F, "F" }, Status::Found, "K", "K", "F" },
        ReadCase { "FailsAndUnavailable", { U, "" }, { F, "F" }, Status::Failed, "", "", "F" },
        ReadCase { "NoneThere", { U, "" }, { U, "" }, Status::Unavailable, "", "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

// write returns true when at least one store keeps the text. Unavailable stores and stores that
// refuse the write keep what they had.
TEST(MirroredWrite, KeepsTheTextInEveryStoreThatTakesIt)
{
    const struct {
        const char* name;
        Store preferred;
        Store other;
        bool kept;
        std::string preferredAfter;
        std::string otherAfter;
    } cases[] = {
        { "both", { A, "old" }, { A, "old" }, true, "new", "new" },
        { "preferred unavailable", { U, "" }, { A, "old" }, true, "", "new" },
        { "other refuses", { A, "old" }, { A, "old", true }, true, "new", "old" },
        { "both refuse", { A, "old", true }, { U, "" }, false, "old", "" },
    };
    for (const auto& c : cases) {
        FakeCredentialStore preferred;
        FakeCredentialStore other;
        prepare(preferred, c.preferred);
        prepare(other, c.other);
        MirroredCredentialStore store({ preferred, other });
        EXPECT_EQ(store.write("new", kService, kAccount), c.kept) << c.name;
        EXPECT_EQ(held(preferred), c.preferredAfter) << c.name;
        EXPECT_EQ(held(other), c.otherAfter) << c.name;
    }
}

} // namespace
} // namespace webshell
