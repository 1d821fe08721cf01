#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/web_view.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <optional>
#include <string>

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
    std::string pageURL() const override;
    void evaluateScript(const std::string& script, ScriptCompletion completion) override;

    // Starts the view's web process now rather than at its first load, so
    // that it comes up while the caller is still busy. Nothing of it shows:
    // no event reaches the delegate, and the view stays as undrawn as a view
    // without a web process until its first load starts.
    void startWebProcess();

    WebKitWebView* webView() const { return m_webView.get(); }

private:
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
    // Scripts without a completion asked for in this turn of the main loop,
    // each in a block of its own, to be evaluated as one.
    std::string m_joinedScripts;
    guint m_joinedScriptsSource = 0;
    // WebKit reports a finished load after a failed one; the delegate hears
    // only one of the two.
    bool m_loadFailed = false;
    // The background the page is drawn on, held back while a web process
    // started ahead of the first load would draw it on an empty view.
    std::optional<GdkRGBA> m_heldBackBackground;
    // The URL of the main frame's page as of its last commit. Same-document
    // changes (fragments, history.pushState) keep the origin and are not
    // followed.
    std::string m_committedURL;
    ScopedSignal m_decidePolicySignal;
    ScopedSignal m_loadChangedSignal;
    ScopedSignal m_loadFailedSignal;
};

} // namespace webshell
