/*
 * Builds one private desktop for the whole test program as a googletest global environment. It
 * makes a temporary root holding the XDG data, config, cache and record folders. It writes desktop
 * entries that send the weixin and mqqapi schemes, and the shell's callback schemes, to the fake
 * share target. It then rebuilds the MIME cache. The ShareTestDesktop helpers only compute paths
 * under that root, clear and seed the record files, and poll them.
 */
#include "tests/integration/share/share_test_desktop.h"

#include "platform/linux/glib_ref.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_loop_helpers.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace webshell::testing {

namespace {

std::unique_ptr<TemporaryDirectory> g_root;

// Dereferences g_root, so it is usable only between the environment's SetUp and TearDown.
std::string path(const std::string& relative)
{
    return *g_root / relative;
}

void writeDesktopEntry(const std::string& fileName, const std::string& name, const std::string& schemes)
{
    // Each entry runs the fake target with the record folder as its first argument and the opened
    // URL (%u) as its second.
    std::ofstream(path("data/applications/" + fileName))
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nNoDisplay=true\nExec=\""
        << WEBSHELL_FAKE_SHARE_TARGET << "\" \"" << ShareTestDesktop::recordFolder() << "\" %u\nMimeType=" << schemes
        << "\n";
}

// Runs before any test, so before GLib first reads the XDG folders.
class PrivateDesktopEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_root = std::make_unique<TemporaryDirectory>();
        for (const char* folder : { "data/applications", "config", "config-dirs", "cache", "record" })
            std::filesystem::create_directories(path(folder));
        g_setenv("XDG_DATA_HOME", path("data").c_str(), TRUE);
        // Replaced, not extended: only /usr/share is searched besides the private data folder.
        g_setenv("XDG_DATA_DIRS", "/usr/share", TRUE);
        g_setenv("XDG_CONFIG_HOME", path("config").c_str(), TRUE);
        g_setenv("XDG_CONFIG_DIRS", path("config-dirs").c_str(), TRUE);
        g_setenv("XDG_CACHE_HOME", path("cache").c_str(), TRUE);

        writeDesktopEntry("fake-wechat.desktop", "Fake WeChat", "x-scheme-handler/weixin;");
        writeDesktopEntry("fake-qq.desktop", "Fake QQ", "x-scheme-handler/mqqapi;");
        // With the callback schemes, an answer opened by a fake target lands in callbacks.txt.
        writeDesktopEntry(ShareTestDesktop::kShellDesktopEntry, "Shell stand-in",
            "x-scheme-handler/wx0123456789abcdef;x-scheme-handler/qq05fc5b14;x-scheme-handler/wb123456789;");
        // The desktop looks scheme handlers up in the cache this writes.
        const std::string applications = path("data/applications");
        const char* arguments[] = { "update-desktop-database", applications.c_str(), nullptr };
        gint status = 0;
        GUniqueOutPtr<GError> error;
        // Fails when the tool cannot be spawned or exits with a non-zero status.
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(arguments), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                        nullptr, nullptr, &status, &error.outPtr())
            && g_spawn_check_wait_status(status, nullptr))
            << "update-desktop-database (desktop-file-utils) is needed";
    }

    void TearDown() override { g_root.reset(); }
};

// Registered during static initialisation; googletest takes ownership and runs SetUp before the
// first test.
[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new PrivateDesktopEnvironment);

} // namespace

std::string ShareTestDesktop::recordFolder()
{
    return path("record");
}

std::string ShareTestDesktop::cacheFolder()
{
    return path("cache");
}

void ShareTestDesktop::reset(const std::string& answerCode)
{
    // Clearing the files makes waitForLines count only this test's lines. The fake target reads
    // the code with getline, and an empty file means no answer.
    for (const char* file : { "handed-over.txt", "callbacks.txt", "errors.txt" })
        std::filesystem::remove(recordFolder() + "/" + file);
    std::ofstream(recordFolder() + "/answer-code.txt") << answerCode;
}

std::vector<std::string> ShareTestDesktop::waitForLines(const std::string& fileName, std::size_t count)
{
    const std::string file = recordFolder() + "/" + fileName;
    // Rereads the whole file at each check and may return fewer than count lines if the wait ends
    // first.
    runMainLoopUntil([&] { return fileLines(file).size() >= count; });
    return fileLines(file);
}

} // namespace webshell::testing
