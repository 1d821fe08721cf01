#pragma once

#include "platform/http/web_origin.h"

#include <functional>
#include <optional>
#include <string>

namespace webshell {

class WebViewDelegate;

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

// Who started the load of a page: the shell, through WebView::loadURL, or the
// page before it.
enum class LoadStarter { Shell, Page };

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

    // The origin of the page in the main frame as of its last commit; nothing
    // before the first load and for a page that has no http or https origin.
    virtual std::optional<WebOrigin> pageOrigin() const = 0;

    // Scripts are pinned to an origin: the page checks its own origin as part
    // of the same evaluation, so a script that finds a page of another origin
    // in the main frame when it is due (one that has replaced the page it was
    // meant for, say) does not run. Scripts are evaluated in the order of the
    // calls, whichever of the two below asks for them; their callbacks run on
    // the main loop after the call has returned, and not once the web view is
    // gone.

    // Runs statements for their effect. They may be evaluated together with
    // others as a block of their own: names they declare with let, const or
    // class stay in it, and an exception they throw stops only themselves.
    // didNotRun, when given, is called when the page was of another origin.
    virtual void runScript(const WebOrigin& origin, const std::string& script, std::function<void()> didNotRun = {})
        = 0;

    // Dispatches an event of the type on the page's window, with the text as
    // its detail (a CustomEvent; ill-formed UTF-8 in it becomes U+FFFD). It
    // is dispatched from a script world of the shell's own, which no script
    // of the page can reach, so the page gets the text as a value, never as
    // script, and cannot forge the check of its origin. Pinned and ordered as
    // runScript.
    virtual void dispatchPageEvent(const WebOrigin& origin, const std::string& type, const std::string& detail,
        std::function<void()> didNotRun = {})
        = 0;

    // What became of an expression evaluated for its value.
    struct ScriptValue {
        // False when the page was of another origin: nothing was evaluated.
        bool ranInOrigin = false;
        // The value as text; nothing when the evaluation failed or the value
        // was undefined or null.
        std::optional<std::string> text;
    };
    using ScriptCompletion = std::function<void(ScriptValue value)>;
    virtual void evaluateExpression(const WebOrigin& origin, const std::string& expression, ScriptCompletion completion)
        = 0;
};

} // namespace webshell
