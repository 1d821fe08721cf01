#include "platform/ui/progress_overlay.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(OverlayErrorDuration, IsTheLongerOfFiveSecondsAndPerCharacterTime)
{
    using std::chrono::milliseconds;
    // Seven characters of CJK text: 0.5 + 0.42 s, so the 5 s floor applies.
    EXPECT_EQ(errorDisplayDuration("上传图片失败！"), milliseconds(5000));
    EXPECT_EQ(errorDisplayDuration(""), milliseconds(5000));
    // 100 characters: 0.5 + 6 s.
    EXPECT_EQ(errorDisplayDuration(std::string(100, 'x')), milliseconds(6500));
    // Characters, not bytes: 100 three-byte characters take as long as 100 ASCII ones.
    std::string cjk;
    for (int i = 0; i < 100; ++i)
        cjk += "错";
    EXPECT_EQ(errorDisplayDuration(cjk), milliseconds(6500));
}

} // namespace
} // namespace webshell
