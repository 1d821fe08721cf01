/*
 * Tests WindowFade, which animates a window out on a canvas along the ease-in-ease-out curve,
 * driven by a manually advanced main loop. Each fadeOut request keeps its own deadline, its start
 * plus its duration, even when requests overlap. A later request restarts the animation from the
 * window's current state, and destroying the fade stops all further drawing and completions.
 * Fading bundles the loop, canvas and fade and records each completion with the loop time it ran
 * at.
 */
#include "platform/ui/window_fade.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/manual_main_loop.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using namespace std::chrono_literals;
using testing::FakeFadeCanvas;
using testing::ManualMainLoop;

// The request's number and the time its completion ran.
using Completion = std::pair<int, std::chrono::milliseconds>;

struct Fading {
    void request(int number, double seconds)
    {
        // Each completion must report that the fade finished and is stored with its request number
        // and loop time.
        fade.fadeOut(seconds, [this, number](bool finished) {
            EXPECT_TRUE(finished);
            completions.emplace_back(number, loop.elapsed());
        });
    }

    ManualMainLoop loop;
    FakeFadeCanvas canvas;
    // Declared after the loop and the canvas, so both exist before the fade takes references to
    // them.
    WindowFade fade { canvas, loop, loop };
    std::vector<Completion> completions;
};

TEST(WindowFade, EachCompletionRunsAtItsOwnRequestsDeadline)
{
    struct Request {
        std::chrono::milliseconds at;
        double seconds;
    };
    // Completions come in deadline order: a 0.2 s request at 100 ms finishes at 300 ms, before the
    // 1 s request started at 0. A zero duration completes at once, at 0 ms.
    struct {
        const char* name;
        std::vector<Request> requests;
        std::vector<Completion> completions;
    } cases[] = {
        { "one request", { { 0ms, 1.0 } }, { { 0, 1000ms } } },
        { "four requests 0.6 s apart", { { 0ms, 1.0 }, { 600ms, 1.0 }, { 1200ms, 1.0 }, { 1800ms, 1.0 } },
            { { 0, 1000ms }, { 1, 1600ms }, { 2, 2200ms }, { 3, 2800ms } } },
        { "a shorter request after a longer one", { { 0ms, 1.0 }, { 100ms, 0.2 } }, { { 1, 300ms }, { 0, 1000ms } } },
        { "two requests at once", { { 0ms, 1.0 }, { 0ms, 1.0 } }, { { 0, 1000ms }, { 1, 1000ms } } },
        { "no duration", { { 0ms, 0.0 } }, { { 0, 0ms } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fading fading;
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            fading.loop.advanceTo(c.requests[i].at);
            fading.request(int(i), c.requests[i].seconds);
        }
        // Ten seconds is past every deadline in the table.
        fading.loop.advanceTo(10s);
        EXPECT_EQ(fading.completions, c.completions);
    }
}

TEST(WindowFade, ALaterRequestStartsThePictureAgainFromWhereTheWindowIs)
{
    Fading fading;
    const FadeFrame& window = fading.canvas.frame;
    fading.request(0, 1.0);
    // Halfway through the ease-in-ease-out, half of the change is done.
    fading.loop.advanceTo(500ms);
    EXPECT_NEAR(window.opacity, 0.5, 0.02);
    EXPECT_NEAR(window.width, 200, 5);
    EXPECT_NEAR(window.height, 150, 5);

    // The second request starts from 0.5 and 200 at 500 ms; by 1000 ms it is halfway, so opacity
    // is 0.25 and width 100, while the first request still completes at its own 1000 ms.
    fading.request(1, 1.0);
    fading.loop.advanceTo(1000ms);
    EXPECT_EQ(fading.completions, (std::vector<Completion> { { 0, 1000ms } }));
    EXPECT_NEAR(window.opacity, 0.25, 0.02);
    EXPECT_NEAR(window.width, 100, 5);

    fading.loop.advanceTo(1500ms);
    EXPECT_EQ(fading.completions, (std::vector<Completion> { { 0, 1000ms }, { 1, 1500ms } }));
    // At the second deadline the window has reached opacity 0 and zero size.
    EXPECT_EQ(window, (FadeFrame { 0, 0, 0 }));
}

TEST(WindowFade, NothingRunsOnceTheFadeIsGone)
{
    ManualMainLoop loop;
    FakeFadeCanvas canvas;
    bool completed = false;
    {
        // The fade is destroyed halfway through: after that neither the completion nor any further
        // frame change happens.
        WindowFade fade(canvas, loop, loop);
        fade.fadeOut(1.0, [&](bool) { completed = true; });
        loop.advanceTo(500ms);
    }
    const FadeFrame left = canvas.frame;
    loop.advanceTo(2s);
    EXPECT_FALSE(completed);
    EXPECT_EQ(canvas.frame, left);
}

} // namespace
} // namespace webshell
