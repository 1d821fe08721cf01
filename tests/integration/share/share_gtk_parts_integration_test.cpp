#include "platform/linux/glib_ref.h"
#include "platform/linux/gtk_toast_presenter.h"
#include "platform/linux/resource_image_library.h"
#include "tests/integration/share/share_test_desktop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace webshell {
namespace {

using testing::ShareTestDesktop;

TEST(SharePicture, IsBundledWithTheApplication)
{
    ResourceImageLibrary library;
    const auto picture = library.imageNamed("1024-102429");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1024);
    EXPECT_EQ(picture->height, 1024);
    EXPECT_EQ(picture->rgb.size(), 1024u * 1024u * 3u);
    EXPECT_FALSE(library.imageNamed("1024-102428"));
    EXPECT_FALSE(library.imageNamed("../1024-102429"));
}

// Xvfb on a display of its own for the GTK tests, stopped at the end.
class ToastOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GUniqueOutPtr<GError> error;
        s_display = adoptGRef(
            g_subprocess_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                &error.outPtr(), "Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr));
        ASSERT_TRUE(s_display) << error->message;
        auto lines = adoptGRef(g_data_input_stream_new(g_subprocess_get_stdout_pipe(s_display.get())));
        GUnique<char> number(g_data_input_stream_read_line(lines.get(), nullptr, nullptr, &error.outPtr()));
        ASSERT_TRUE(number) << "Xvfb gave no display number";
        g_setenv("DISPLAY", (":" + std::string(number.get())).c_str(), TRUE);
        g_setenv("GDK_BACKEND", "x11", TRUE);
        g_setenv("GDK_DEBUG", "gl-disable", TRUE);
        g_setenv("GTK_A11Y", "none", TRUE);
        ASSERT_TRUE(gtk_init_check());
    }
    static void TearDownTestSuite()
    {
        if (s_display)
            g_subprocess_force_exit(s_display.get());
        s_display = {};
    }

    static inline GRef<GSubprocess> s_display;
};

TEST_F(ToastOnScreen, ShowsTheLatestTextThenGoesAway)
{
    GtkWidget* window = gtk_window_new();
    GtkWidget* overlay = gtk_overlay_new();
    gtk_window_set_child(GTK_WINDOW(window), overlay);
    gtk_window_present(GTK_WINDOW(window));
    {
        GtkToastPresenter toasts(GTK_OVERLAY(overlay));
        toasts.showToast("发送失败");
        toasts.showToast("分享成功");
        EXPECT_EQ(toasts.visibleTextForTesting(), "分享成功");
        int labels = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(overlay); child; child = gtk_widget_get_next_sibling(child))
            labels += GTK_IS_LABEL(child);
        EXPECT_EQ(labels, 1);

        EXPECT_TRUE(ShareTestDesktop::runMainLoopUntil([&] { return !toasts.visibleTextForTesting(); }));
        EXPECT_EQ(gtk_widget_get_first_child(overlay), nullptr);

        // Gone with its presenter, even while still on screen.
        toasts.showToast("分享失败");
    }
    EXPECT_EQ(gtk_widget_get_first_child(overlay), nullptr);
    gtk_window_destroy(GTK_WINDOW(window));
}

} // namespace
} // namespace webshell
