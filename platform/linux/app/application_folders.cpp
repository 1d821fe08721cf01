/*
 * Finds the shell's folders inside the user's configuration, data and cache folders, and creates
 * one of them as a private folder. Each failure is reported as a one-line message that names the
 * path. preparePrivateFolder first walks up to the nearest existing path, so that a file standing
 * in the way is reported before any folder is created.
 */
#include "platform/linux/app/application_folders.h"

#include "platform/linux/glib_ref.h"

#include <glib/gstdio.h>

#include <cerrno>

namespace webshell {

namespace {

constexpr char kFolderName[] = "webshell";
constexpr int kPrivateFolderMode = 0700;

std::string problem(const std::string& path, const std::string& what)
{
    return "Folder " + path + ": " + what;
}

// The nearest of the path and the folders above it that exists.
std::string nearestExisting(const std::string& path)
{
    std::string existing = path;
    // The loop stops at the root, whose parent is itself, so it ends even when no part of the path
    // exists.
    while (!g_file_test(existing.c_str(), G_FILE_TEST_EXISTS)) {
        GUnique<char> parent(g_path_get_dirname(existing.c_str()));
        if (existing == parent.get())
            break;
        existing = parent.get();
    }
    return existing;
}

} // namespace

ApplicationFolders applicationFolders()
{
    const auto inside = [](const char* base) {
        GUnique<char> folder(g_build_filename(base, kFolderName, nullptr));
        return std::string(folder.get());
    };
    return { inside(g_get_user_config_dir()), inside(g_get_user_data_dir()), inside(g_get_user_cache_dir()) };
}

std::optional<std::string> preparePrivateFolder(const std::string& path)
{
    const std::string existing = nearestExisting(path);
    if (!g_file_test(existing.c_str(), G_FILE_TEST_IS_DIR))
        return problem(path, "cannot be created, as " + existing + " is not a folder");
    if (g_mkdir_with_parents(path.c_str(), kPrivateFolderMode) != 0)
        return problem(path, std::string("cannot be created (") + g_strerror(errno) + ")");
    // The chmod is needed because g_mkdir_with_parents leaves a folder that already exists with
    // its old mode.
    if (g_chmod(path.c_str(), kPrivateFolderMode) != 0)
        return problem(path, std::string("cannot be made private (") + g_strerror(errno) + ")");
    return std::nullopt;
}

} // namespace webshell
