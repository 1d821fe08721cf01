/*
 * Drives a PageBridge through a FakeWebView that it installs itself into as delegate. Tests feed
 * signal URLs to the delegate, complete the fetch evaluation with chosen text, and read what was
 * sent to the page with deliveredMessages. Calls made before the first bridge-loaded signal are
 * held, and are evaluated after the bridge script once the signal comes. Messages from the page
 * are handled only after a queue-message signal and the completion of the fetch statement. Each
 * step checks the page's origin against the trusted one, and a RecordingReceiver shows which
 * navigations and load events pass through.
 */
#include "shell/bridge/bridge_log.h"
#include "shell/bridge/page_bridge.h"
#include "shell/bridge/page_bridge_script.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::deliveredMessages;
using testing::FakeWebView;

// The fixture's bridge trusts this origin, and the fixture's page starts in it.
const WebOrigin kTrustedOrigin { "http", "backend.test", 8080 };
const WebOrigin kOtherOrigin { "http", "evil.test", 80 };
// The bridge evaluates this statement to read the page's queued messages; tests match pending
// evaluations by this text.
constexpr char kFetchStatement[] = "ShellBridge._fetchQueue()";
// Loading this URL means the page is ready for the bridge script and the held calls.
constexpr char kBridgeLoaded[] = "shellbridge://__BRIDGE_LOADED__";
// Loading this URL means the page has queued messages for the fetch to read.
constexpr char kQueueMessage[] = "shellbridge://__QUEUE_MESSAGE__";

// Records what reaches the screen's side of the bridge.
class RecordingReceiver final : public WebViewDelegate {
public:
    // Records the URL and returns the configured answer, so tests can see both what reached it and
    // how its answer was used.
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

// The view is declared before the bridge, so it exists when the bridge installs itself and
// outlives the bridge when the fixture is destroyed.
class PageBridgeTest : public ::testing::Test {
protected:
    // Runs after the bridge is built, but before any test code loads a URL.
    PageBridgeTest() { webView.currentPageOrigin = kTrustedOrigin; }

    WebViewDelegate& delegate() { return *webView.delegate; }
    bool load(const std::string& url, NavigationType type = NavigationType::Other)
    {
        return delegate().shouldStartLoad(NavigationRequest { url, type });
    }
    // Signal URLs are never allowed to load as navigations.
    void loadBridge() { EXPECT_FALSE(load(kBridgeLoaded)); }

    // The page signals that it has queued messages and the fetch gives this text.
    void pageSendsText(std::optional<std::string> fetchedText)
    {
        EXPECT_FALSE(load(kQueueMessage));
        // The signal leaves a fetch pending. Completing it with the given text, or with nullopt
        // for no result, is what hands messages to the bridge.
        ASSERT_TRUE(webView.completeEvaluationOf(kFetchStatement, std::move(fetchedText)));
    }
    void pageSends(const Json& messages) { pageSendsText(messages.dump()); }

    // A handler that records its data and answers with `answer` when given.
    PageBridge::Handler recordingHandler(std::vector<OptionalJson>& calls, OptionalJson answer = std::nullopt)
    {
        // The handler keeps calls by reference, so the vector must outlive the bridge's use of the
        // handler. Without an answer it responds with nullopt.
        return [&calls, answer](const OptionalJson& data, const PageBridge::ResponseCallback& respond) {
            calls.push_back(data);
            respond(answer);
        };
    }

