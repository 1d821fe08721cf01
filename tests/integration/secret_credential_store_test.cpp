#include "platform/linux/secret_credential_store.h"
#include "tests/support/console_capture.h"
#include "tests/support/integration_environment.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::IntegrationEnvironment;
using testing::TemporaryDirectory;
using Status = CredentialStore::ReadStatus;

constexpr char kService[] = "ghs.mnfdtjqsj.bbce";
constexpr char kAccount[] = "UUID";

// Items with the application's schema for the pair, as the Secret Service
// itself lists them.
int itemCount(const std::string& service, const std::string& account)
{
    GUnique<GHashTable> attributes(
        secret_attributes_build(credentialSchema(), "service", service.c_str(), "account", account.c_str(), nullptr));
    GList* items
        = secret_password_searchv_sync(credentialSchema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, nullptr);
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

void storeRaw(const std::string& service, const std::string& account, const std::string& bytes)
{
    GUnique<GHashTable> attributes(
        secret_attributes_build(credentialSchema(), "service", service.c_str(), "account", account.c_str(), nullptr));
    ASSERT_TRUE(secret_password_storev_binary_sync(credentialSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
        "raw", secret_value_new(bytes.data(), bytes.size(), "text/plain"), nullptr, nullptr));
}

class SecretCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        secret_password_clear_sync(
            credentialSchema(), nullptr, nullptr, "service", kService, "account", kAccount, nullptr);
    }

    TemporaryDirectory fallbackFolder;
    std::string fallbackPath = fallbackFolder / "webshell/credentials.json";
};

TEST_F(SecretCredentialStoreTest, WriteReplacesTheOneItemOfThePair)
{
    ConsoleCapture console;
    SecretCredentialStore store(fallbackPath);
    EXPECT_EQ(store.read(kService, kAccount).status, Status::NotFound);
    ASSERT_TRUE(store.write("6D92078A-8246-4BA4-AE5B-76104861E7DC", kService, kAccount));
    ASSERT_TRUE(store.write("A0B1C2D3-0000-4000-8000-000000000001", kService, kAccount));

    const auto read = SecretCredentialStore(fallbackPath).read(kService, kAccount);
    EXPECT_EQ(read.status, Status::Found);
    EXPECT_EQ(read.value, "A0B1C2D3-0000-4000-8000-000000000001");
    EXPECT_EQ(itemCount(kService, kAccount), 1);
    EXPECT_EQ(SecretCredentialStore(fallbackPath).read(kService, "other").status, Status::NotFound);
    EXPECT_FALSE(g_file_test(fallbackPath.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(SecretCredentialStoreTest, EmptyOrNonUtf8ValueCountsAsNone)
{
    SecretCredentialStore store(fallbackPath);
    for (const std::string& bytes : { std::string(), std::string("\xff\xfe") }) {
        storeRaw(kService, kAccount, bytes);
        EXPECT_EQ(store.read(kService, kAccount).status, Status::NotFound);
    }
}

TEST_F(SecretCredentialStoreTest, LockedCollectionFailsInsteadOfLookingEmpty)
{
    SecretCredentialStore store(fallbackPath);
    ASSERT_TRUE(store.write("6D92078A-8246-4BA4-AE5B-76104861E7DC", kService, kAccount));

    GUniqueOutPtr<GError> error;
    auto service = adoptGRef(secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error.outPtr()));
    ASSERT_TRUE(service) << error->message;
    auto collection = adoptGRef(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error.outPtr()));
    ASSERT_TRUE(collection);
    GList* objects = g_list_append(nullptr, collection.get());
    secret_service_lock_sync(service.get(), objects, nullptr, nullptr, &error.outPtr());
    g_list_free(objects);
    ASSERT_FALSE(error) << error->message;

    // Unlocking would need the user at a prompt; the test prompter of GNOME
    // Keyring is not there, so the prompt is dismissed.
    EXPECT_EQ(SecretCredentialStore(fallbackPath).read(kService, kAccount).status, Status::Failed);
}

// Which bus and which Secret Service a process uses is settled at its first
// use, so this case runs in a process of its own.
void useStoreWithoutBus(const std::string& folder)
{
    g_setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str(), TRUE);
    const std::string path = folder + "/webshell/credentials.json";
    std::vector<std::string> lines;
    setConsoleSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    SecretCredentialStore store(path);
    const bool firstReadFindsNothing = store.read(kService, kAccount).status == Status::NotFound;
    const bool written = store.write("6D92078A-8246-4BA4-AE5B-76104861E7DC", kService, kAccount);
    const bool readBack = store.read(kService, kAccount).value == "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    const bool oneWarningNamingTheFile = lines.size() == 1 && lines[0].find(path) != std::string::npos
        && lines[0].find("6D92078A") == std::string::npos;
    std::exit(firstReadFindsNothing && written && readBack && oneWarningNamingTheFile
                && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)
            ? 0
            : 1);
}

TEST(SecretCredentialStoreFallback, UnreachableServiceUsesThePrivateFileAndWarnsOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryDirectory folder;
    EXPECT_EXIT(useStoreWithoutBus(folder.path()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace webshell
