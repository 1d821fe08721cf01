/*
 * Tests SecretCredentialStore, which combines a Secret Service store with a private-file fallback,
 * against a running Secret Service, using each underlying store alone to set up or inspect state.
 * Every test starts with the pair's item cleared, and a test that locks the collection restarts
 * the Service in teardown. The cases cover writes replacing the one item in both stores,
 * read-ahead serving reads until the store writes, copying a value held by only one store into the
 * other, and empty or non-UTF-8 values counting as absent. They also cover a locked collection
 * reading as Failed and, in a child process, the warn-once fallback when no bus is reachable.
 */
#include "platform/linux/storage/secret_credential_store.h"
#include "tests/support/console_capture.h"
#include "tests/support/integration_environment.h"
#include "tests/support/secret_items.h"
#include "tests/support/temporary_directory.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::clearSecretItems;
using testing::ConsoleCapture;
using testing::IntegrationEnvironment;
using testing::secretItemValue;
using testing::storeSecretItem;
using testing::TemporaryDirectory;
using Status = CredentialStore::ReadStatus;

constexpr char kService[] = "ghs.mnfdtjqsj.bbce";
constexpr char kAccount[] = "UUID";
constexpr char kIdentifier[] = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

// Items with the application's schema for the pair, as the Secret Service
// itself lists them.
int itemCount(const std::string& service, const std::string& account)
{
    // The attributes match the store's own schema, so only items the store itself could have
    // written are counted.
    GUnique<GHashTable> attributes(
        secret_attributes_build(credentialSchema(), "service", service.c_str(), "account", account.c_str(), nullptr));
    // SECRET_SEARCH_ALL returns every match rather than the first, so a duplicate item shows up as
    // a count above 1.
    GList* items
        = secret_password_searchv_sync(credentialSchema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, nullptr);
    const int count = static_cast<int>(g_list_length(items));
    // The list holds a reference to each item; both the references and the list are released.
    g_list_free_full(items, g_object_unref);
    return count;
}

class SecretCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        clearSecretItems(kService, kAccount);
    }
    void TearDown() override
    {
        if (locked) {
            EXPECT_TRUE(IntegrationEnvironment::instance().restartSecretService());
        }
    }

    bool locked = false;
    TemporaryDirectory fallbackFolder;
    // Declared after fallbackFolder, so the folder exists when the path is built; the "webshell"
    // subfolder is not made by the test.
    std::string fallbackPath = fallbackFolder / "webshell/credentials.json";
};

TEST_F(SecretCredentialStoreTest, WriteReplacesTheOneItemOfThePairInBothStores)
{
    ConsoleCapture console;
    SecretCredentialStore store(fallbackPath);
    EXPECT_EQ(store.read(kService, kAccount).status, Status::NotFound);
    ASSERT_TRUE(store.write(kIdentifier, kService, kAccount));
    // A second write to the same pair must replace the first, not add a second item.
    ASSERT_TRUE(store.write("A0B1C2D3-0000-4000-8000-000000000001", kService, kAccount));

    const auto read = SecretCredentialStore(fallbackPath).read(kService, kAccount);
    EXPECT_EQ(read.status, Status::Found);
    EXPECT_EQ(read.value, "A0B1C2D3-0000-4000-8000-000000000001");
    EXPECT_EQ(itemCount(kService, kAccount), 1);
    EXPECT_EQ(FileCredentialStore(fallbackPath).read(kService, kAccount).value, read.value);
    // Another account of the same service finds nothing.
    EXPECT_EQ(SecretCredentialStore(fallbackPath).read(kService, "other").status, Status::NotFound);
    EXPECT_TRUE(console.lines.empty());
}