    ConsoleCapture console;
    FakeWebView webView;
    PageBridge bridge { webView, kTrustedOrigin };
};

// Call "b" has no callback, so it gets no callbackId, and "c" takes the next number, native_cb_2.
TEST_F(PageBridgeTest, CallbackIdsNumberOnlyRequestsWithACallback)
{
    loadBridge();
    const auto ignore = [](const OptionalJson&) {};
    bridge.callHandler("a", Json::object(), ignore);
    bridge.callHandler("b", Json::object());
    bridge.callHandler("c", Json::object(), ignore);

    const auto messages = deliveredMessages(webView);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(
        messages[0], (Json { { "handlerName", "a" }, { "data", Json::object() }, { "callbackId", "native_cb_1" } }));
    EXPECT_EQ(messages[1], (Json { { "handlerName", "b" }, { "data", Json::object() } }));
    EXPECT_EQ(messages[2].at("callbackId"), "native_cb_2");
}

// nullopt data leaves out the "data" member, while a JSON null is sent as null.
TEST_F(PageBridgeTest, AbsentDataHasNoMemberAndNullIsKept)
{
    loadBridge();
    bridge.callHandler("absent", std::nullopt);
    bridge.callHandler("null", Json(nullptr));

    const auto messages = deliveredMessages(webView);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (Json { { "handlerName", "absent" } }));
    EXPECT_EQ(messages[1], (Json { { "handlerName", "null" }, { "data", nullptr } }));
}

// Until the signal nothing is evaluated. After it there are three scripts: the bridge script, then
// the two held calls in order.
TEST_F(PageBridgeTest, StartupQueueIsDetachedAtTheFirstBridgeLoadedSignalOnly)
{
    bridge.callHandler("first", Json { { "n", 1 } });
    bridge.callHandler("second", Json { { "n", 2 } });
    EXPECT_TRUE(webView.evaluatedScripts.empty());

    loadBridge();
    const std::string script(pageBridgeScript());
    ASSERT_EQ(webView.evaluatedScripts.size(), 3u);
    // The script goes first, so that the page's ready functions run before
    // the queued messages are handled.
    EXPECT_EQ(webView.evaluatedScripts[0], script);
    auto messages = deliveredMessages(webView);
    EXPECT_EQ(messages[0].at("handlerName"), "first");
    EXPECT_EQ(messages[1].at("handlerName"), "second");

    // A later message goes out at once; a second signal only evaluates the
    // script again (the page keeps the bridge it has) and sends nothing.
    bridge.callHandler("third", Json::object());
    EXPECT_EQ(deliveredMessages(webView).size(), 3u);
    loadBridge();
    // 3 + 1 for "third" + 1 for the repeated script = 5.
    EXPECT_EQ(webView.evaluatedScripts.size(), 5u);
    EXPECT_EQ(webView.evaluatedScripts.back(), script);
    EXPECT_EQ(deliveredMessages(webView).size(), 3u);
}

// The fetch is still evaluated without the signal, but the held call stays held and its callback
// never runs.
TEST_F(PageBridgeTest, WithoutBridgeLoadedSignalNothingIsDeliveredAndNoCallbackRuns)
{
    int answers = 0;
    bridge.callHandler("isJailBreak", Json { { "flag", "0" } }, [&](const OptionalJson&) { ++answers; });
    pageSendsText("[]");
    EXPECT_TRUE(deliveredMessages(webView).empty());
    EXPECT_EQ(answers, 0);
}

// The first answer to native_cb_1 uses up the callback, so the repeat is dropped. An unknown id
// and a numeric id are dropped too, and all of this happens without a console line. A missing
// responseData arrives as nullopt, and an explicit null arrives as null.
TEST_F(PageBridgeTest, ResponsesRunTheirCallbackOnceAndUnknownOnesAreDropped)
{
    loadBridge();
    std::vector<OptionalJson> answers;
    const auto record = [&answers](const OptionalJson& answer) { answers.push_back(answer); };
    bridge.callHandler("a", Json::object(), record);
    bridge.callHandler("b", Json::object(), record);
    bridge.callHandler("c", Json::object(), record);

    pageSends(Json::array({
        { { "responseId", "native_cb_1" }, { "responseData", { { "x", 1 } } } },
        { { "responseId", "native_cb_1" }, { "responseData", "again" } },
        { { "responseId", "native_cb_9" }, { "responseData", "unknown" } },
        { { "responseId", 2 }, { "responseData", "not a text id" } },
        { { "responseId", "native_cb_2" } },
        { { "responseId", "native_cb_3" }, { "responseData", nullptr } },
    }));
    EXPECT_EQ(answers, (std::vector<OptionalJson> { Json { { "x", 1 } }, std::nullopt, Json(nullptr) }));
    EXPECT_TRUE(console.lines.empty());
}

