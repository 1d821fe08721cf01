#include "tests/integration/bridge/bridge_test_host.h"

#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace webshell::testing {

namespace {

constexpr char kFetchStatement[] = "ShellBridge._fetchQueue();";
constexpr auto kHangLimit = std::chrono::seconds(60);

} // namespace

void RecordingWebView::evaluateScript(const std::string& script, ScriptCompletion completion)
{
    evaluatedScripts.push_back(script);
    if (script != kFetchStatement) {
        m_inner.evaluateScript(script, std::move(completion));
        return;
    }
    m_inner.evaluateScript(script, [this, completion = std::move(completion)](std::optional<std::string> text) {
        fetchedQueues.push_back(text);
        completion(std::move(text));
    });
}

BridgeTestHost::BridgeTestHost(const std::string& trustedOrigin)
    : m_webView(Rect { 0, 20, 800, 600 })
    , m_window(GTK_WINDOW(gtk_window_new()))
{
    m_gone.watch(m_window);
    m_gone.watch(m_webView.webView());
    gtk_window_set_default_size(m_window, 800, 620);
    gtk_window_set_child(m_window, GTK_WIDGET(m_webView.webView()));
    gtk_window_present(m_window);

    m_bridge = std::make_unique<PageBridge>(m_recordingWebView, trustedOrigin);
    m_bridge->setWebViewDelegate(this);
    m_bridge->registerHandler(
        "report", [this](const OptionalJson& data, const PageBridge::ResponseCallback&) { reports.push_back(data); });
}

BridgeTestHost::~BridgeTestHost()
{
    m_bridge.reset();
    gtk_window_destroy(m_window);
}

::testing::AssertionResult BridgeTestHost::loadPage(const std::string& url)
{
    m_loadFinished = false;
    m_webView.loadURL(url);
    return runUntil([this] { return m_loadFinished; });
}

::testing::AssertionResult BridgeTestHost::runUntil(const std::function<bool()>& condition)
{
    if (!runMainLoopUntil(condition, kHangLimit))
        return ::testing::AssertionFailure() << "the page never got there";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BridgeTestHost::waitForReports(std::size_t count)
{
    return runUntil([this, count] { return reports.size() >= count; });
}

void BridgeTestHost::runInPage(const std::string& script)
{
    m_webView.evaluateScript(script, {});
}

std::string bridgePage(const std::string& readyCode, const std::string& headCode)
{
    return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script>
)" + headCode
        + R"(
window.ShellBridgeCallbacks = window.ShellBridgeCallbacks || [];
window.ShellBridgeCallbacks.push(function (bridge) {
    function report(value) { bridge.callHandler('report', value); }
)" + readyCode
        + R"(
});
</script></head><body><script>
var bridgeRequest = document.createElement('iframe');
bridgeRequest.style.display = 'none';
bridgeRequest.src = 'shellbridge://__BRIDGE_LOADED__';
document.documentElement.appendChild(bridgeRequest);
</script></body></html>)";
}

} // namespace webshell::testing
