// The documents folder on disk when it does not take a new picture: the write
// fails, the earlier picture stays whole, and the picture just picked is the
// one uploaded all the same.

#include "platform/linux/glib_ref.h"
#include "platform/linux/images/jpeg_image_codec.h"
#include "platform/linux/storage/file_document_store.h"
#include "shell/photo_upload.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/photo_doubles.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_fields.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace webshell {
namespace {

// Runs the write as a user who may read the folder but not write to it: for
// root, which may write anywhere, in a child that has become "nobody".
bool writeWithoutPermission(FileDocumentStore& store, const std::string& directory, const std::string& path)
{
    // A non-root user is refused by mode 0500 (read and search, no write), so the write runs right
    // here and the mode goes back to 0700 afterwards.
    if (geteuid() != 0) {
        chmod(directory.c_str(), 0500);
        const bool written = store.writeAtomically(path, "new picture");
        chmod(directory.c_str(), 0700);
        return written;
    }
    // Root ignores the mode bits, so the folder gets 0755 for others to read, and a forked child
    // drops to user and group 65534 before writing. Its exit status is 0 if the write succeeded, 1
    // if it was refused, and 2 if it could not give up root.
    chmod(directory.c_str(), 0755);
    const pid_t child = fork();
    if (child == 0) {
        // setgid has to come first, because once setuid has given up root the process may no
        // longer change its group.
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        // _exit skips the atexit handlers and stream flushes that the forked copy shares with the
        // test process.
        _exit(dropped ? (store.writeAtomically(path, "new picture") ? 0 : 1) : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(directory.c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not give up root";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Files may not grow at all while it exists, as on a full disk; this holds
// for root too.
class NoNewBytes {
public:
    // Saves the current file-size limit and ignores SIGXFSZ, so a write past the limit fails with
    // an error instead of killing the process. It then lowers only the soft limit to 0 and keeps
    // the hard limit, so the destructor may raise it again.
    NoNewBytes()
    {
        getrlimit(RLIMIT_FSIZE, &m_limit);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit none {
            0, m_limit.rlim_max
        };
        m_applied = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoNewBytes()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    NoNewBytes(const NoNewBytes&) = delete;
    NoNewBytes& operator=(const NoNewBytes&) = delete;

    bool applied() const { return m_applied; }

private:
    struct rlimit m_limit { };
    void (*m_previousHandler)(int) = nullptr;
    bool m_applied = false;
};

std::vector<std::string> entries(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename());
    return names;
}

// A 16×16 picture of one colour, 256 RGB triples in row order, 768 bytes in all.
Image solid(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    Image image { 16, 16, {} };
    for (int i = 0; i < image.width * image.height; ++i)
        image.rgb.insert(image.rgb.end(), { red, green, blue });
    return image;
}

TEST(DocumentsNotWritable, WriteFailsAndTheEarlierPictureStaysWhole)
{
    testing::TemporaryDirectory root;
    // 0755 lets the child that writeWithoutPermission forks as user 65534 pass through this root
    // to reach the Documents folder.
    chmod(root.path().c_str(), 0755);
    const std::string directory = root / "Documents";
    FileDocumentStore store(directory);
    const std::string path = directory + "/temp.jpg";
    // The first write must succeed, so that the refused write later has an earlier file to leave
    // untouched.
    ASSERT_TRUE(store.writeAtomically(path, "earlier picture"));

    EXPECT_FALSE(writeWithoutPermission(store, directory, path));
    EXPECT_EQ(testing::fileContents(path), "earlier picture");
    // temp.jpg is the only entry left, so the refused write left no partial file next to it.
    EXPECT_EQ(entries(directory), std::vector<std::string> { "temp.jpg" });
}

TEST(DocumentsNotWritable, PictureJustPickedIsUploadedThoughItCannotBeStored)
{
    testing::TemporaryDirectory root;
    const std::string directory = root / "Documents";
    FileDocumentStore store(directory);
    JpegImageCodec codec;
    testing::PhotoDoubles platform;
    platform.documentsInUse = &store;
    platform.imageCodecInUse = &codec;
    PhotoUpload photos = platform.make();

    const std::string path = directory + "/temp.jpg";
    // The earlier picture is red and the one picked below is blue, so the colour of the upload
    // shows which of the two was sent.
    const auto earlier = codec.JPEGRepresentation(solid(255, 0, 0), 1.0);
    ASSERT_TRUE(earlier && store.writeAtomically(path, *earlier));
    testing::ConsoleCapture console;
    {
        // The limit lasts only for this block, so the checks below read the file and decode the
        // upload without it.
        NoNewBytes full;
        ASSERT_TRUE(full.applied());
        photos.saveImage(solid(0, 0, 255), "temp.jpg", "jpg");
    }

    EXPECT_FALSE(console.contains("filePath=" + path));
    EXPECT_EQ(testing::fileContents(path), *earlier);
    EXPECT_EQ(entries(directory), std::vector<std::string> { "temp.jpg" });
    const auto& requests = platform.session.requests;
    ASSERT_EQ(requests.size(), 1u);
    gsize length = 0;
    // The img_path form field carries the uploaded JPEG in base64; it is decoded to bytes and then
    // to pixels.
    GUnique<guchar> sent(g_base64_decode(testing::formFields(requests[0].body).at("img_path").c_str(), &length));
    const auto uploaded = codec.decodeImage(std::string(reinterpret_cast<const char*>(sent.get()), length));
    ASSERT_TRUE(uploaded);
    // The first pixel must be close to (0, 0, 255), with red under 10 and blue over 245 to allow
    // for JPEG loss. That makes it the blue picture just picked, not the red one still on disk.
    EXPECT_LT(uploaded->rgb[0], 10);
    EXPECT_GT(uploaded->rgb[2], 245);
}

} // namespace
} // namespace webshell
