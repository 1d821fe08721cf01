#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/ui/web_view.h"
#include "platform/ui/web_view_delegate.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webshell {

// The web view on WebKitGTK: navigation questions come from "decide-policy",
// load events from "load-changed" and "load-failed".
class WebKitWebViewAdapter final : public WebView {
public:
    explicit WebKitWebViewAdapter(const Rect& frame);
    ~WebKitWebViewAdapter() override;

    WebKitWebViewAdapter(const WebKitWebViewAdapter&) = delete;
    WebKitWebViewAdapter& operator=(const WebKitWebViewAdapter&) = delete;

    void setDelegate(WebViewDelegate* delegate) override;
    void setScalesPageToFit(bool scales) override;
    void setBounces(bool bounces) override;
    Rect frame() const override { return m_frame; }
    void loadURL(const std::string& url) override;
    std::optional<WebOrigin> pageOrigin() const override { return m_committedOrigin; }
    void runScript(const WebOrigin& origin, const std::string& script, std::function<void()> didNotRun) override;
    void dispatchPageEvent(const WebOrigin& origin, const std::string& type, const std::string& detail,
        std::function<void()> didNotRun) override;
    void evaluateExpression(
        const WebOrigin& origin, const std::string& expression, ScriptCompletion completion) override;

    // Starts the view's web process now rather than at its first load, so
    // that it comes up while the caller is still busy. Nothing of it shows:
    // no event reaches the delegate, and the view stays as undrawn as a view
    // without a web process until its first load starts.
    void startWebProcess();

    WebKitWebView* webView() const { return m_webView.get(); }

private:
    // The page's own script world, or the shell's.
    enum class ScriptWorld { Page, Shell };

    // Statements for one origin and world, and what to call for each when the
    // page turns out to be of another origin.
    struct ScriptBlock {
        ScriptWorld world;
        WebOrigin origin;
        std::string statements;
        std::vector<std::function<void()>> didNotRun;
    };

    void schedule(ScriptWorld world, const WebOrigin& origin, std::string statements, std::function<void()> didNotRun);
    void evaluateBlock(ScriptBlock block);
    void evaluateJoinedScripts();
    static gboolean joinedScriptsDue(gpointer data);
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void loadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, char* failingURI, GError*, gpointer);

    Rect m_frame;
    GRef<WebKitWebView> m_webView;
    // Cancelled when the adapter goes away, so that no script completion
    // reaches a destroyed adapter.
    GRef<GCancellable> m_cancellable;
    WebViewDelegate* m_delegate = nullptr;
    // Statements asked for in this turn of the main loop after its first, to
    // be evaluated as one.
    std::optional<ScriptBlock> m_joinedScripts;
    guint m_joinedScriptsSource = 0;
    // WebKit reports a finished load after a failed one; the delegate hears
    // only one of the two.
    bool m_loadFailed = false;
    // A load asked for by loadURL that has not started yet, and who started
    // the load under way.
    bool m_shellLoadRequested = false;
    LoadStarter m_currentLoadStarter = LoadStarter::Page;
    // The background the page is drawn on, held back while a web process
    // started ahead of the first load would draw it on an empty view.
    std::optional<GdkRGBA> m_heldBackBackground;
    // The origin of the main frame's page as of its last commit. Same-document
    // changes (fragments, history.pushState) keep the origin and are not
    // followed.
    std::optional<WebOrigin> m_committedOrigin;
    ScopedSignal m_decidePolicySignal;
    ScopedSignal m_loadChangedSignal;
    ScopedSignal m_loadFailedSignal;
};

} // namespace webshell
