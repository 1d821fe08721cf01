#include "platform/linux/ui/webkit_web_view.h"

#include "platform/ui/web_view_delegate.h"

#include "platform/json/json.h"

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

// The value as a JavaScript literal: its JSON text with every character
// outside ASCII escaped, so that nothing in a string can end the literal.
std::string scriptLiteral(const Json& value)
{
    return value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

// The shell's own script world in each page, and what it holds there: the
// dispatcher of events for the page's window. A page cannot reach the world,
// and its location is as unforgeable there as in the page's world.
constexpr char kShellWorld[] = "webshell";
constexpr char kPageEventDispatcher[] = R"js(
var WebShell = {
    // event: [origin, type, detail]
    dispatchPageEvent: function(event) {
        if (location.origin !== event[0])
            return false;
        window.dispatchEvent(new CustomEvent(event[1], { detail: event[2] }));
        return true;
    }
};
)js";

// A call of a named function with one JSON literal, and nothing around it,
// is a statement that JavaScriptCore runs without compiling it (its JSONP
// path). At one statement per message that matters, and it is why the event
// checks the origin in the dispatcher rather than in a wrapping block.
std::string pageEventStatement(const WebOrigin& origin, const std::string& type, const std::string& detail)
{
    return "WebShell.dispatchPageEvent(" + scriptLiteral(Json::array({ serializedOrigin(origin), type, detail }))
        + ");";
}

// The page compares its own origin, which no script can change or shadow
// (both location and location.origin are unforgeable), with the one the
// script is meant for, in the same evaluation that runs the script. The
// completion value says which branch ran: false, or what the other gives.
std::string pinnedStatements(const WebOrigin& origin, const std::string& statements)
{
    return "if (location.origin !== " + scriptLiteral(serializedOrigin(origin)) + ") {\nfalse;\n} else {\n" + statements
        + "true;\n}\n";
}

std::string pinnedExpression(const WebOrigin& origin, const std::string& expression)
{
    // The value goes out in an array, so that no value of the expression can
    // pass for the false of a page of another origin.
    return "location.origin !== " + scriptLiteral(serializedOrigin(origin)) + " ? false : [(" + expression + ")]";
}

bool isFalse(JSCValue* value)
{
    return value && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
}

GRef<JSCValue> evaluationResult(GObject* source, GAsyncResult* result, bool& cancelled)
{
    GUniqueOutPtr<GError> error;
    GRef<JSCValue> value
        = adoptGRef(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error.outPtr()));
    cancelled = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
    return value;
}

template <bool failureMeansElsewhere> void blockFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<std::vector<std::function<void()>>> didNotRun(
        static_cast<std::vector<std::function<void()>>*>(data));
    bool cancelled = false;
    const GRef<JSCValue> value = evaluationResult(source, result, cancelled);
    if (cancelled)
        return;
    // A block of statements that failed as a whole (it cannot even be
    // parsed) did find the page it was meant for; events fail only where the
    // dispatcher is missing, on a page that is no page of the web.
    if (value ? !isFalse(value.get()) : !failureMeansElsewhere)
        return;
    for (const auto& callback : *didNotRun) {
        if (callback)
            callback();
    }
}

void expressionFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<WebView::ScriptCompletion> completion(static_cast<WebView::ScriptCompletion*>(data));
    bool cancelled = false;
    const GRef<JSCValue> value = evaluationResult(source, result, cancelled);
    if (cancelled)
        return;
    WebView::ScriptValue outcome { !isFalse(value.get()), std::nullopt };
    if (value && jsc_value_is_array(value.get())) {
        const GRef<JSCValue> element = adoptGRef(jsc_value_object_get_property_at_index(value.get(), 0));
        if (element && !jsc_value_is_undefined(element.get()) && !jsc_value_is_null(element.get())) {
            GUnique<char> text(jsc_value_to_string(element.get()));
            if (text)
                outcome.text = text.get();
        }
    }
    (*completion)(std::move(outcome));
}

