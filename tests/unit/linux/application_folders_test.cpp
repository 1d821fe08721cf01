/*
 * Tests preparePrivateFolder, which creates a folder and any missing folders above it and leaves
 * it with owner-only permissions, tightening a folder that is already there. When a file stands at
 * the path or at a folder above it, nothing is created, and the returned problem names the first
 * path that is not a folder. Each case starts from a fresh temporary folder.
 */
#include "platform/linux/app/application_folders.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace webshell {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;

fs::perms modeOf(const std::string& path)
{
    // Masking with perms::all keeps only the read, write and execute bits.
    return fs::status(path).permissions() & fs::perms::all;
}

TEST(ApplicationFolders, AreMadePrivateFoldersOrNamedAsTheProblem)
{
    struct {
        const char* name;
        // What is there before, inside the temporary folder.
        std::function<void(const TemporaryDirectory&)> before;
        // The folder asked for, and the path that its problem names ("" when
        // it becomes a private folder).
        std::string folder;
        // Empty means success is expected; otherwise this is the path the problem text must name.
        std::string notAFolder;
    } cases[] = {
        { "new, with a new folder above", [](const TemporaryDirectory&) {}, "config/webshell", "" },
        { "there already, open to others",
            [](const TemporaryDirectory& root) {
                fs::create_directories(root / "cache/webshell");
                fs::permissions(root / "cache/webshell",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                        | fs::perms::others_exec);
            },
            "cache/webshell", "" },
        { "a file in its place",
            [](const TemporaryDirectory& root) {
                fs::create_directories(root / "data");
                // An empty file sits where the folder is asked for.
                std::ofstream(root / "data/webshell") << "";
            },
            "data/webshell", "data/webshell" },
        { "a file above it", [](const TemporaryDirectory& root) { std::ofstream(root / "config") << ""; },
            "config/webshell", "config" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory root;
        c.before(root);
        const std::string folder = root / c.folder;

        const auto problem = preparePrivateFolder(folder);
        if (!c.notAFolder.empty()) {
            ASSERT_TRUE(problem);
            EXPECT_EQ(
                *problem, "Folder " + folder + ": cannot be created, as " + (root / c.notAFolder) + " is not a folder");
            continue;
        }
        // The message reads *problem only when the expectation fails, which is exactly when
        // problem holds a value.
        EXPECT_FALSE(problem) << *problem;
        EXPECT_TRUE(fs::is_directory(folder));
        // Even the folder that began open to group and others must end up owner-only.
        EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
    }
}

} // namespace
} // namespace webshell
