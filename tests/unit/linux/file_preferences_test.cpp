/*
 * Checks that FilePreferences keeps JSON values in a file across separate instances. The first
 * test writes from one instance, closes it, and reads from a fresh one; it also checks the file's
 * permission bits. The second test writes a file, overwrites it with damaged text, then opens,
 * reads and writes it again. It expects one console line naming the path, and a file that a later
 * instance can read.
 */
#include "platform/linux/storage/file_preferences.h"
#include "tests/support/console_capture.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::TemporaryDirectory;

// Each test gets a fresh temporary home; the test never creates the config/webshell folders in the
// path itself.
class FilePreferencesTest : public ::testing::Test {
protected:
    TemporaryDirectory home;
    std::string path = home / "config/webshell/preferences.json";
};

TEST_F(FilePreferencesTest, ValuesKeepTheirTypeAcrossRuns)
{
    // One value of each JSON kind. The text "123" and the number 123 must come back as different
    // kinds.
    const Json values[] = { "123", 123, 1.5, true, nullptr, Json::array({ 1, "a" }), Json { { "k", "v" } } };
    {
        FilePreferences preferences(path);
        for (std::size_t i = 0; i < std::size(values); ++i)
            preferences.setObject(values[i], "key" + std::to_string(i));
        // Overwrites key0 in the same session, so the reopened file must hold the last write,
        // "456".
        preferences.setObject("456", "key0");
    }
    // The inner block has closed the first instance, so this read sees only what reached the file.
    FilePreferences reopened(path);
    EXPECT_EQ(reopened.objectForKey("key0"), Json("456"));
    for (std::size_t i = 1; i < std::size(values); ++i)
        EXPECT_EQ(reopened.objectForKey("key" + std::to_string(i)), values[i]) << i;
    EXPECT_EQ(reopened.objectForKey("missing"), std::nullopt);

    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FilePreferencesTest, DamagedFileIsReportedOnceAndReplacedOnTheNextWrite)
{
    // The damaged texts are a cut-off string, text that is not JSON, a JSON array instead of an
    // object, and an empty file.
    for (const char* damaged : { R"({"user": "12)", "not json", "[1, 2]", "" }) {
        {
            FilePreferences preferences(path);
            preferences.setObject("old", "user");
        }
        std::ofstream(path, std::ios::trunc) << damaged;

        ConsoleCapture console;
        FilePreferences preferences(path);
        EXPECT_EQ(preferences.objectForKey("user"), std::nullopt) << damaged;
        preferences.setObject("123", "user");
        // The failed read and the following write together produce exactly one report.
        ASSERT_EQ(console.lines.size(), 1u) << damaged;
        EXPECT_NE(console.lines[0].find(path), std::string::npos);
        EXPECT_EQ(FilePreferences(path).objectForKey("user"), Json("123")) << damaged;
    }
}

} // namespace
} // namespace webshell
