// Floor (b) of the bridge benchmarks: WebKit's own script message handler
// with a reply. The page posts each request to the handler "echo", and this
// program answers at once with the value it was given.

#include "bench/round_trip_page.h"

namespace {

using namespace webshell;

gboolean answer(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer)
{
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = bench::parseRoundTripOptions(argc, argv, "webshell-bridge-message-handler-floor");
    gtk_init();
    GtkWidget* view = webkit_web_view_new();
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
    ScopedSignal answerSignal(
        manager, g_signal_connect(manager, "script-message-with-reply-received::echo", G_CALLBACK(answer), nullptr));
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "echo", nullptr);
    bench::showInWindow(view);
    bench::runRoundTrips(WEBKIT_WEB_VIEW(view), "messageHandler", options);
}