// Data passes through in the same three forms: a value, null, or absent as nullopt.
TEST_F(PageBridgeTest, PageRequestsReachHandlersWithTheirData)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("echo", recordingHandler(calls));

    pageSends(Json::array({
        { { "handlerName", "echo" }, { "data", "text" } },
        { { "handlerName", "echo" }, { "data", nullptr } },
        { { "handlerName", "echo" } },
    }));
    EXPECT_EQ(calls, (std::vector<OptionalJson> { Json("text"), Json(nullptr), std::nullopt }));
    // Without a callbackId the answers go nowhere.
    EXPECT_TRUE(deliveredMessages(webView).empty());
}

// A handler that answers with nothing still sends a response, with responseData null.
TEST_F(PageBridgeTest, AnswersCarryThePagesCallbackIdAndNullForNothing)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("echo", recordingHandler(calls, Json { { "a", "b" } }));
    bridge.registerHandler("silent", recordingHandler(calls));

    pageSends(Json::array({
        { { "handlerName", "echo" }, { "data", 1 }, { "callbackId", "cb_1_1700000000000" } },
        { { "handlerName", "silent" }, { "callbackId", "cb_2_1700000000001" } },
    }));
    const auto messages = deliveredMessages(webView);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (Json { { "responseId", "cb_1_1700000000000" }, { "responseData", { { "a", "b" } } } }));
    EXPECT_EQ(messages[1], (Json { { "responseId", "cb_2_1700000000001" }, { "responseData", nullptr } }));
}

// The second handler counts the messages delivered so far. Seeing 1 proves the first answer was
// evaluated before the second message was handled.
TEST_F(PageBridgeTest, AnswerGoesOutBeforeTheNextMessageIsHandled)
{
    loadBridge();
    std::vector<std::string> order;
    bridge.registerHandler("first", [&](const OptionalJson&, const PageBridge::ResponseCallback& respond) {
        order.push_back("first");
        respond(Json("done"));
    });
    bridge.registerHandler("second", [&](const OptionalJson&, const PageBridge::ResponseCallback&) {
        order.push_back("second after " + std::to_string(deliveredMessages(webView).size()) + " answer");
    });

    pageSends(
        Json::array({ { { "handlerName", "first" }, { "callbackId", "cb_1_1" } }, { { "handlerName", "second" } } }));
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second after 1 answer" }));
}

// A callbackId does not lead to a response when no handler is registered; the console line quotes
// the message.
TEST_F(PageBridgeTest, UnregisteredHandlerGetsAConsoleLineAndNoResponse)
{
    loadBridge();
    pageSends(Json::array({ { { "handlerName", "missing" }, { "data", "x" }, { "callbackId", "cb_1_1" } } }));
    EXPECT_TRUE(deliveredMessages(webView).empty());
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find(R"("handlerName":"missing")"), std::string::npos);
}

