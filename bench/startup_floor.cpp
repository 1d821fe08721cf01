// The start-up floor: what any GTK 4 program that shows one page in
// WebKitGTK must do, and nothing of the shell. It opens a window of the
// shell's size with a web view, loads the URL it is given and ends the
// process at the load's finish, the point where the shell ends under
// WEBSHELL_BENCH_EXIT_AT_LOAD.

#include "platform/linux/glib_ref.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdio>

namespace {

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_FINISHED)
        _exit(0);
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer)
{
    std::fprintf(stderr, "startup-floor: %s: %s\n", uri, error->message);
    _exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: webshell-startup-floor URL\n");
        return 2;
    }
    gtk_init();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 450, 800);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    webshell::ScopedSignal loadChangedSignal(
        view, g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr));
    webshell::ScopedSignal loadFailedSignal(
        view, g_signal_connect(view, "load-failed", G_CALLBACK(loadFailed), nullptr));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));
    for (;;)
        g_main_context_iteration(nullptr, TRUE);
}
