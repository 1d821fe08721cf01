// The documents folder on disk when it does not take new files: the write of
// a picture fails, and the earlier picture stays whole.

#include "platform/linux/file_document_store.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace webshell {
namespace {

// Runs the write as a user who may read the folder but not write to it: for
// root, which may write anywhere, in a child that has become "nobody".
bool writeWithoutPermission(FileDocumentStore& store, const std::string& directory, const std::string& path)
{
    if (geteuid() != 0) {
        chmod(directory.c_str(), 0500);
        const bool written = store.writeAtomically(path, "new picture");
        chmod(directory.c_str(), 0700);
        return written;
    }
    chmod(directory.c_str(), 0755);
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped ? (store.writeAtomically(path, "new picture") ? 0 : 1) : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(directory.c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not give up root";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DocumentsNotWritable, WriteFailsAndTheEarlierPictureStaysWhole)
{
    testing::TemporaryDirectory root;
    chmod(root.path().c_str(), 0755);
    const std::string directory = root / "Documents";
    FileDocumentStore store(directory);
    const std::string path = directory + "/temp.jpg";
    ASSERT_TRUE(store.writeAtomically(path, "earlier picture"));

    EXPECT_FALSE(writeWithoutPermission(store, directory, path));
    EXPECT_EQ(store.readFile(path), "earlier picture");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string> { "temp.jpg" });
}

} // namespace
} // namespace webshell