// A missing result and an empty text each write one line. Malformed JSON, an object, a JSON
// string, an empty array and nesting 100000 levels deep are dropped silently. None of these
// reaches the handler.
TEST_F(PageBridgeTest, FetchedTextsThatHoldNoMessages)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("h", recordingHandler(calls));

    struct {
        const char* name;
        std::optional<std::string> text;
        std::size_t consoleLines;
    } cases[] = {
        { "missing", std::nullopt, 1 },
        { "empty", "", 1 },
        { "not JSON", "[{\"handlerName\":\"h\"}", 0 },
        { "an object", R"({"handlerName":"h"})", 0 },
        { "a text", R"("[{\"handlerName\":\"h\"}]")", 0 },
        { "an empty array", "[]", 0 },
        { "nested too deep",
            R"([{"handlerName":"h","data":)" + std::string(100000, '[') + std::string(100000, ']') + "}]", 0 },
    };
    for (const auto& c : cases) {
        console.lines.clear();
        pageSendsText(c.text);
        EXPECT_TRUE(calls.empty()) << c.name;
        EXPECT_EQ(console.lines.size(), c.consoleLines) << c.name;
    }
}

// A lone or misordered surrogate escape becomes U+FFFD, and the rest of the text and the next
// message are kept. An escaped backslash before "u" stays literal text.
TEST_F(PageBridgeTest, LoneSurrogateCostsOnlyItself)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("h", recordingHandler(calls));

    // The data as JSON.stringify writes it, and as the handler receives it.
    const struct {
        const char* name;
        std::string written;
        Json received;
    } cases[] = {
        { "a lone high surrogate", R"("a\ud800b")", "a\uFFFDb" },
        { "a lone low surrogate", R"("\uDC00")", "\uFFFD" },
        { "a high surrogate at the end", R"("x\uD83D")", "x\uFFFD" },
        { "a pair the wrong way round", R"("\udc00\ud800")", "\uFFFD\uFFFD" },
        { "a high surrogate before a pair", R"("\ud800\ud83d\ude00")", "\uFFFD\U0001F600" },
        { "a high surrogate before another escape", R"("\uD800\n")", "\uFFFD\n" },
        { "a surrogate in a member name", R"({"\ud800":1})", Json { { "\uFFFD", 1 } } },
        { "a pair", R"("\ud83d\ude00")", "\U0001F600" },
        { "an escaped backslash before u", R"("\\ud800")", "\\ud800" },
    };
    for (const auto& c : cases) {
        calls.clear();
        pageSendsText(R"([{"handlerName":"h","data":)" + c.written + R"(},{"handlerName":"h","data":"next"}])");
        EXPECT_EQ(calls, (std::vector<OptionalJson> { c.received, Json("next") })) << c.name;
    }
}

// Each element that is not an object gives one console line naming its JSON kind and its value,
// and the object among them is still handled.
TEST_F(PageBridgeTest, ElementsThatAreNotObjectsAreSkippedWithTheirKind)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("h", recordingHandler(calls));

    pageSendsText(R"([1, "text", null, [2], {"handlerName":"h","data":"kept"}, true])");
    EXPECT_EQ(calls, (std::vector<OptionalJson> { Json("kept") }));
    ASSERT_EQ(console.lines.size(), 5u);
    const char* kinds[] = { "number", "string", "null", "array", "boolean" };
    const char* values[] = { "1", "\"text\"", "null", "[2]", "true" };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NE(console.lines[i].find(kinds[i]), std::string::npos) << console.lines[i];
        EXPECT_NE(console.lines[i].find(values[i]), std::string::npos) << console.lines[i];
    }
}

// Two fetches are pending, and the later one completes first. Its message waits until the earlier
// fetch completes, so the handler sees 1, 2, 3.
TEST_F(PageBridgeTest, FetchedQueuesAreProcessedInTheOrderOfTheirFetches)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("h", recordingHandler(calls));

    EXPECT_FALSE(load(kQueueMessage));
    EXPECT_FALSE(load(kQueueMessage));
    auto& pending = webView.pendingEvaluations;
    auto secondFetch = std::find_if(
        pending.rbegin(), pending.rend(), [](const auto& evaluation) { return evaluation.script == kFetchStatement; });
    ASSERT_NE(secondFetch, pending.rend());
    secondFetch->completion({ true, R"([{"handlerName":"h","data":3}])" });
    EXPECT_TRUE(calls.empty());

    ASSERT_TRUE(webView.completeEvaluationOf(kFetchStatement, R"([{"handlerName":"h","data":1},
                                                                   {"handlerName":"h","data":2}])"));
    EXPECT_EQ(calls, (std::vector<OptionalJson> { Json(1), Json(2), Json(3) }));
}

