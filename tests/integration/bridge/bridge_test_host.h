#pragma once

#include "platform/json/json.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/ui/webkit_web_view.h"
#include "platform/ui/web_view_delegate.h"
#include "shell/bridge/page_bridge.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/finalization_watch.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webshell::testing {

// The web view as the bridge uses it, recording what the bridge evaluates and
// what the page's queue gave at each fetch.
class RecordingWebView final : public WebView {
public:
    explicit RecordingWebView(WebView& inner)
        : m_inner(inner)
    {
    }

    void setDelegate(WebViewDelegate* delegate) override { m_inner.setDelegate(delegate); }
    void setScalesPageToFit(bool scales) override { m_inner.setScalesPageToFit(scales); }
    void setBounces(bool bounces) override { m_inner.setBounces(bounces); }
    Rect frame() const override { return m_inner.frame(); }
    void loadURL(const std::string& url) override { m_inner.loadURL(url); }
    std::optional<WebOrigin> pageOrigin() const override { return m_inner.pageOrigin(); }
    void runScript(const WebOrigin& origin, const std::string& script, std::function<void()> didNotRun) override;
    void dispatchPageEvent(const WebOrigin& origin, const std::string& type, const std::string& detail,
        std::function<void()> didNotRun) override;
    void evaluateExpression(
        const WebOrigin& origin, const std::string& expression, ScriptCompletion completion) override;

    std::vector<std::string> evaluatedScripts;
    std::vector<std::optional<std::string>> fetchedQueues;

private:
    WebView& m_inner;
};

// A window with a WebKitGTK web view and a page bridge on it, as the screen
// sets them up. Pages report to the test through the native handler "report".
class BridgeTestHost final : private WebViewDelegate {
public:
    explicit BridgeTestHost(const WebOrigin& trustedOrigin);
    ~BridgeTestHost();
    BridgeTestHost(const BridgeTestHost&) = delete;
    BridgeTestHost& operator=(const BridgeTestHost&) = delete;

    PageBridge& bridge() { return *m_bridge; }
    RecordingWebView& webView() { return m_recordingWebView; }

    // Loads the URL and runs the main loop until the page has finished loading.
    ::testing::AssertionResult loadPage(const std::string& url);
    // Runs the main loop until the condition holds; fails after a generous
    // limit, which only guards against a hang.
    ::testing::AssertionResult runUntil(const std::function<bool()>& condition);
    ::testing::AssertionResult waitForReports(std::size_t count);

    // Evaluates a script in whatever page is there, outside the bridge.
    void runInPage(const std::string& script);
    // The value of an expression in whatever page is there, as text.
    std::optional<std::string> valueInPage(const std::string& expression);

    std::vector<OptionalJson> reports;

private:
    bool shouldStartLoad(const NavigationRequest&) override { return true; }
    void didStartLoad() override { m_loadFinished = false; }
    void didFinishLoad() override { m_loadFinished = true; }
    void didFailLoad(const std::string&) override { m_loadFinished = true; }

    // First, so that it looks once all the rest is gone.
    FinalizationWatch m_gone;
    WebKitWebViewAdapter m_webView;
    RecordingWebView m_recordingWebView { m_webView };
    GtkWindow* m_window = nullptr;
    std::unique_ptr<PageBridge> m_bridge;
    bool m_loadFinished = false;
};

// A page that asks for the bridge and runs readyCode in its ready function,
// with `bridge` and `report(value)` in scope.
std::string bridgePage(const std::string& readyCode, const std::string& headCode = {});

} // namespace webshell::testing
