#include "shell/bridge/page_bridge.h"

#include "platform/ui/web_view_delegate.h"

#include "platform/app/console.h"
#include "platform/app/launch_settings.h"
#include "platform/app/log_value.h"
#include "platform/text/text_case.h"
#include "shell/bridge/bridge_log.h"
#include "shell/bridge/fetched_queue.h"
#include "shell/bridge/page_bridge_script.h"

#include <string_view>

namespace webshell {

// The web view evaluates scripts asynchronously: a signal URL is refused at
// once, and the page's queue arrives later, in the completion of the fetch.
// So handlers run in that completion, not inside the navigation question.
// The ordering the page relies on still holds because the web view evaluates
// scripts in the order they were asked for: queued messages go out in
// sending order, and a response that a handler sends is evaluated before any
// later delivery. Fetched queues are processed one at a time, in the order
// their fetches were issued, whatever order their completions come in.

namespace {

constexpr std::string_view kSignalScheme = "shellbridge";
constexpr std::string_view kBridgeLoadedHost = "__BRIDGE_LOADED__";
constexpr std::string_view kQueueMessageHost = "__QUEUE_MESSAGE__";
constexpr char kFetchQueueExpression[] = "ShellBridge._fetchQueue()";

bool isSignalURL(std::string_view url)
{
    // Refused whatever the case of its scheme: no spelling of a signal may
    // reach the receiver, which allows every load it is asked about.
    const std::size_t colon = url.find(':');
    return colon != std::string_view::npos && equalsIgnoringASCIICase(url.substr(0, colon), kSignalScheme);
}

// What stands between "shellbridge://" and the path, query or fragment.
std::string_view signalHost(std::string_view url)
{
    const std::size_t start = url.find("://");
    if (start == std::string_view::npos)
        return {};
    const std::string_view rest = url.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// The page's bridge takes each message from the shell as the detail of this
// event, which only the shell can dispatch in its place.
constexpr char kMessageEvent[] = "shellbridge:message";

} // namespace

PageBridge::PageBridge(WebView& webView, WebOrigin trustedOrigin)
    : m_webView(webView)
    , m_trustedOrigin(std::move(trustedOrigin))
{
    m_webView.setDelegate(this);
}

PageBridge::~PageBridge()
{
    m_webView.setDelegate(nullptr);
}

void PageBridge::setWebViewDelegate(WebViewDelegate* receiver)
{
    m_receiver = receiver;
}

void PageBridge::registerHandler(const std::string& handlerName, Handler handler)
{
    m_handlers[handlerName] = std::move(handler);
}

void PageBridge::callHandler(
    const std::string& handlerName, const OptionalJson& data, ResponseCallback responseCallback)
{
    Json message = Json::object();
    if (data)
        message["data"] = *data;
    if (responseCallback) {
        const std::string callbackId = "native_cb_" + std::to_string(++m_callbackCounter);
        m_responseCallbacks[callbackId] = std::move(responseCallback);
        message["callbackId"] = callbackId;
    }
    message["handlerName"] = handlerName;
    send(std::move(message));
}

bool PageBridge::shouldStartLoad(const NavigationRequest& request)
{
    if (isSignalURL(request.url)) {
        handleSignal(request);
        return false;
    }
    if (m_receiver)
        return m_receiver->shouldStartLoad(request);
    return true;
}

void PageBridge::didStartLoad()
{
    if (m_receiver)
        m_receiver->didStartLoad();
}

void PageBridge::didCommitLoad(LoadStarter starter)
{
    // The service may have moved its pages (to https, or to another host)
    // and redirect there. Trust does not follow a redirect; the user learns
    // why the page can do nothing, and what to change if the move is right.
    if (starter != LoadStarter::Shell || pageIsTrusted())
        return;
    const std::optional<WebOrigin> page = m_webView.pageOrigin();
    const std::string pageOrigin
        = page ? formatLogValue(serializedOrigin(*page)) : "a page without an http or https origin";
    consoleLog("ShellBridge: WARNING: the page the shell loaded from the backend's origin "
        + serializedOrigin(m_trustedOrigin) + " came from " + pageOrigin
        + "; that page gets no native functions. If the backend has moved there, set " + kBackendOriginSetting
        + " in the settings file to the new origin.");
}

void PageBridge::didFinishLoad()
{
    if (m_receiver)
        m_receiver->didFinishLoad();
}

void PageBridge::didFailLoad(const std::string& error)
{
    if (m_receiver)
        m_receiver->didFailLoad(error);
}

bool PageBridge::pageIsTrusted() const
{
    return m_webView.pageOrigin() == m_trustedOrigin;
}

void PageBridge::handleSignal(const NavigationRequest& request)
{
    // Handlers act for the user (photos, the clipboard, sharing): only the
    // service's own pages may reach them.
    if (!pageIsTrusted()) {
        consoleLog("ShellBridge: WARNING: refused a bridge signal from a page outside the backend's "
                   "origin");
        return;
    }

    const std::string_view host = signalHost(request.url);
    if (host == kBridgeLoadedHost)
        bridgeDidLoad();
    else if (host == kQueueMessageHost)
        fetchQueue();
    else
        consoleLog("ShellBridge: WARNING: received an unknown bridge command: " + formatLogValue(request.url));
}

void PageBridge::bridgeDidLoad()
{
    m_webView.runScript(m_trustedOrigin, std::string(pageBridgeScript()));

    if (!m_startupQueue)
        return;
    std::vector<Json> queued = std::move(*m_startupQueue);
    m_startupQueue.reset();
    for (const Json& message : queued)
        dispatch(message);
}

void PageBridge::fetchQueue()
{
    auto fetch = std::make_shared<PendingFetch>();
    m_pendingFetches.push_back(fetch);
    const LifetimeGuard::Token lifetime = m_lifetime.token();
    m_webView.evaluateExpression(
        m_trustedOrigin, kFetchQueueExpression, [lifetime, fetch, this](WebView::ScriptValue queue) {
            if (!lifetime.ownerAlive())
                return;
            fetch->completed = true;
            fetch->queue = std::move(queue);
            processCompletedFetches();
        });
}

void PageBridge::processCompletedFetches()
{
    // A handler may run a nested main loop in which a later fetch completes;
    // the loop below then takes that fetch up after the current one.
    if (m_processingFetches)
        return;
    m_processingFetches = true;
    while (!m_pendingFetches.empty() && m_pendingFetches.front()->completed) {
        const std::shared_ptr<PendingFetch> fetch = std::move(m_pendingFetches.front());
        m_pendingFetches.pop_front();
        // The page may have changed since the signal; the queue of a page of
        // another origin is never read.
        if (!fetch->queue.ranInOrigin) {
            consoleLog("ShellBridge: WARNING: dropped messages read from a page outside the backend's "
                       "origin");
            continue;
        }
        for (const Json& message : messagesOfFetchedQueue(fetch->queue.text))
            receive(message);
    }
    m_processingFetches = false;
}

void PageBridge::receive(const Json& message)
{
    logReceivedMessage(message);

    const auto responseId = message.find("responseId");
    if (responseId == message.end()) {
        receiveRequest(message);
        return;
    }

    // A response to an id that waits for nothing, or to one answered
    // already, is dropped.
    if (!responseId->is_string())
        return;
    const auto waiting = m_responseCallbacks.find(responseId->get<std::string>());
    if (waiting == m_responseCallbacks.end())
        return;
    const ResponseCallback callback = std::move(waiting->second);
    m_responseCallbacks.erase(waiting);

    OptionalJson responseData;
    if (const auto member = message.find("responseData"); member != message.end())
        responseData = *member;
    callback(responseData);
}

void PageBridge::receiveRequest(const Json& message)
{
    const auto handlerName = message.find("handlerName");
    const auto handler = handlerName != message.end() && handlerName->is_string()
        ? m_handlers.find(handlerName->get<std::string>())
        : m_handlers.end();
    if (handler == m_handlers.end()) {
        // The page's callback for it, if any, is never called.
        consoleLog("ShellBridge: WARNING: no handler for message from the page: " + formatLogValue(describe(message)));
        return;
    }

    OptionalJson data;
    if (const auto member = message.find("data"); member != message.end())
        data = *member;
    // A copy, so that a handler that registers another under its own name
    // does not destroy itself while it runs.
    const Handler run = handler->second;
    run(data, responseCallbackFor(message));
}

PageBridge::ResponseCallback PageBridge::responseCallbackFor(const Json& message)
{
    const auto callbackId = message.find("callbackId");
    if (callbackId == message.end())
        return [](const OptionalJson&) {};

    const LifetimeGuard::Token lifetime = m_lifetime.token();
    return [this, lifetime, responseId = *callbackId](const OptionalJson& responseData) {
        if (!lifetime.ownerAlive())
            return;
        send(Json { { "responseId", responseId }, { "responseData", responseData.value_or(nullptr) } });
    };
}

void PageBridge::send(Json message)
{
    if (m_startupQueue) {
        m_startupQueue->push_back(std::move(message));
        return;
    }
    dispatch(message);
}

void PageBridge::dispatch(const Json& message)
{
    // What the shell sends (the device's flag, the user's pictures) is for
    // the service's own pages only, also when another page has come up since
    // the message was asked for: the delivery is pinned to the backend's
    // origin, which the page checks when the delivery runs. A page known to
    // be elsewhere already is not even sent it.
    const auto dropped
        = [] { consoleLog("ShellBridge: WARNING: dropped a message for a page outside the backend's origin"); };
    if (!pageIsTrusted()) {
        dropped();
        return;
    }
    const std::string messageJSON = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    logSentMessage(messageJSON);
    m_webView.dispatchPageEvent(m_trustedOrigin, kMessageEvent, messageJSON, dropped);
}

} // namespace webshell
