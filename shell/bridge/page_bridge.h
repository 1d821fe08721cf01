#pragma once

#include "platform/app/lifetime_guard.h"
#include "platform/json/json.h"
#include "platform/ui/web_view.h"
#include "platform/ui/web_view_delegate.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webshell {

// The web-view message bridge between the page's scripts and native handlers.
// It takes the web view's delegate role for as long as it exists.
class PageBridge final : private WebViewDelegate {
public:
    // Receives the page's answer: absent, or a JSON value.
    using ResponseCallback = std::function<void(const OptionalJson& responseData)>;
    // Receives the request's data (absent, or a JSON value) and a response
    // callback that is always given.
    using Handler = std::function<void(const OptionalJson& data, ResponseCallback responseCallback)>;

    // Only pages of trustedOrigin may signal the bridge, and only they
    // receive what it evaluates.
    PageBridge(WebView& webView, WebOrigin trustedOrigin);
    ~PageBridge();

    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

    // The receiver of forwarded web view events; not owned.
    void setWebViewDelegate(WebViewDelegate* receiver);
    void registerHandler(const std::string& handlerName, Handler handler);
    void callHandler(const std::string& handlerName, const OptionalJson& data, ResponseCallback responseCallback = {});

private:
    // A fetch of the page's queue whose text has not been processed yet.
    struct PendingFetch {
        bool completed = false;
        WebView::ScriptValue queue;
    };

    bool shouldStartLoad(const NavigationRequest& request) override;
    void didStartLoad() override;
    void didCommitLoad(LoadStarter starter) override;
    void didFinishLoad() override;
    void didFailLoad(const std::string& error) override;

    bool pageIsTrusted() const;
    void handleSignal(const NavigationRequest& request);
    void bridgeDidLoad();
    void fetchQueue();
    void processCompletedFetches();
    void receive(const Json& message);
    void receiveRequest(const Json& message);
    ResponseCallback responseCallbackFor(const Json& message);
    void send(Json message);
    void dispatch(const Json& message);

    WebView& m_webView;
    WebOrigin m_trustedOrigin;
    WebViewDelegate* m_receiver = nullptr;

    std::map<std::string, Handler> m_handlers;
    std::map<std::string, ResponseCallback> m_responseCallbacks;
    std::int64_t m_callbackCounter = 0;
    // Exists from creation until the first bridge-loaded signal, never again.
    std::optional<std::vector<Json>> m_startupQueue { std::in_place };

    // In the order the fetches were issued.
    std::deque<std::shared_ptr<PendingFetch>> m_pendingFetches;
    bool m_processingFetches = false;

    // Script completions and handlers' response callbacks may outlive the
    // bridge; they hold a token of this and do nothing once it is gone.
    LifetimeGuard m_lifetime;
};

} // namespace webshell
