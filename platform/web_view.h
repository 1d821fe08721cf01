#pragma once

#include <functional>
#include <optional>
#include <string>

namespace webshell {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct NavigationRequest {
    std::string url;
    NavigationType type = NavigationType::Other;
};

// The web view's delegate role: the navigation question and the load events.
class WebViewDelegate {
public:
    virtual bool shouldStartLoad(const NavigationRequest& request) = 0;
    virtual void didStartLoad() = 0;
    virtual void didFinishLoad() = 0;
    virtual void didFailLoad(const std::string& error) = 0;

protected:
    ~WebViewDelegate() = default;
};

class WebView {
public:
    virtual ~WebView() = default;

    // The delegate is not owned; nullptr clears it.
    virtual void setDelegate(WebViewDelegate* delegate) = 0;
    virtual void setScalesPageToFit(bool scales) = 0;
    virtual void setBounces(bool bounces) = 0;
    virtual Rect frame() const = 0;

    // Loads the URL with the default cache policy; a text that forms no URL
    // loads nothing.
    virtual void loadURL(const std::string& url) = 0;

    // The URL of the page in the main frame, empty before the first load.
    virtual std::string pageURL() const = 0;

    // Evaluates a script in the main frame's page. Scripts are evaluated in
    // the order of the calls. The completion, when given, receives the
    // statement's value as text, or nothing when the evaluation failed or
    // gave no text; it runs on the main loop after this call has returned.
    using ScriptCompletion = std::function<void(std::optional<std::string> result)>;
    virtual void evaluateScript(const std::string& script, ScriptCompletion completion = {}) = 0;
};

} // namespace webshell
