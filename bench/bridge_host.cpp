// The bridge benchmarks' shell side: the shell's page bridge with its page
// script, over the shell's WebKitGTK web view, in a window. One native
// handler, "echo", answers every request at once with the data it received.

#include "bench/round_trip_page.h"
#include "platform/linux/webkit_web_view.h"
#include "shell/bridge/page_bridge.h"

int main(int argc, char** argv)
{
    using namespace webshell;
    const auto options = bench::parseRoundTripOptions(argc, argv, "webshell-bridge-host");
    gtk_init();
    WebKitWebViewAdapter webView(Rect { 0, 0, 450, 800 });
    PageBridge bridge(webView, WebOrigin { "http", "127.0.0.1", 8080 });
    bridge.registerHandler(
        "echo", [](const OptionalJson& data, PageBridge::ResponseCallback respond) { respond(data); });
    bench::showInWindow(GTK_WIDGET(webView.webView()));
    bench::runRoundTrips(webView.webView(), "shell", options);
}
