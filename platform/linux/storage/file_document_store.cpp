#include "platform/linux/storage/file_document_store.h"

#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/linux/app/application_folders.h"
#include "platform/linux/glib_ref.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

namespace webshell {

namespace {

constexpr int kDirectoryMode = 0700;
constexpr int kFileMode = 0600;

} // namespace

FileDocumentStore::FileDocumentStore(std::string directory)
    : m_directory(std::move(directory))
{
    if (g_mkdir_with_parents(m_directory.c_str(), kDirectoryMode) != 0)
        consoleLog("Cannot create the documents folder " + m_directory + ": " + std::strerror(errno));
}

std::string FileDocumentStore::defaultDirectory()
{
    GUnique<char> path(g_build_filename(applicationFolders().data.c_str(), "Documents", nullptr));
    return path.get();
}

bool FileDocumentStore::writeAtomically(const std::string& path, const std::string& bytes)
{
    // GLib writes a temporary file beside the target, flushes it to disk and
    // renames it over the target, so a failed write leaves the earlier file.
    GUniqueOutPtr<GError> error;
    if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
            G_FILE_SET_CONTENTS_CONSISTENT, kFileMode, &error.outPtr())) {
        consoleLog(std::string("Cannot write a picture file: ") + formatLogValue(error->message));
        return false;
    }
    return true;
}

} // namespace webshell
