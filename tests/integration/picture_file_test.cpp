// Pictures from the photo library of any size: what the shell can hold is
// loaded whole, a larger one reduced, and one that no decoder could hold
// within reason not at all.

#include "platform/linux/glib_ref.h"
#include "platform/linux/picture_file.h"
#include "tests/integration/png_file.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(PictureFile, LoadsWhatFitsWholeReducesWhatIsLargerAndRefusesWhatIsHuge)
{
    struct Size {
        int width;
        int height;
    };
    struct {
        const char* name;
        Size file;
        std::optional<Size> loaded;
    } cases[] = {
        { "12 MP camera photo", { 4032, 3024 }, Size { 4032, 3024 } },
        { "wider than cairo draws", { 40000, 2 }, Size { 8192, 1 } },
        { "tall panorama", { 3000, 12000 }, Size { 2048, 8192 } },
        { "largest that is decoded", { 8192, 8192 }, Size { 4096, 4096 } },
        { "one row beyond", { 8192, 8193 }, std::nullopt },
        { "400 MP", { 20000, 20000 }, std::nullopt },
    };
    testing::TemporaryDirectory folder;
    for (const auto& c : cases) {
        const std::string path = folder / "picture.png";
        ASSERT_TRUE(testing::writeWhitePNG(path, c.file.width, c.file.height)) << c.name;
        auto file = adoptGRef(g_file_new_for_path(path.c_str()));

        const auto picture = loadPicture(file.get());
        ASSERT_EQ(picture.has_value(), c.loaded.has_value()) << c.name;
        if (!picture)
            continue;
        EXPECT_EQ(picture->width, c.loaded->width) << c.name;
        EXPECT_EQ(picture->height, c.loaded->height) << c.name;
        EXPECT_EQ(picture->rgb.size(), std::size_t(c.loaded->width) * c.loaded->height * 3) << c.name;
        EXPECT_EQ(picture->rgb.front(), 255) << c.name;
        EXPECT_EQ(picture->rgb.back(), 255) << c.name;
    }
}

} // namespace
} // namespace webshell
