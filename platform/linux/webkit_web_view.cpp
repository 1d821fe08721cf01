#include "platform/linux/webkit_web_view.h"

#include <jsc/jsc.h>

#include <memory>
#include <utility>

namespace webshell {

namespace {

NavigationType navigationType(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
        break;
    }
    return NavigationType::Other;
}

struct PendingEvaluation {
    WebView::ScriptCompletion completion;
};

void evaluationFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingEvaluation> pending(static_cast<PendingEvaluation*>(data));
    GUniqueOutPtr<GError> error;
    GRef<JSCValue> value
        = adoptGRef(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error.outPtr()));
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    if (!pending->completion)
        return;
    std::optional<std::string> text;
    if (value && !jsc_value_is_undefined(value.get()) && !jsc_value_is_null(value.get())) {
        GUnique<char> string(jsc_value_to_string(value.get()));
        if (string)
            text = string.get();
    }
    pending->completion(std::move(text));
}

} // namespace

WebKitWebViewAdapter::WebKitWebViewAdapter(const Rect& frame)
    : m_frame(frame)
    , m_webView(WEBKIT_WEB_VIEW(webkit_web_view_new()))
    , m_cancellable(adoptGRef(g_cancellable_new()))
{
    gtk_widget_set_size_request(
        GTK_WIDGET(m_webView.get()), static_cast<int>(frame.width), static_cast<int>(frame.height));
    m_decidePolicySignal = ScopedSignal(
        m_webView.get(), g_signal_connect(m_webView.get(), "decide-policy", G_CALLBACK(decidePolicy), this));
    m_loadChangedSignal = ScopedSignal(
        m_webView.get(), g_signal_connect(m_webView.get(), "load-changed", G_CALLBACK(loadChanged), this));
    m_loadFailedSignal
        = ScopedSignal(m_webView.get(), g_signal_connect(m_webView.get(), "load-failed", G_CALLBACK(loadFailed), this));
}

WebKitWebViewAdapter::~WebKitWebViewAdapter()
{
    evaluateJoinedScripts();
    g_cancellable_cancel(m_cancellable.get());
}

void WebKitWebViewAdapter::setDelegate(WebViewDelegate* delegate)
{
    m_delegate = delegate;
}

void WebKitWebViewAdapter::setScalesPageToFit(bool scales)
{
    // WebKitGTK always lays a page out to the view's width and honours its
    // viewport; the nearest equivalent of scaling to fit is whole-page zoom
    // (not text-only) at a scale of 1, which the view can change on pinch.
    WebKitSettings* settings = webkit_web_view_get_settings(m_webView.get());
    webkit_settings_set_zoom_text_only(settings, !scales);
    webkit_web_view_set_zoom_level(m_webView.get(), 1.0);
}

void WebKitWebViewAdapter::setBounces(bool bounces)
{
    // WebKitGTK has no rubber-band overscroll of its own; the nearest
    // setting is smooth (kinetic) scrolling, which is what would carry a
    // scroll past the page's edge.
    webkit_settings_set_enable_smooth_scrolling(webkit_web_view_get_settings(m_webView.get()), bounces);
}

void WebKitWebViewAdapter::loadURL(const std::string& url)
{
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr))
        return;
    evaluateJoinedScripts();
    webkit_web_view_load_uri(m_webView.get(), url.c_str());
}

std::string WebKitWebViewAdapter::pageURL() const
{
    // Not webkit_web_view_get_uri(): that already names a page that is only
    // being requested (or has failed to load), while the page on screen,
    // which scripts run in, is still the committed one.
    return m_committedURL;
}

