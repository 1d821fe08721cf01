// Floor (a) of the bridge benchmarks: the bare iframe-signal loop. The page
// queues plain texts and loads the signal URL in a hidden frame; this program
// refuses that load, fetches the queue with one script evaluation and hands
// each text back with one evaluation of its own. No JSON, no escaping, no
// handler table: only what the signal protocol costs on the platform.

#include "bench/round_trip_page.h"

#include <jsc/jsc.h>

#include <string_view>

namespace {

using namespace webshell;

void deliverFetched(GObject* view, GAsyncResult* result, gpointer)
{
    GUniqueOutPtr<GError> error;
    GRef<JSCValue> value
        = adoptGRef(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error.outPtr()));
    if (!value)
        return;
    GUnique<char> text(jsc_value_to_string(value.get()));
    std::string_view queue(text.get());
    while (!queue.empty()) {
        const std::size_t comma = queue.find(',');
        const std::string statement = "floorDeliver('" + std::string(queue.substr(0, comma)) + "');";
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), statement.data(),
            static_cast<gssize>(statement.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
        queue = comma == std::string_view::npos ? std::string_view() : queue.substr(comma + 1);
    }
}

gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!g_str_has_prefix(uri, "floorsignal:"))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    static constexpr char fetch[] = "floorFetch();";
    webkit_web_view_evaluate_javascript(
        view, fetch, sizeof fetch - 1, nullptr, nullptr, nullptr, deliverFetched, nullptr);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = bench::parseRoundTripOptions(argc, argv, "webshell-bridge-signal-floor");
    gtk_init();
    GtkWidget* view = webkit_web_view_new();
    ScopedSignal policySignal(view, g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr));
    bench::showInWindow(view);
    bench::runRoundTrips(WEBKIT_WEB_VIEW(view), "signal", options);
}