// What was read ahead answers the item's reads until the store writes; then
// the item is read again, and the other items never came from it.
TEST_F(SecretCredentialStoreTest, ReadAheadServesTheReadsUntilTheStoreWrites)
{
    ConsoleCapture console;
    {
        // A store destroyed with its read-ahead never read must leave no console output.
        SecretCredentialStore unused(fallbackPath);
        unused.readAhead(kService, kAccount);
    }
    const char* const kReplacement = "A0B1C2D3-0000-4000-8000-000000000001";
    // Runs once with the item present and once with neither store holding it.
    for (const bool itemExists : { true, false }) {
        clearSecretItems(kService, kAccount);
        g_remove(fallbackPath.c_str());
        if (itemExists) {
            ASSERT_TRUE(storeSecretItem(kService, kAccount, kIdentifier));
        }

        SecretCredentialStore store(fallbackPath);
        store.readAhead(kService, kAccount);
        // Asking twice for the same pair must still give one consistent answer.
        store.readAhead(kService, kAccount);
        const auto first = store.read(kService, kAccount);
        EXPECT_EQ(first.status, itemExists ? Status::Found : Status::NotFound) << itemExists;
        EXPECT_EQ(first.value, itemExists ? kIdentifier : "") << itemExists;
        // The read-ahead covers only its own pair; another account is read normally and found
        // missing.
        EXPECT_EQ(store.read(kService, "other").status, Status::NotFound) << itemExists;

        ASSERT_TRUE(store.write(kReplacement, kService, kAccount));
        EXPECT_EQ(secretItemValue(kService, kAccount), kReplacement) << itemExists;
        // After the write, reads return the new value instead of the read-ahead one.
        EXPECT_EQ(store.read(kService, kAccount).value, kReplacement) << itemExists;
    }
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(SecretCredentialStoreTest, ValueInOnlyOneStoreIsCopiedIntoTheOther)
{
    for (const bool inKeyring : { true, false }) {
        clearSecretItems(kService, kAccount);
        g_remove(fallbackPath.c_str());
        if (inKeyring) {
            ASSERT_TRUE(storeSecretItem(kService, kAccount, kIdentifier));
        } else {
            ASSERT_TRUE(FileCredentialStore(fallbackPath).write(kIdentifier, kService, kAccount));
        }

        const auto read = SecretCredentialStore(fallbackPath).read(kService, kAccount);
        EXPECT_EQ(read.status, Status::Found) << inKeyring;
        EXPECT_EQ(read.value, kIdentifier) << inKeyring;
        // The read copied the value into whichever store lacked it.
        EXPECT_EQ(secretItemValue(kService, kAccount), kIdentifier) << inKeyring;
        EXPECT_EQ(FileCredentialStore(fallbackPath).read(kService, kAccount).value, kIdentifier) << inKeyring;
    }
}

TEST_F(SecretCredentialStoreTest, EmptyOrNonUtf8ValueCountsAsNone)
{
    SecretCredentialStore store(fallbackPath);
    // An empty value and the bytes 0xFF 0xFE, which are not valid UTF-8.
    for (const std::string& bytes : { std::string(), std::string("\xff\xfe") }) {
        ASSERT_TRUE(storeSecretItem(kService, kAccount, bytes));
        EXPECT_EQ(store.read(kService, kAccount).status, Status::NotFound);
    }
}

TEST_F(SecretCredentialStoreTest, LockedCollectionFailsInsteadOfLookingEmpty)
{
    // Kept by the keyring alone, as before the private file kept a copy.
    ASSERT_TRUE(storeSecretItem(kService, kAccount, kIdentifier));
    ASSERT_TRUE(IntegrationEnvironment::instance().lockSecretService());
    locked = true;

    // Unlocking would need the user at a prompt; the test prompter of GNOME
    // Keyring is not there, so the prompt is dismissed.
    EXPECT_EQ(SecretServiceCredentialStore().read(kService, kAccount).status, Status::Failed);
    // The combined store reports Failed too and creates no fallback file.
    EXPECT_EQ(SecretCredentialStore(fallbackPath).read(kService, kAccount).status, Status::Failed);
    EXPECT_FALSE(g_file_test(fallbackPath.c_str(), G_FILE_TEST_EXISTS));

    // The private file's copy answers while the keyring is locked.
    ASSERT_TRUE(FileCredentialStore(fallbackPath).write(kIdentifier, kService, kAccount));
    // Once the private file holds a copy, the combined store answers from it.
    EXPECT_EQ(SecretCredentialStore(fallbackPath).read(kService, kAccount).value, kIdentifier);
}

// Which bus and which Secret Service a process uses is settled at its first
// use, so this case runs in a process of its own.
void useStoreWithoutBus(const std::string& folder)
{
    // The address points at a socket that does not exist, set before any bus use in this process.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str(), TRUE);
    const std::string path = folder + "/webshell/credentials.json";
    std::vector<std::string> lines;
    setConsoleSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    SecretCredentialStore store(path);
    const bool firstReadFindsNothing = store.read(kService, kAccount).status == Status::NotFound;
    const bool written = store.write(kIdentifier, kService, kAccount);
    const bool readBack = store.read(kService, kAccount).value == kIdentifier;
    // Exactly one warning line, naming the file but not even the first group of the identifier.
    const bool oneWarningNamingTheFile = lines.size() == 1 && lines[0].find(path) != std::string::npos
        && lines[0].find("6D92078A") == std::string::npos;
    // The exit code carries the verdict, since expectations in the child would not reach the
    // parent.
    std::exit(firstReadFindsNothing && written && readBack && oneWarningNamingTheFile
                && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)
            ? 0
            : 1);
}

TEST(SecretCredentialStoreFallback, UnreachableServiceUsesThePrivateFileAndWarnsOnce)
{
    // The threadsafe style starts the child as a fresh run of the test binary, so no bus was
    // chosen in it before useStoreWithoutBus.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryDirectory folder;
    // The empty pattern accepts any output on standard error; only the exit code decides.
    EXPECT_EXIT(useStoreWithoutBus(folder.path()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace webshell
