// The start-up floor: what any GTK 4 program that shows one page in
// WebKitGTK must do, and nothing of the shell. It opens a window of the
// shell's size with a web view and loads the URL it is given; the start-up
// timeline that bench/run preloads ends the process at the load's finish,
// as it ends the shell.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>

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
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));
    for (;;)
        g_main_context_iteration(nullptr, TRUE);
}
