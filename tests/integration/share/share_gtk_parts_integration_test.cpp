/*
 * Checks two GTK-side pieces of sharing: the resource image library, which finds the bundled share
 * picture by exact name, and the toast presenter, which puts its text as a label into a
 * GtkOverlay. The toast suite needs a display and initialised GTK, which it sets up once for the
 * suite.
 */
#include "platform/linux/glib_ref.h"
#include "platform/linux/gtk_toast_presenter.h"
#include "platform/linux/resource_image_library.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace webshell {
namespace {

TEST(SharePicture, IsBundledWithTheApplication)
{
    ResourceImageLibrary library;
    const auto picture = library.imageNamed("1024-102429");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1024);
    EXPECT_EQ(picture->height, 1024);
    // Three bytes per pixel and no row padding: 1024 × 1024 × 3 = 3,145,728 bytes.
    EXPECT_EQ(picture->rgb.size(), 1024u * 1024u * 3u);
    // A name one character off and the same name behind "../" both come back empty.
    EXPECT_FALSE(library.imageNamed("1024-102428"));
    EXPECT_FALSE(library.imageNamed("../1024-102429"));
}

class ToastOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(testing::IntegrationEnvironment::instance().requireDisplay());
        // gtk_init_check opens the default display, so a display must be available first.
        ASSERT_TRUE(gtk_init_check());
    }
};

TEST_F(ToastOnScreen, ShowsTheLatestTextThenGoesAway)
{
    testing::FinalizationWatch gone;
    GtkWidget* window = gtk_window_new();
    GtkWidget* overlay = gtk_overlay_new();
    gone.watch(window);
    gone.watch(overlay);
    gtk_window_set_child(GTK_WINDOW(window), overlay);
    gtk_window_present(GTK_WINDOW(window));
    {
        // The presenter lives only in this block, so it can be destroyed while a toast is still
        // shown.
        GtkToastPresenter toasts(GTK_OVERLAY(overlay));
        toasts.showToast("发送失败");
        // The second toast replaces the first, so the loop below expects exactly one label among
        // the overlay's children.
        toasts.showToast("分享成功");
        EXPECT_EQ(toasts.visibleTextForTesting(), "分享成功");
        int labels = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(overlay); child;
             child = gtk_widget_get_next_sibling(child)) {
            labels += GTK_IS_LABEL(child);
            gone.watch(child);
        }
        EXPECT_EQ(labels, 1);

        // Waits for the toast's own timeout; its label then leaves the overlay.
        EXPECT_TRUE(testing::runMainLoopUntil([&] { return !toasts.visibleTextForTesting(); }));
        EXPECT_EQ(gtk_widget_get_first_child(overlay), nullptr);

        // Gone with its presenter, even while still on screen.
        toasts.showToast("分享失败");
    }
    EXPECT_EQ(gtk_widget_get_first_child(overlay), nullptr);
    gtk_window_destroy(GTK_WINDOW(window));
}

} // namespace
} // namespace webshell