// Each row gets its own view and bridge. A page outside the origin gets no script, no delivery and
// no handling, and writes one console line for each of the two signals. Hosts must match exactly,
// so a host that ends in the backend's name is refused.
TEST_F(PageBridgeTest, OnlyPagesOfTheTrustedOriginReachTheBridge)
{
    struct {
        const char* name;
        std::optional<WebOrigin> pageOrigin;
        bool trusted;
    } cases[] = {
        { "the same origin", kTrustedOrigin, true },
        { "another scheme", WebOrigin { "https", "backend.test", 8080 }, false },
        { "another port", WebOrigin { "http", "backend.test", 8081 }, false },
        { "another host", WebOrigin { "http", "evil.test", 8080 }, false },
        { "a host under the backend's", WebOrigin { "http", "backend.test.evil.test", 8080 }, false },
        { "no web origin", std::nullopt, false },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        FakeWebView view;
        view.currentPageOrigin = c.pageOrigin;
        PageBridge pageBridge(view, kTrustedOrigin);
        int handled = 0;
        pageBridge.registerHandler("h", [&](const OptionalJson&, const PageBridge::ResponseCallback&) { ++handled; });
        pageBridge.callHandler("queued", Json::object());

        for (const char* signal : { kBridgeLoaded, kQueueMessage })
            EXPECT_FALSE(view.delegate->shouldStartLoad({ signal, NavigationType::Other })) << c.name;
        view.completeEvaluationOf(kFetchStatement, R"([{"handlerName":"h"}])");

        EXPECT_EQ(handled, c.trusted ? 1 : 0) << c.name;
        EXPECT_EQ(deliveredMessages(view).size(), c.trusted ? 1u : 0u) << c.name;
        if (!c.trusted) {
            EXPECT_TRUE(view.evaluatedScripts.empty()) << c.name;
            EXPECT_EQ(capture.lines.size(), 2u) << c.name;
        }
    }
}

// There are four evaluations: the script and the held call at the signal, the fetch, and the later
// call. Each carries the trusted origin.
TEST_F(PageBridgeTest, EveryEvaluationIsPinnedToTheTrustedOrigin)
{
    bridge.callHandler("queued", Json::object());
    loadBridge();
    EXPECT_FALSE(load(kQueueMessage));
    bridge.callHandler("later", Json::object());
    ASSERT_EQ(webView.pendingEvaluations.size(), 4u);
    for (const auto& evaluation : webView.pendingEvaluations)
        EXPECT_EQ(evaluation.origin, kTrustedOrigin) << evaluation.script;
}

// The origin is checked again when the fetch completes, so a page that left the origin in between
// gets its messages dropped with this exact warning.
TEST_F(PageBridgeTest, QueueFetchedAfterThePageLeftTheOriginIsDropped)
{
    loadBridge();
    std::vector<OptionalJson> calls;
    bridge.registerHandler("h", recordingHandler(calls));

    EXPECT_FALSE(load(kQueueMessage));
    webView.currentPageOrigin = kOtherOrigin;
    ASSERT_TRUE(webView.completeEvaluationOf(kFetchStatement, R"([{"handlerName":"h"}])"));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(console.lines,
        std::vector<std::string> { "ShellBridge: WARNING: dropped messages read from a page outside the backend's "
                                   "origin" });
}

