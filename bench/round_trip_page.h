#pragma once

// What the three round-trip programs share: a window with the web view,
// loading bench/round_trips.html under an http origin with the transport,
// pattern and count in its query, and reading the page's result from its
// title. The transport under test is the only thing they differ in.

#include "platform/linux/glib_ref.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace webshell::bench {

// The origin the page is loaded under; the shell's bridge trusts it (see
// bridge_host.cpp).
inline constexpr char kPageOrigin[] = "http://127.0.0.1:8080";

struct RoundTripOptions {
    std::string pagePath;
    std::string pattern;
    int count = 2000;
};

inline RoundTripOptions parseRoundTripOptions(int argc, char** argv, const char* program)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PAGE.html seq|burst [COUNT]\n", program);
        std::exit(2);
    }
    return { argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 2000 };
}

// A window of the shell's size holding the view, shown.
inline void showInWindow(GtkWidget* view)
{
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 450, 800);
    gtk_window_set_child(GTK_WINDOW(window), view);
    gtk_window_present(GTK_WINDOW(window));
}

// Loads the page for the transport and runs the main loop until the page
// reports; prints "RESULT ms=<milliseconds>" and ends the process.
[[noreturn]] inline void runRoundTrips(WebKitWebView* view, const char* transport, const RoundTripOptions& options)
{
    gchar* html = nullptr;
    GUniqueOutPtr<GError> error;
    if (!g_file_get_contents(options.pagePath.c_str(), &html, nullptr, &error.outPtr())) {
        std::fprintf(stderr, "%s: %s\n", options.pagePath.c_str(), error->message);
        _exit(2);
    }
    GUnique<char> page(html);
    const std::string uri = std::string(kPageOrigin) + "/round_trips.html?transport=" + transport
        + "&pattern=" + options.pattern + "&count=" + std::to_string(options.count);

    auto titleChanged = +[](GObject* object, GParamSpec*, gpointer) {
        const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
        if (!title)
            return;
        if (std::strncmp(title, "DONE ", 5) == 0) {
            std::printf("RESULT ms=%s\n", title + 5);
            std::fflush(stdout);
            _exit(0);
        }
        if (std::strncmp(title, "FAIL ", 5) == 0) {
            std::fprintf(stderr, "round trips failed: %s\n", title + 5);
            _exit(1);
        }
    };
    ScopedSignal titleSignal(view, g_signal_connect(view, "notify::title", G_CALLBACK(titleChanged), nullptr));
    // A transport that loses a message never reports; the run then fails
    // instead of hanging the benchmark.
    g_timeout_add_seconds(
        120,
        +[](gpointer) -> gboolean {
            std::fprintf(stderr, "round trips: no result after 120 seconds\n");
            _exit(1);
        },
        nullptr);
    webkit_web_view_load_html(view, page.get(), uri.c_str());
    for (;;)
        g_main_context_iteration(nullptr, TRUE);
}

} // namespace webshell::bench
