#include "platform/app/window.h"
#include "shell/quit_sequence.h"
#include "shell/view_controller.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/test_platform.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::FakeApplication;
using testing::FakeWindow;
using testing::TestPlatform;

// The quit owner with the only two platform parts it uses.
struct QuitDoubles {
    FakeApplication application;
    FakeWindow window;
    QuitSequence quit { application, [this] { return static_cast<Window*>(&window); } };
};

TEST(Quit, FadesTheDelegatesWindowForOneSecondThenExitsWithZero)
{
    for (const bool finished : { true, false }) {
        SCOPED_TRACE(finished);
        QuitDoubles platform;

        platform.quit.exitApplication();
        EXPECT_EQ(platform.window.fadeDurations, std::vector<double> { 1.0 });
        EXPECT_TRUE(platform.application.calls.empty());

        platform.window.completions[0](finished);
        EXPECT_EQ(platform.application.calls, std::vector<std::string> { "exit:0" });
    }
}

TEST(Quit, ASecondRequestFadesAgainAndTheFirstCompletionExits)
{
    QuitDoubles platform;
    platform.quit.exitApplication();
    platform.quit.exitApplication();
    EXPECT_EQ(platform.window.fadeDurations, (std::vector<double> { 1.0, 1.0 }));

    platform.window.completions[0](false);
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "exit:0" });
}

TEST(Quit, WithoutAWindowExitsAtOnce)
{
    FakeApplication application;
    QuitSequence quit(application, [] { return static_cast<Window*>(nullptr); });
    quit.exitApplication();
    EXPECT_EQ(application.calls, std::vector<std::string> { "exit:0" });
}

TEST(Quit, TheScreenQuitsThroughTheDelegatesWindow)
{
    TestPlatform platform;
    ViewController screen(platform.environment());
    screen.exitApplication();
    ASSERT_EQ(platform.window.completions.size(), 1u);
    platform.window.completions[0](true);
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "exit:0" });
}

} // namespace
} // namespace webshell
