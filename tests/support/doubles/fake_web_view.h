#pragma once

#include "platform/screen_view.h"
#include "platform/web_view.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace webshell::testing {

// A web view that records what it is asked to do. Script evaluations wait in
// a queue until the test answers them, as WebKit answers asynchronously.
class FakeWebView final : public WebView {
public:
    struct Evaluation {
        std::string script;
        ScriptCompletion completion;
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
    std::string pageURL() const override { return currentPageURL; }
    void evaluateScript(const std::string& script, ScriptCompletion completion) override
    {
        evaluatedScripts.push_back(script);
        pendingEvaluations.push_back({ script, std::move(completion) });
    }

    // Answers the oldest waiting evaluation.
    void completeNextEvaluation(std::optional<std::string> result = std::nullopt)
    {
        Evaluation evaluation = std::move(pendingEvaluations.front());
        pendingEvaluations.pop_front();
        if (evaluation.completion)
            evaluation.completion(std::move(result));
    }

    // Answers the oldest waiting evaluation of this script, leaving the
    // others waiting; false when none waits.
    bool completeEvaluationOf(const std::string& script, std::optional<std::string> result)
    {
        for (auto it = pendingEvaluations.begin(); it != pendingEvaluations.end(); ++it) {
            if (it->script != script)
                continue;
            Evaluation evaluation = std::move(*it);
            pendingEvaluations.erase(it);
            if (evaluation.completion)
                evaluation.completion(std::move(result));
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
    std::string currentPageURL;

private:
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
