#pragma once

#include "platform/ui/screen_view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/web_view_delegate.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webshell::testing {

// How a double records an event for the page: its type, a space, and its
// detail.
inline std::string recordedEvent(const std::string& type, const std::string& detail)
{
    return "event " + type + " " + detail;
}

// A web view that records what it is asked to do. Script evaluations wait in
// a queue until the test answers them, as WebKit answers asynchronously; an
// evaluation runs only when the page is of its origin at that moment, as the
// page checks it then.
class FakeWebView final : public WebView {
public:
    struct Evaluation {
        std::string script;
        WebOrigin origin;
        // For an expression.
        ScriptCompletion completion;
        // For statements.
        std::function<void()> didNotRun;
    };

    explicit FakeWebView(Rect frame = {})
        : m_frame(frame)
    {
    }

    void setDelegate(WebViewDelegate* delegate) override { this->delegate = delegate; }
    void setScalesPageToFit(bool scales) override { scalesPageToFit = scales; }
    void setBounces(bool value) override { bounces = value; }
    Rect frame() const override { return m_frame; }
    void loadURL(const std::string& url) override { loadedURLs.push_back(url); }
    std::optional<WebOrigin> pageOrigin() const override { return currentPageOrigin; }
    void runScript(const WebOrigin& origin, const std::string& script, std::function<void()> didNotRun) override
    {
        evaluatedScripts.push_back(script);
        pendingEvaluations.push_back({ script, origin, {}, std::move(didNotRun) });
    }
    void dispatchPageEvent(const WebOrigin& origin, const std::string& type, const std::string& detail,
        std::function<void()> didNotRun) override
    {
        runScript(origin, recordedEvent(type, detail), std::move(didNotRun));
    }
    void evaluateExpression(
        const WebOrigin& origin, const std::string& expression, ScriptCompletion completion) override
    {
        evaluatedScripts.push_back(expression);
        pendingEvaluations.push_back({ expression, origin, std::move(completion), {} });
    }

    // Runs the oldest waiting evaluation; an expression gives the result.
    void completeNextEvaluation(std::optional<std::string> result = std::nullopt)
    {
        Evaluation evaluation = std::move(pendingEvaluations.front());
        pendingEvaluations.pop_front();
        complete(std::move(evaluation), std::move(result));
    }

    // Runs the oldest waiting evaluation of this script, leaving the others
    // waiting; false when none waits.
    bool completeEvaluationOf(const std::string& script, std::optional<std::string> result)
    {
        for (auto it = pendingEvaluations.begin(); it != pendingEvaluations.end(); ++it) {
            if (it->script != script)
                continue;
            Evaluation evaluation = std::move(*it);
            pendingEvaluations.erase(it);
            complete(std::move(evaluation), std::move(result));
            return true;
        }
        return false;
    }

    WebViewDelegate* delegate = nullptr;
    std::optional<bool> scalesPageToFit;
    std::optional<bool> bounces;
    std::vector<std::string> loadedURLs;
    std::vector<std::string> evaluatedScripts;
    std::deque<Evaluation> pendingEvaluations;
    std::optional<WebOrigin> currentPageOrigin;

private:
    void complete(Evaluation evaluation, std::optional<std::string> result)
    {
        const bool inOrigin = currentPageOrigin == evaluation.origin;
        if (evaluation.completion)
            evaluation.completion({ inOrigin, inOrigin ? std::move(result) : std::nullopt });
        else if (!inOrigin && evaluation.didNotRun)
            evaluation.didNotRun();
    }

    Rect m_frame;
};

// A web view delegate that records what reaches it, in order: "should:URL"
// for each navigation question (answered with `allow`), "start", "finish"
// and "fail:ERROR".
class RecordingWebViewDelegate final : public WebViewDelegate {
public:
    bool shouldStartLoad(const NavigationRequest& request) override
    {
        events.push_back("should:" + request.url);
        return allow;
    }
    void didStartLoad() override { events.push_back("start"); }
    void didFinishLoad() override { events.push_back("finish"); }
    void didFailLoad(const std::string& error) override { events.push_back("fail:" + error); }

    bool allow = true;
    std::vector<std::string> events;
};

class FakeScreenView final : public ScreenView {
public:
    explicit FakeScreenView(Rect frame = { 0, 0, 375, 667 })
        : viewFrame(frame)
    {
    }

    Rect frame() const override { return viewFrame; }
    std::unique_ptr<WebView> createWebView(const Rect& frame) override
    {
        auto webView = std::make_unique<FakeWebView>(frame);
        lastWebView = webView.get();
        return webView;
    }
    void addSubview(WebView& webView) override { subviews.push_back(&webView); }

    Rect viewFrame;
    FakeWebView* lastWebView = nullptr;
    std::vector<WebView*> subviews;
};

} // namespace webshell::testing
