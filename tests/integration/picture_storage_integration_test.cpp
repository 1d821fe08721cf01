/*
 * Tests JpegImageCodec and FileDocumentStore on real data and files. The codec encodes RGB images
 * at a fractional quality, which the test checks through the first quantisation value. It also
 * decodes JPEG and other formats, composited on white. The store creates its documents folder as
 * private and replaces files whole. The failing-write test lowers RLIMIT_FSIZE and ignores SIGXFSZ
 * only around two writes, then restores both before checking anything.
 */
#include "platform/linux/file_document_store.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/jpeg_image_codec.h"
#include "tests/support/file_contents.h"
#include "tests/support/temporary_directory.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace webshell {
namespace {

// A colour ramp, so that the decoded picture can be compared pixel by pixel.
Image ramp(int width, int height)
{
    // rgb starts empty and is filled row by row, three bytes per pixel.
    Image image { width, height, {} };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red rises from 0 to 255 across each row and green down the rows; for width 64, x=63
            // gives 63*255/63 = 255. The divisor width-1 needs both sides to be at least 2.
            image.rgb.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
            image.rgb.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
            image.rgb.push_back(128);
        }
    }
    return image;
}

// b must be at least as long as a, since it is indexed by a's size.
int largestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        largest = std::max(largest, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return largest;
}

// The first entry of the first quantisation table: 1 at libjpeg's quality
// 100, 27 at quality 30.
int firstQuantisationValue(const std::string& jpeg)
{
    // The value is returned as -1 when the JPEG has no DQT marker. Offset 5 skips the two marker
    // bytes, the two length bytes and the precision-and-id byte.
    const auto marker = jpeg.find("\xFF\xDB");
    return marker == std::string::npos ? -1 : static_cast<unsigned char>(jpeg.at(marker + 5));
}

TEST(JpegImageCodec, EncodesOnTheQualityScaleAndDecodesBack)
{
    JpegImageCodec codec;
    const Image picture = ramp(64, 48);
    const auto best = codec.JPEGRepresentation(picture, 1.0);
    const auto reduced = codec.JPEGRepresentation(picture, 0.3);
    ASSERT_TRUE(best && reduced);
    EXPECT_EQ(best->substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(firstQuantisationValue(*best), 1);
    EXPECT_EQ(firstQuantisationValue(*reduced), 27);
    EXPECT_LT(reduced->size(), best->size());

    const auto decoded = codec.decodeImage(*best);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    // JPEG is lossy, so each channel may differ by up to 4.
    EXPECT_LE(largestDifference(*decoded, picture), 4);
}

TEST(JpegImageCodec, DecodesOtherFormatsOnWhite)
{
    // Two pixels: opaque red, then fully transparent.
    const guint8 pixels[] = { 255, 0, 0, 255, 0, 0, 0, 0 };
    // A 2x1 RGBA pixbuf over the array with a row stride of 8 bytes and no destroy function.
    // pixels outlives it.
    auto pixbuf = adoptGRef(gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, TRUE, 8, 2, 1, 8, nullptr, nullptr));
    GUniqueOutPtr<char> png;
    gsize size = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &png.outPtr(), &size, "png", nullptr, nullptr));

    const auto decoded = JpegImageCodec().decodeImage(std::string(png.get(), size));
    ASSERT_TRUE(decoded);
    // The opaque red pixel stays red, and the transparent pixel becomes white.
    EXPECT_EQ(decoded->rgb, (std::vector<std::uint8_t> { 255, 0, 0, 255, 255, 255 }));
}

TEST(JpegImageCodec, RefusesWhatIsNoPicture)
{
    JpegImageCodec codec;
    EXPECT_FALSE(codec.decodeImage("not a picture"));
    // The text begins with a JPEG signature but ends before any picture data.
    EXPECT_FALSE(codec.decodeImage("\xFF\xD8\xFF truncated"));
    EXPECT_FALSE(codec.decodeImage(""));
    // A 2x2 image needs 12 bytes, and 3 are refused; an empty image is refused too.
    EXPECT_FALSE(codec.JPEGRepresentation(Image { 2, 2, { 1, 2, 3 } }, 1.0));
    EXPECT_FALSE(codec.JPEGRepresentation(Image {}, 1.0));
}

class DocumentStoreTest : public ::testing::Test {
protected:
    static int mode(const std::string& path)
    {
        struct stat status { };
        // Only the permission bits, including setuid, setgid and sticky, are kept. -1 marks a path
        // that cannot be stat'ed.
        return stat(path.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename());
        return names;
    }

    testing::TemporaryDirectory root;
    // Nested folders that do not yet exist; the store's constructor creates them.
    const std::string directory = root / "data/webshell/Documents";
};

TEST_F(DocumentStoreTest, KeepsPicturesPrivateAndReplacesThemWhole)
{
    FileDocumentStore store(directory);
    EXPECT_EQ(store.documentsDirectory(), directory);
    EXPECT_EQ(mode(directory), 0700);

    const std::string path = directory + "/temp.jpg";
    // Three million bytes, so the write is larger than a small buffer.
    const std::string large(3'000'000, '\x5A');
    ASSERT_TRUE(store.writeAtomically(path, large));
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(testing::fileContents(path), large);

    ASSERT_TRUE(store.writeAtomically(path, "second"));
    EXPECT_EQ(testing::fileContents(path), "second");
    // No temporary file remains beside the replaced one.
    EXPECT_EQ(entries(), std::vector<std::string> { "temp.jpg" });
}

TEST_F(DocumentStoreTest, FailedWriteLeavesTheEarlierFileOrNone)
{
    FileDocumentStore store(directory);
    const std::string earlier = directory + "/temp.jpg";
    ASSERT_TRUE(store.writeAtomically(earlier, "earlier picture"));

    // Files may not grow past 1 kB for a moment, so that the writes fail
    // halfway, as on a full disk; this works for root too.
    struct rlimit limit { };
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit drops, to 1024 bytes; the hard limit is kept so the old soft limit can
    // be restored.
    const struct rlimit small {
        1024, limit.rlim_max
    };
    // If SIGXFSZ were not ignored, exceeding the limit would kill the test process; when it is
    // ignored, the write fails with an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool replaced = store.writeAtomically(earlier, std::string(8192, 'n'));
    const bool created = store.writeAtomically(directory + "/temp.png", std::string(8192, 'n'));
    // Restored before any check, so test output and later tests are not cut at 1 kB.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(replaced);
    EXPECT_FALSE(created);
    EXPECT_EQ(testing::fileContents(earlier), "earlier picture");
    // The failed creation leaves no temp.png and no partial temporary file.
    EXPECT_EQ(entries(), std::vector<std::string> { "temp.jpg" });
}

} // namespace
} // namespace webshell