// Whether the origin changes before the call or only before the delivery runs, exactly one warning
// appears.
TEST_F(PageBridgeTest, MessagesForAPageOutsideTheOriginAreDropped)
{
    // Whether the bridge knows of the other page when it sends, or the
    // delivery finds it when it runs.
    for (const bool knownWhenSent : { true, false }) {
        ConsoleCapture capture;
        FakeWebView view;
        view.currentPageOrigin = kTrustedOrigin;
        PageBridge pageBridge(view, kTrustedOrigin);
        EXPECT_FALSE(view.delegate->shouldStartLoad({ kBridgeLoaded, NavigationType::Other }));
        // Completes the bridge script that the signal evaluated, so the only pending evaluation
        // left comes from the call below.
        view.completeNextEvaluation();

        if (knownWhenSent)
            view.currentPageOrigin = kOtherOrigin;
        pageBridge.callHandler("sendImageURL", Json { { "imageURL", "http://img.test/1.jpg" } });
        view.currentPageOrigin = kOtherOrigin;
        while (!view.pendingEvaluations.empty())
            view.completeNextEvaluation();
        EXPECT_EQ(capture.lines,
            std::vector<std::string> { "ShellBridge: WARNING: dropped a message for a page outside the backend's "
                                       "origin" })
            << knownWhenSent;
    }
}

TEST_F(PageBridgeTest, ShellsOwnLoadThatEndsInAnotherOriginIsReportedOnce)
{
    struct {
        const char* name;
        LoadStarter starter;
        std::optional<WebOrigin> pageOrigin;
        std::optional<std::string> report;
    } cases[] = {
        { "the shell's load, redirected to https", LoadStarter::Shell, WebOrigin { "https", "backend.test", 443 },
            "ShellBridge: WARNING: the page the shell loaded from the backend's origin http://backend.test:8080 came "
            "from https://backend.test; that page gets no native functions. If the backend has moved there, set "
            "[backend] origin in the settings file to the new origin." },
        { "the shell's load, redirected to no web origin", LoadStarter::Shell, std::nullopt,
            "ShellBridge: WARNING: the page the shell loaded from the backend's origin http://backend.test:8080 came "
            "from a page without an http or https origin; that page gets no native functions. If the backend has "
            "moved there, set [backend] origin in the settings file to the new origin." },
        { "the shell's load, in the origin", LoadStarter::Shell, kTrustedOrigin, std::nullopt },
        { "the page's load, to another origin", LoadStarter::Page, kOtherOrigin, std::nullopt },
    };
    for (const auto& c : cases) {
        console.lines.clear();
        webView.currentPageOrigin = c.pageOrigin;
        delegate().didCommitLoad(c.starter);
        EXPECT_EQ(console.lines, c.report ? std::vector<std::string> { *c.report } : std::vector<std::string> {})
            << c.name;
    }
}

TEST_F(PageBridgeTest, SignalURLsAreRefusedAndNeverReachTheReceiver)
{
    RecordingReceiver receiver;
    bridge.setWebViewDelegate(&receiver);

    for (const char* url : { kBridgeLoaded, kQueueMessage, "shellbridge://__SOMETHING_ELSE__",
             "SHELLBRIDGE://__QUEUE_MESSAGE__", "ShellBridge:nothing" }) {
        EXPECT_FALSE(load(url)) << url;
        EXPECT_FALSE(load(url, NavigationType::LinkClicked)) << url;
    }
    EXPECT_TRUE(receiver.events.empty());
    EXPECT_TRUE(console.contains("ShellBridge: WARNING: received an unknown bridge command: "
                                 "shellbridge://__SOMETHING_ELSE__"));
}

TEST_F(PageBridgeTest, OtherLoadsAndLoadEventsGoToTheReceiver)
{
    EXPECT_TRUE(load("https://elsewhere.test/"));
    bridge.setWebViewDelegate(nullptr);
    delegate().didStartLoad();

    RecordingReceiver receiver;
    receiver.allow = false;
    bridge.setWebViewDelegate(&receiver);
    EXPECT_FALSE(load("https://elsewhere.test/", NavigationType::LinkClicked));
    EXPECT_FALSE(load("shellbridgex://__QUEUE_MESSAGE__"));
    delegate().didStartLoad();
    delegate().didFinishLoad();
    delegate().didFailLoad("offline");
    EXPECT_EQ(receiver.events,
        (std::vector<std::string> { "should:https://elsewhere.test/", "should:shellbridgex://__QUEUE_MESSAGE__",
            "start", "finish", "fail:offline" }));
}

