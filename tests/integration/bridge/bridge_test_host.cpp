/*
 * Builds the harness for page bridge tests. RecordingWebView sits between the bridge and the
 * WebKitGTK adapter. It logs every script, event and expression the bridge sends, and it also logs
 * the text the page returned for each queue fetch. BridgeTestHost puts the real view in a
 * presented GTK window and hands the bridge the recording wrapper. It registers itself as the
 * bridge's web-view delegate so that load callbacks set the flag loadPage waits on, and it turns
 * the native "report" handler into a list tests can wait for. Every wait spins the main loop
 * through runMainLoopUntil with a sixty-second cap.
 */
#include "tests/integration/bridge/bridge_test_host.h"

#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <chrono>
#include <memory>

namespace webshell::testing {

namespace {

// Only an expression exactly equal to this text has its result copied into fetchedQueues; other
// expressions are logged but their results pass straight through.
constexpr char kFetchExpression[] = "ShellBridge._fetchQueue()";
// Upper bound for each runUntil wait, so a stuck test fails instead of hanging.
constexpr auto kHangLimit = std::chrono::seconds(60);

} // namespace

void RecordingWebView::runScript(const WebOrigin& origin, const std::string& script, std::function<void()> didNotRun)
{
    evaluatedScripts.push_back(script);
    m_inner.runScript(origin, script, std::move(didNotRun));
}

void RecordingWebView::dispatchPageEvent(
    const WebOrigin& origin, const std::string& type, const std::string& detail, std::function<void()> didNotRun)
{
    // Events are logged as the text recordedEvent makes of type and detail, so one list shows
    // scripts and events in the order they were sent.
    evaluatedScripts.push_back(recordedEvent(type, detail));
    m_inner.dispatchPageEvent(origin, type, detail, std::move(didNotRun));
}

void RecordingWebView::evaluateExpression(
    const WebOrigin& origin, const std::string& expression, ScriptCompletion completion)
{
    evaluatedScripts.push_back(expression);
    if (expression != kFetchExpression) {
        m_inner.evaluateExpression(origin, expression, std::move(completion));
        return;
    }
    // The wrapper captures this, so the recording view must outlive any fetch in flight; the queue
    // text is recorded before the bridge's own completion sees it.
    m_inner.evaluateExpression(origin, expression, [this, completion = std::move(completion)](ScriptValue queue) {
        fetchedQueues.push_back(queue.text);
        completion(std::move(queue));
    });
}

BridgeTestHost::BridgeTestHost(const WebOrigin& trustedOrigin)
    : m_webView(Rect { 0, 20, 800, 600 })
    , m_window(GTK_WINDOW(gtk_window_new()))
{
    m_gone.watch(m_window);
    m_gone.watch(m_webView.webView());
    // 620 high fits the view frame of height 600 placed at y 20.
    gtk_window_set_default_size(m_window, 800, 620);
    gtk_window_set_child(m_window, GTK_WIDGET(m_webView.webView()));
    gtk_window_present(m_window);

    // The bridge gets the recording wrapper rather than the adapter, so everything it evaluates is
    // logged; m_recordingWebView is already built here because members are initialised before the
    // body runs.
    m_bridge = std::make_unique<PageBridge>(m_recordingWebView, trustedOrigin);
    m_bridge->setWebViewDelegate(this);
    // The response callback is never called, so a page report made with a callback gets no answer.
    m_bridge->registerHandler(
        "report", [this](const OptionalJson& data, const PageBridge::ResponseCallback&) { reports.push_back(data); });
}

BridgeTestHost::~BridgeTestHost()
{
    // The bridge goes first, while the recording view and this delegate it was given still exist.
    m_bridge.reset();
    gtk_window_destroy(m_window);
}

::testing::AssertionResult BridgeTestHost::loadPage(const std::string& url)
{
    // Cleared here as well as in didStartLoad, so a flag left true by the previous page cannot end
    // the wait at once.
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
    // At least, not exactly, so waiting for 3 after 1 also passes if extra reports came in
    // between.
    return runUntil([this, count] { return reports.size() >= count; });
}

void BridgeTestHost::runInPage(const std::string& script)
{
    // No cancellable and no callback: the result and any error are dropped.
    webkit_web_view_evaluate_javascript(m_webView.webView(), script.data(), static_cast<gssize>(script.size()), nullptr,
        nullptr, nullptr, nullptr, nullptr);
}

std::optional<std::string> BridgeTestHost::valueInPage(const std::string& expression)
{
    struct Evaluation {
        bool finished = false;
        std::optional<std::string> value;
    };
    // Shared with the completion, which may come after a test that gave up.
    auto evaluation = std::make_shared<Evaluation>();
    webkit_web_view_evaluate_javascript(
        m_webView.webView(), expression.data(), static_cast<gssize>(expression.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back ownership of the heap shared_ptr passed as user data, so it is freed on
            // every path, even after valueInPage has returned.
            const std::unique_ptr<std::shared_ptr<Evaluation>> evaluation(
                static_cast<std::shared_ptr<Evaluation>*>(data));
            (*evaluation)->finished = true;
            GRef<JSCValue> value
                = adoptGRef(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
            // A null result, on an exception or other error, leaves value unset.
            if (value) {
                GUnique<char> text(jsc_value_to_string(value.get()));
                (*evaluation)->value = text.get();
            }
        },
        new std::shared_ptr<Evaluation>(evaluation));
    // On timeout the Evaluation stays alive through the callback's own copy until the completion
    // arrives.
    if (!runUntil([&] { return evaluation->finished; }))
        return std::nullopt;
    return evaluation->value;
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
