/*
 * Tests for QuitSequence, which on exitApplication fades the window its getter returns for one
 * second and asks the application to quit with code 0 when the fade completes, or at once when
 * there is no window. Fakes record fade durations, completion callbacks and application calls. One
 * case uses the real WindowFade over a manual main loop to check the timing.
 */
#include "platform/app/window.h"
#include "shell/quit_sequence.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/manual_main_loop.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::FakeApplication;
using testing::FakeFadeCanvas;
using testing::FakeWindow;
using testing::ManualMainLoop;

// The application delegate's window as the quit sequence reads it.
std::function<Window*()> theWindow(Window* window)
{
    // Captures the pointer by value, so the getter returns the same window, or null, on every
    // call.
    return [window] { return window; };
}

TEST(Quit, FadesTheDelegatesWindowForOneSecondThenExitsWithZero)
{
    for (const bool finished : { true, false }) {
        SCOPED_TRACE(finished);
        FakeApplication application;
        FakeWindow window;
        QuitSequence quit(application, theWindow(&window));

        quit.exitApplication();
        EXPECT_EQ(window.fadeDurations, std::vector<double> { 1.0 });
        EXPECT_TRUE(application.calls.empty());

        // The exit follows the completion whether or not the fade reports that it finished.
        window.completions[0](finished);
        EXPECT_EQ(application.calls, std::vector<std::string> { "quit:0" });
    }
}

TEST(Quit, ASecondRequestFadesAgainAndTheFirstCompletionExits)
{
    FakeApplication application;
    FakeWindow window;
    QuitSequence quit(application, theWindow(&window));
    quit.exitApplication();
    quit.exitApplication();
    EXPECT_EQ(window.fadeDurations, (std::vector<double> { 1.0, 1.0 }));

    // Two requests start two fades, and completing only the first already quits once.
    window.completions[0](false);
    EXPECT_EQ(application.calls, std::vector<std::string> { "quit:0" });
}

TEST(Quit, RequestsThatKeepComingEndTheApplicationOneSecondAfterTheFirst)
{
    using namespace std::chrono_literals;
    FakeApplication application;
    ManualMainLoop loop;
    FakeFadeCanvas canvas;
    WindowFade window(canvas, loop, loop);
    QuitSequence quit(application, theWindow(&window));

    // The second request at 600 ms does not push the end back: the quit comes at 1000 ms, one
    // second after the first request, not at 1600 ms.
    for (const auto at : { 0ms, 600ms }) {
        loop.advanceTo(at);
        quit.exitApplication();
    }
    loop.advanceTo(999ms);
    EXPECT_TRUE(application.calls.empty());
    loop.advanceTo(1000ms);
    EXPECT_EQ(application.calls, std::vector<std::string> { "quit:0" });
}

TEST(Quit, WithoutAWindowExitsAtOnce)
{
    FakeApplication application;
    QuitSequence quit(application, theWindow(nullptr));
    quit.exitApplication();
    EXPECT_EQ(application.calls, std::vector<std::string> { "quit:0" });
}

} // namespace
} // namespace webshell