// The second queue signal leaves a fetch pending past the bridge's lifetime, and keptAnswer holds
// a response callback. Neither may evaluate anything after the bridge is gone.
TEST_F(PageBridgeTest, DestroyedBridgeClearsTheDelegateAndIgnoresLateCompletions)
{
    FakeWebView view;
    view.currentPageOrigin = kTrustedOrigin;
    PageBridge::ResponseCallback keptAnswer;
    {
        PageBridge pageBridge(view, kTrustedOrigin);
        EXPECT_NE(view.delegate, nullptr);
        pageBridge.registerHandler("keep",
            [&](const OptionalJson&, PageBridge::ResponseCallback respond) { keptAnswer = std::move(respond); });
        EXPECT_FALSE(view.delegate->shouldStartLoad({ kBridgeLoaded, NavigationType::Other }));
        EXPECT_FALSE(view.delegate->shouldStartLoad({ kQueueMessage, NavigationType::Other }));
        view.completeEvaluationOf(kFetchStatement, R"([{"handlerName":"keep","callbackId":"cb_1_1"}])");
        EXPECT_FALSE(view.delegate->shouldStartLoad({ kQueueMessage, NavigationType::Other }));
    }
    EXPECT_EQ(view.delegate, nullptr);
    const std::size_t scripts = view.evaluatedScripts.size();
    view.completeEvaluationOf(kFetchStatement, R"([{"handlerName":"keep"}])");
    keptAnswer(Json("late"));
    EXPECT_EQ(view.evaluatedScripts.size(), scripts);
}

// Logging stays silent until setPageBridgeLoggingEnabled(true). Sent messages are logged as
// compact JSON with sorted keys, and received ones indented over several lines. Each is cut to 500
// characters.
TEST_F(PageBridgeTest, LoggingIsOffUnlessTurnedOnAndCutsLongTexts)
{
    loadBridge();
    bridge.registerHandler("h", [](const OptionalJson&, const PageBridge::ResponseCallback&) {});
    bridge.callHandler("quiet", Json::object());
    pageSends(Json::array({ { { "handlerName", "h" } } }));
    EXPECT_TRUE(console.lines.empty());

    setPageBridgeLoggingEnabled(true);
    bridge.callHandler("loud", Json { { "text", "it's" } });
    pageSends(Json::array({ { { "handlerName", "h" } } }));
    bridge.callHandler("long", Json { { "text", std::string(600, 'x') } });
    // Characters, not bytes: a cut never splits one.
    bridge.callHandler("wide",
        Json { { "text",
            std::string(400, 'y')
                + "中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文"
                  "中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文"
                  "中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文"
                  "中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文" } });
    setPageBridgeLoggingEnabled(false);

    ASSERT_EQ(console.lines.size(), 4u);
    EXPECT_EQ(console.lines[0], R"(ShellBridge SEND: {"data":{"text":"it's"},"handlerName":"loud"})");
    EXPECT_EQ(console.lines[1], "ShellBridge RCVD: {\n  \"handlerName\": \"h\"\n}");
    const std::string prefix = "ShellBridge SEND: ";
    // The prefix {"data":{"text":" is 17 characters, so 483 x's fit. The whole text is 17 + 600 +
    // 24 bytes of closing members = 641, and 641 − 500 = 141.
    EXPECT_EQ(
        console.lines[2], prefix + R"({"data":{"text":")" + std::string(500 - 17, 'x') + " [... cut 141 of 641 bytes]");
    // 400 y's plus 83 CJK characters fill the 500 characters with the 17-character prefix. The
    // kept part is 17 + 400 + 249 = 666 bytes of 825, so 159 are cut.
    std::string wideKept(400, 'y');
    for (int i = 0; i < 83; ++i)
        wideKept += i % 2 ? "文" : "中";
    EXPECT_EQ(console.lines[3], prefix + R"({"data":{"text":")" + wideKept + " [... cut 159 of 825 bytes]");
}

} // namespace
} // namespace webshell
