#include "platform/linux/ui/gtk_progress_overlay.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace webshell {
namespace {

using testing::runMainLoopUntil;

// The widget the overlay fades: the one child it adds to the window's overlay.
GtkWidget* overlayBox(GtkWidget* overlay)
{
    GtkWidget* box = gtk_widget_get_last_child(overlay);
    return box && GTK_IS_BOX(box) ? box : nullptr;
}

TEST(GtkProgressOverlay, ErrorFadesOutUnlessShownAgain)
{
    ASSERT_TRUE(testing::IntegrationEnvironment::instance().requireDisplay());
    ASSERT_TRUE(gtk_init_check());
    testing::FinalizationWatch gone;
    GtkWidget* window = gtk_window_new();
    GtkWidget* overlay = gtk_overlay_new();
    gone.watch(window);
    gtk_window_set_child(GTK_WINDOW(window), overlay);
    gtk_window_present(GTK_WINDOW(window));
    {
        GtkProgressOverlay progress(GTK_OVERLAY(overlay));
        GtkWidget* box = overlayBox(overlay);
        ASSERT_TRUE(box);

        progress.showError("上传失败");
        EXPECT_EQ(progress.stateForTesting(), "error:上传失败");
        ASSERT_TRUE(runMainLoopUntil([&] { return gtk_widget_get_opacity(box) < 1; }));

        // Shown again during the fade: the fade stops and the box is opaque.
        progress.show("上传中");
        EXPECT_EQ(gtk_widget_get_opacity(box), 1.0);
        EXPECT_FALSE(runMainLoopUntil([&] { return gtk_widget_get_opacity(box) < 1; }, std::chrono::milliseconds(500)));
        EXPECT_EQ(progress.stateForTesting(), "progress:上传中");

        progress.showError("上传失败");
        ASSERT_TRUE(runMainLoopUntil([&] { return progress.stateForTesting().empty(); }));

        // Gone with its owner, even in the middle of a fade.
        progress.showError("上传失败");
        ASSERT_TRUE(runMainLoopUntil([&] { return gtk_widget_get_opacity(box) < 1; }));
    }
    gtk_window_destroy(GTK_WINDOW(window));
}

} // namespace
} // namespace webshell