// WebKit's own view of the page's origin; nothing for a page without an http
// or https origin.
std::optional<WebOrigin> originOfPage(const char* uri)
{
    if (!uri)
        return std::nullopt;
    const CUnique<WebKitSecurityOrigin, webkit_security_origin_unref> origin(webkit_security_origin_new_for_uri(uri));
    const char* scheme = webkit_security_origin_get_protocol(origin.get());
    const char* host = webkit_security_origin_get_host(origin.get());
    const std::optional<int> defaultPort = scheme ? defaultPortOf(scheme) : std::nullopt;
    if (!defaultPort || !host || !*host)
        return std::nullopt;
    // Port 0 stands for the scheme's default.
    const int port = webkit_security_origin_get_port(origin.get());
    return WebOrigin { scheme, host, port ? port : *defaultPort };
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
    const CUnique<WebKitUserScript, webkit_user_script_unref> dispatcher(
        webkit_user_script_new_for_world(kPageEventDispatcher, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kShellWorld, nullptr, nullptr));
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(m_webView.get()), dispatcher.get());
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
    m_shellLoadRequested = true;
    webkit_web_view_load_uri(m_webView.get(), url.c_str());
}

void WebKitWebViewAdapter::runScript(
    const WebOrigin& origin, const std::string& script, std::function<void()> didNotRun)
{
    // A block and a catch per script keep one that throws from stopping the
    // next; its error had no reader anyway.
    schedule(ScriptWorld::Page, origin, "try {\n" + script + "\n} catch (e) { }\n", std::move(didNotRun));
}

void WebKitWebViewAdapter::dispatchPageEvent(
    const WebOrigin& origin, const std::string& type, const std::string& detail, std::function<void()> didNotRun)
{
    schedule(ScriptWorld::Shell, origin, pageEventStatement(origin, type, detail), std::move(didNotRun));
}

void WebKitWebViewAdapter::schedule(
    ScriptWorld world, const WebOrigin& origin, std::string statements, std::function<void()> didNotRun)
{
    // Scripts come many to a turn of the main loop (page messages, when a
    // handler answers a whole queue), and one evaluation costs the web
    // process a task. So the first of a turn goes at once, so that a lone
    // message waits for nothing, and the others of the turn go as one
    // evaluation when the loop turns.
    if (!m_joinedScriptsSource) {
        evaluateBlock(ScriptBlock { world, origin, std::move(statements), { std::move(didNotRun) } });
        m_joinedScriptsSource = g_idle_add_full(G_PRIORITY_DEFAULT, joinedScriptsDue, this, nullptr);
        return;
    }
    if (m_joinedScripts && (m_joinedScripts->world != world || m_joinedScripts->origin != origin))
        evaluateBlock(*std::exchange(m_joinedScripts, std::nullopt));
    if (!m_joinedScripts)
        m_joinedScripts = ScriptBlock { world, origin, {}, {} };
    m_joinedScripts->statements += statements;
    m_joinedScripts->didNotRun.push_back(std::move(didNotRun));
}

void WebKitWebViewAdapter::evaluateExpression(
    const WebOrigin& origin, const std::string& expression, ScriptCompletion completion)
{
    // Scripts run in the order they were asked for.
    evaluateJoinedScripts();
    const std::string script = pinnedExpression(origin, expression);
    webkit_web_view_evaluate_javascript(m_webView.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
        nullptr, m_cancellable.get(), expressionFinished, new ScriptCompletion(std::move(completion)));
}

void WebKitWebViewAdapter::evaluateBlock(ScriptBlock block)
{
    auto* didNotRun = new std::vector<std::function<void()>>(std::move(block.didNotRun));
    if (block.world == ScriptWorld::Shell) {
        // Each statement checks the origin itself.
        webkit_web_view_evaluate_javascript(m_webView.get(), block.statements.data(),
            static_cast<gssize>(block.statements.size()), kShellWorld, nullptr, m_cancellable.get(),
            blockFinished<true>, didNotRun);
        return;
    }
    const std::string script = pinnedStatements(block.origin, block.statements);
    webkit_web_view_evaluate_javascript(m_webView.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
        nullptr, m_cancellable.get(), blockFinished<false>, didNotRun);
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
    if (m_joinedScripts)
        evaluateBlock(*std::exchange(m_joinedScripts, std::nullopt));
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
        self->m_currentLoadStarter
            = std::exchange(self->m_shellLoadRequested, false) ? LoadStarter::Shell : LoadStarter::Page;
        if (self->m_delegate)
            self->m_delegate->didStartLoad();
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        self->m_committedOrigin = originOfPage(webkit_web_view_get_uri(self->webView()));
        if (self->m_delegate)
            self->m_delegate->didCommitLoad(self->m_currentLoadStarter);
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
