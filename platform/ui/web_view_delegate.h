#pragma once

#include "platform/ui/web_view.h"

namespace webshell {

// The web view's delegate role: the navigation question and the load events.
class WebViewDelegate {
public:
    virtual bool shouldStartLoad(const NavigationRequest& request) = 0;
    virtual void didStartLoad() = 0;
    // The main frame shows the page of the load, after any redirects; the web
    // view's pageOrigin() is that page's.
    virtual void didCommitLoad(LoadStarter) { }
    virtual void didFinishLoad() = 0;
    virtual void didFailLoad(const std::string& error) = 0;

protected:
    ~WebViewDelegate() = default;
};

} // namespace webshell
