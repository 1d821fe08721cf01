#pragma once

#include "platform/json.h"
#include "platform/web_view.h"

#include <functional>
#include <string>

namespace webshell {

// The web-view message bridge between the page's scripts and native handlers.
// It takes the web view's delegate role for as long as it exists.
class PageBridge {
public:
    // Receives the page's answer: absent, or a JSON value.
    using ResponseCallback = std::function<void(const OptionalJson& responseData)>;
    // Receives the request's data (absent, or a JSON value) and a response
    // callback that is always given.
    using Handler = std::function<void(const OptionalJson& data, ResponseCallback responseCallback)>;

    // Only pages from trustedOrigin (scheme, host and port) may signal the bridge.
    PageBridge(WebView& webView, std::string trustedOrigin);
    ~PageBridge();

    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

    // The receiver of forwarded web view events; not owned.
    void setWebViewDelegate(WebViewDelegate* receiver);
    void registerHandler(const std::string& handlerName, Handler handler);
    void callHandler(const std::string& handlerName, const OptionalJson& data, ResponseCallback responseCallback = {});
};

} // namespace webshell
