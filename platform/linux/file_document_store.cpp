/*
 * Keeps documents as files in one directory. The constructor creates the directory with owner-only
 * permissions. writeAtomically() replaces a file through GLib's write-then-rename with mode 0600.
 * readFile() reads a regular file back whole. FileDescriptor closes the descriptor that readFile()
 * opens on each return path. Failures are logged or returned as false or nothing, not thrown.
 */
#include "platform/linux/file_document_store.h"

#include "platform/console.h"
#include "platform/linux/glib_ref.h"
#include "platform/log_value.h"

#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace webshell {

namespace {

constexpr int kDirectoryMode = 0700;
constexpr int kFileMode = 0600;

// Copying is deleted so the descriptor is closed once. A negative value from a failed open() is
// held but never closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

FileDocumentStore::FileDocumentStore(std::string directory)
    : m_directory(std::move(directory))
{
    // A failure is only logged. The store still uses this path, and later writes into it fail.
    if (g_mkdir_with_parents(m_directory.c_str(), kDirectoryMode) != 0)
        consoleLog("Cannot create the documents folder " + m_directory + ": " + std::strerror(errno));
}

std::string FileDocumentStore::defaultDirectory()
{
    GUnique<char> path(g_build_filename(g_get_user_data_dir(), "webshell", "Documents", nullptr));
    return path.get();
}

bool FileDocumentStore::writeAtomically(const std::string& path, const std::string& bytes)
{
    // GLib writes a temporary file beside the target, flushes it to disk and
    // renames it over the target, so a failed write leaves the earlier file.
    GUniqueOutPtr<GError> error;
    // The explicit length keeps bytes after an embedded NUL.
    if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
            G_FILE_SET_CONTENTS_CONSISTENT, kFileMode, &error.outPtr())) {
        // Only GLib's message is logged, passed through formatLogValue().
        consoleLog(std::string("Cannot write a picture file: ") + formatLogValue(error->message));
        return false;
    }
    return true;
}

std::optional<std::string> FileDocumentStore::readFile(const std::string& path) const
{
    // O_CLOEXEC keeps the descriptor out of any child process this one starts.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status { };
    // fstat() on the open descriptor checks the very file that is then read. Directories, FIFOs
    // and devices are refused.
    if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    // The buffer is sized from st_size. If the file shrank, read() returns 0 early and the resize
    // trims it, e.g. st_size 10 with 6 bytes read leaves 6.
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = read(file.get(), bytes.data() + filled, bytes.size() - filled);
        // A read interrupted by a signal is retried, not treated as an error.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);

    // A file that grew since fstat() is read to its end all the same.
    char chunk[4096];
    for (;;) {
        const ssize_t count = read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
}

} // namespace webshell
