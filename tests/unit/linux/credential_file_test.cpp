/*
 * Tests FileCredentialStore, which keeps one value per service and account pair in a JSON file. It
 * creates the file with mode 0600 and its folder with mode 0700, replaces a pair's value on each
 * write, and treats an empty value as none. A damaged file reads as NotFound, is reported on the
 * console once, and is replaced by the next write. Stored values must never appear in console
 * lines.
 */
#include "platform/linux/storage/file_credential_store.h"
#include "tests/support/console_capture.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::TemporaryDirectory;
using Status = CredentialStore::ReadStatus;

mode_t permissions(const std::string& path)
{
    struct stat info { };
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // 07777 keeps the setuid, setgid and sticky bits too, so an exact 0600 check also fails if any
    // of them is set.
    return info.st_mode & 07777;
}

class CredentialFileTest : public ::testing::Test {
protected:
    TemporaryDirectory home;
    // The folders on this path do not exist yet; writing is what creates them.
    std::string path = home / "data/webshell/credentials.json";
    FileCredentialStore store { path };
};

TEST_F(CredentialFileTest, KeepsOneValuePerPairInAPrivateFile)
{
    ConsoleCapture console;
    // Reading before any write gives NotFound, not a read failure.
    EXPECT_EQ(store.read("svc", "UUID").status, Status::NotFound);
    ASSERT_TRUE(store.write("first", "svc", "UUID"));
    ASSERT_TRUE(store.write("other", "svc", "other-account"));
    ASSERT_TRUE(store.write("second", "svc", "UUID"));

    // A new store over the same path shows that the values were written to the file, not just held
    // in memory.
    FileCredentialStore reopened(path);
    const auto result = reopened.read("svc", "UUID");
    EXPECT_EQ(result.status, Status::Found);
    EXPECT_EQ(result.value, "second");
    EXPECT_EQ(reopened.read("svc", "other-account").value, "other");
    EXPECT_EQ(reopened.read("other-service", "UUID").status, Status::NotFound);

    EXPECT_EQ(permissions(path), 0600u);
    EXPECT_EQ(permissions(home / "data/webshell"), 0700u);
    // Console lines must never contain the stored value.
    for (const auto& line : console.lines)
        EXPECT_EQ(line.find("second"), std::string::npos) << line;
}

TEST_F(CredentialFileTest, EmptyValueCountsAsNone)
{
    ASSERT_TRUE(store.write("", "svc", "UUID"));
    EXPECT_EQ(store.read("svc", "UUID").status, Status::NotFound);
}

TEST_F(CredentialFileTest, DamagedFileIsReportedOnceAndReplacedByTheNextWrite)
{
    ConsoleCapture console;
    ASSERT_TRUE(store.write("kept", "svc", "UUID"));
    // Truncated JSON is written behind the store's back to damage the file.
    std::ofstream(path, std::ios::trunc) << R"({"svc": {"UUID": "ke)";

    EXPECT_EQ(store.read("svc", "UUID").status, Status::NotFound);
    EXPECT_EQ(store.read("svc", "UUID").status, Status::NotFound);
    // Two reads give a single line, so the damage is reported only once.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find(path), std::string::npos);

    ASSERT_TRUE(store.write("new", "svc", "UUID"));
    // A new store reads the rewritten file, showing that the write replaced the damaged content.
    EXPECT_EQ(FileCredentialStore(path).read("svc", "UUID").value, "new");
}

} // namespace
} // namespace webshell