void WebKitWebViewAdapter::evaluateScript(const std::string& script, ScriptCompletion completion)
{
    // Scripts that want no answer (page messages, which come many to a turn
    // when a handler answers a whole queue) are joined: the first of a turn
    // of the main loop goes at once and as it is, so that a lone message
    // waits for nothing and costs nothing more, and the others of the turn
    // go as one evaluation when the loop turns, which costs the web process
    // one task where one per script costs a task each. A block and a catch
    // per joined script keep one that throws from stopping the next; its
    // error had no reader anyway.
    if (!completion) {
        if (m_joinedScriptsSource) {
            m_joinedScripts.append("try {\n").append(script).append("\n} catch (e) { }\n");
            return;
        }
        webkit_web_view_evaluate_javascript(m_webView.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
            nullptr, nullptr, nullptr, nullptr);
        m_joinedScriptsSource = g_idle_add_full(G_PRIORITY_DEFAULT, joinedScriptsDue, this, nullptr);
        return;
    }
    // Scripts run in the order they were asked for.
    evaluateJoinedScripts();
    webkit_web_view_evaluate_javascript(m_webView.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
        nullptr, m_cancellable.get(), evaluationFinished, new PendingEvaluation { std::move(completion) });
}

void WebKitWebViewAdapter::startWebProcess()
{
    // A view with a web process draws its empty page's background; one
    // without draws nothing, and the window shows through. A clear background
    // keeps it so until the first load.
    if (!m_heldBackBackground) {
        GdkRGBA background;
        webkit_web_view_get_background_color(m_webView.get(), &background);
        m_heldBackBackground = background;
        const GdkRGBA clear { 0, 0, 0, 0 };
        webkit_web_view_set_background_color(m_webView.get(), &clear);
    }
    // WebKit starts a view's web process for its first load or script. An
    // empty script makes no load event and commits no page. Its answer, a
    // value like any script's, makes WebKit set up the JavaScript context it
    // keeps in this process for script values (about 6 MiB, which a view
    // that never loads a page would not need): now, while the main thread
    // waits for the web process, rather than during the first load, at the
    // page bridge's first script.
    webkit_web_view_evaluate_javascript(m_webView.get(), "", 0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebKitWebViewAdapter::evaluateJoinedScripts()
{
    if (m_joinedScriptsSource)
        g_source_remove(std::exchange(m_joinedScriptsSource, 0));
    if (m_joinedScripts.empty())
        return;
    const std::string scripts = std::exchange(m_joinedScripts, {});
    webkit_web_view_evaluate_javascript(m_webView.get(), scripts.data(), static_cast<gssize>(scripts.size()), nullptr,
        nullptr, nullptr, nullptr, nullptr);
}

gboolean WebKitWebViewAdapter::joinedScriptsDue(gpointer data)
{
    auto* self = static_cast<WebKitWebViewAdapter*>(data);
    self->m_joinedScriptsSource = 0;
    self->evaluateJoinedScripts();
    return G_SOURCE_REMOVE;
}

gboolean WebKitWebViewAdapter::decidePolicy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* self = static_cast<WebKitWebViewAdapter*>(data);
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!self->m_delegate) {
        // The page bridge's signal URLs name no resource; without the bridge
        // to answer them they are still never loaded.
        if (g_str_has_prefix(uri, "shellbridge:")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    NavigationRequest navigation { uri, navigationType(webkit_navigation_action_get_navigation_type(action)) };
    if (self->m_delegate->shouldStartLoad(navigation))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

void WebKitWebViewAdapter::loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<WebKitWebViewAdapter*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        if (const auto background = std::exchange(self->m_heldBackBackground, std::nullopt))
            webkit_web_view_set_background_color(self->webView(), &*background);
        self->m_loadFailed = false;
        if (self->m_delegate)
            self->m_delegate->didStartLoad();
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        const char* uri = webkit_web_view_get_uri(self->webView());
        self->m_committedURL = uri ? uri : "";
    } else if (event == WEBKIT_LOAD_FINISHED) {
        if (!self->m_loadFailed && self->m_delegate)
            self->m_delegate->didFinishLoad();
    }
}

gboolean WebKitWebViewAdapter::loadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer data)
{
    auto* self = static_cast<WebKitWebViewAdapter*>(data);
    self->m_loadFailed = true;
    if (self->m_delegate)
        self->m_delegate->didFailLoad(error ? error->message : "");
    // Handled: WebKit shows no error page of its own, and the view keeps
    // what it had.
    return TRUE;
}

} // namespace webshell
