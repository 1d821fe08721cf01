#include "platform/app/window.h"
#include "shell/view_controller.h"
#include "tests/support/doubles/manual_main_loop.h"
#include "tests/support/doubles/test_platform.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::FakeFadeCanvas;
using testing::ManualMainLoop;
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
        EXPECT_EQ(platform.application.calls, std::vector<std::string> { "quit:0" });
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
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "quit:0" });
}

TEST(Quit, RequestsThatKeepComingEndTheApplicationOneSecondAfterTheFirst)
{
    using namespace std::chrono_literals;
    TestPlatform platform;
    ManualMainLoop loop;
    FakeFadeCanvas canvas;
    WindowFade window(canvas, loop, loop);
    auto environment = platform.environment();
    environment.window = [&window]() -> Window* { return &window; };
    ViewController screen(environment);

    for (const auto at : { 0ms, 600ms }) {
        loop.advanceTo(at);
        screen.exitApplication();
    }
    loop.advanceTo(999ms);
    EXPECT_TRUE(platform.application.calls.empty());
    loop.advanceTo(1000ms);
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "quit:0" });
}

TEST(Quit, WithoutAWindowExitsAtOnce)
{
    TestPlatform platform;
    auto environment = platform.environment();
    environment.window = [] { return static_cast<Window*>(nullptr); };
    ViewController screen(environment);
    screen.exitApplication();
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "quit:0" });
}

} // namespace
} // namespace webshell
