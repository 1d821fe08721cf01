#include "platform/app/window.h"
#include "shell/view_controller.h"
#include "tests/support/doubles/test_platform.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::TestPlatform;

TEST(Quit, FadesTheDelegatesWindowForOneSecondThenExitsWithZero)
{
    for (const bool finished : { true, false }) {
        SCOPED_TRACE(finished);
        TestPlatform platform;
        ViewController screen(platform.environment());

        screen.exitApplication();
        EXPECT_EQ(platform.window.fadeDurations, std::vector<double> { 1.0 });
        EXPECT_TRUE(platform.application.calls.empty());

        platform.window.completions[0](finished);
        EXPECT_EQ(platform.application.calls, std::vector<std::string> { "exit:0" });
    }
}

TEST(Quit, ASecondRequestFadesAgainAndTheFirstCompletionExits)
{
    TestPlatform platform;
    ViewController screen(platform.environment());
    screen.exitApplication();
    screen.exitApplication();
    EXPECT_EQ(platform.window.fadeDurations, (std::vector<double> { 1.0, 1.0 }));

    platform.window.completions[0](false);
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "exit:0" });
}

TEST(Quit, WithoutAWindowExitsAtOnce)
{
    TestPlatform platform;
    auto environment = platform.environment();
    environment.window = [] { return static_cast<Window*>(nullptr); };
    ViewController screen(environment);
    screen.exitApplication();
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "exit:0" });
}

} // namespace
} // namespace webshell
