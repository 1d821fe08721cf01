/*
 * Checks on a real display that GtkWindowFader takes a presented window to zero opacity and then
 * shrinks it, and that two overlapping fade requests each get their completion exactly once, in
 * the order they were made, both reporting a finished fade. The fader, its main loop and its clock
 * live in an inner scope, so the completions and the window are checked after all three are gone.
 */
#include "platform/app/clock.h"
#include "platform/linux/app/glib_main_loop.h"
#include "platform/linux/ui/gtk_window_fader.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace webshell {
namespace {

using testing::IntegrationEnvironment;
using testing::runMainLoopUntil;

// The window's default size. The test waits until GTK reports this width before fading, so the
// later shrink check compares against a real starting size.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

TEST(GtkWindowFader, FadesOutShrinksAndCompletesEveryRequestOnce)
{
    ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
    ASSERT_TRUE(gtk_init_check());
    testing::FinalizationWatch gone;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gone.watch(window);
    gtk_window_set_default_size(window, kWidth, kHeight);
    gtk_window_present(window);
    ASSERT_TRUE(runMainLoopUntil([&] { return gtk_widget_get_width(GTK_WIDGET(window)) == kWidth; }));

    std::vector<std::string> completions;
    {
        GLibMainLoop mainLoop;
        SteadyClock clock;
        GtkWindowFader fader(window, mainLoop, clock);
        // The completion's flag tells a finished fade from one cut short, so a wrong flag shows up
        // as a different string in the vector.
        fader.fadeOut(0.3, [&](bool finished) { completions.push_back(finished ? "first" : "first cut short"); });
        ASSERT_TRUE(runMainLoopUntil([&] { return gtk_widget_get_opacity(GTK_WIDGET(window)) < 1; }));
        EXPECT_TRUE(completions.empty());

        // A second request during the fade starts it again from where the
        // window is; the first request still completes, at its own time.
        fader.fadeOut(0.3, [&](bool finished) { completions.push_back(finished ? "second" : "second cut short"); });
        // Both completions must arrive, the first one included, even though the second request
        // restarted the fade.
        ASSERT_TRUE(runMainLoopUntil([&] { return completions.size() == 2; }));
    }
    EXPECT_EQ(completions, (std::vector<std::string> { "first", "second" }));
    // The opacity is read after the fader is destroyed, so the last fade step has stayed on the
    // window.
    EXPECT_EQ(gtk_widget_get_opacity(GTK_WIDGET(window)), 0);
    EXPECT_TRUE(runMainLoopUntil([&] {
        return gtk_widget_get_width(GTK_WIDGET(window)) < kWidth && gtk_widget_get_height(GTK_WIDGET(window)) < kHeight;
    }));
    gtk_window_destroy(window);
}

} // namespace
} // namespace webshell
