/*
 * Drives the page bridge on a real WebKitGTK view against pages served from 127.0.0.1. The tests
 * check when ready functions run relative to queued messages, that texts survive the round trip
 * unchanged, and that queued page messages are batched. They also check recovery from bad messages
 * and throwing handlers, and the refusal of pages from another origin. Evidence comes from three
 * places: reports the page sends to the native "report" handler, the scripts and queue texts
 * RecordingWebView logged, and console lines the fixture captures. Everything crosses the main
 * loop asynchronously, so each test loads through loadPage and then waits with runUntil or
 * waitForReports.
 */
#include "tests/integration/bridge/page_bridge_fixture.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace webshell::testing {
namespace {

// Opening text of the bridge's injected page script; counting logged scripts that start with it
// counts how often the bridge was injected.
constexpr char kBridgeScriptStart[] = "// The page's half of the shell bridge.";
// The same hidden-iframe bridge request bridgePage makes, for sending again once a page is already
// up.
constexpr char kRequestBridgeAgain[] = R"(
    var again = document.createElement('iframe');
    again.style.display = 'none';
    again.src = 'shellbridge://__BRIDGE_LOADED__';
    document.documentElement.appendChild(again);
)";

class PageBridgeIntegration : public PageBridgeFixture {
protected:
    // The messages the bridge sent to the page, parsed by deliveredMessages from the logged
    // scripts.
    std::vector<Json> delivered() { return deliveredMessages(host->webView().evaluatedScripts); }
    std::size_t bridgeScriptEvaluations()
    {
        const auto& scripts = host->webView().evaluatedScripts;
        return std::count_if(
            scripts.begin(), scripts.end(), [](const std::string& s) { return s.starts_with(kBridgeScriptStart); });
    }
};

// Both calls are made before any page exists, so they wait in the bridge until the page's ready
// function has registered handlers; only the call given a callback carries a callbackId.
TEST_F(PageBridgeIntegration, ReadyFunctionsRunBeforeTheQueuedMessagesAndTheFirstCarriesNativeCallbackOne)
{
    std::optional<OptionalJson> answer;
    // The first native call with a callback, hence the expected native_cb_1.
    host->bridge().callHandler("isJailBreak", Json { { "flag", "0" } }, [&](const OptionalJson& a) { answer = a; });
    host->bridge().callHandler("second", Json { { "n", 2 } });
    server.addPage("/start.html", bridgePage(R"(
        var order = ['ready'];
        bridge.registerHandler('isJailBreak', function (data, respond) {
            order.push('isJailBreak:' + data.flag + ':' + typeof respond);
            respond({ received: data.flag });
        });
        bridge.registerHandler('second', function (data, respond) {
            order.push('second:' + data.n + ':' + typeof respond);
            report(order);
        });
    )"));

    ASSERT_TRUE(host->loadPage(server.origin() + "/start.html"));
    ASSERT_TRUE(host->waitForReports(1));
    // typeof respond is 'undefined' for 'second' because that call was sent without a callback.
    EXPECT_EQ(host->reports[0], Json({ "ready", "isJailBreak:0:function", "second:2:undefined" }));
    ASSERT_TRUE(host->runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Json({ { "received", "0" } }));

    const auto messages = delivered();
    ASSERT_GE(messages.size(), 2u);
    // messages[0] and [1] are the two calls queued before the page loaded, in the order they were
    // made.
    EXPECT_EQ(messages[0].at("callbackId"), "native_cb_1");
    EXPECT_FALSE(messages[1].contains("callbackId"));
}

TEST_F(PageBridgeIntegration, TextsCrossBothWaysUnchanged)
{
    // The same texts written once as C++ and once as script literals.
    const std::string chunk = "\\'\"\n\r\f\u2028\u2029\U0001F600abc";
    std::string big;
    // 80660 chunks; the page builds the same text with new Array(80661).join(chunk), since joining
    // 80661 empty slots puts chunk between them 80660 times.
    for (int i = 0; i < 80660; ++i)
        big += chunk;
    // The explicit length 8 keeps the embedded zero byte, which a plain literal would cut off.
    const std::vector<std::string> texts = {
        "it's \"quoted\"",
        "back\\slash \\n \\u2028 \\\\",
        "line\nfeed\rreturn\fform\ttab",
        "\u2028 and \u2029",
        "\U0001F600 \U0001D11E 中文",
        "</script><!-- ${x} `tick`",
        std::string("nul\0byte", 8),
        big,
    };
    // The page's copies of the same texts: surrogate pairs stand for the astral characters, and
    // <\/script> stops the HTML parser from closing the script element early.
    const std::string pageTexts = R"(
        var chunk = "\\'\"\n\r\f\u2028\u2029\uD83D\uDE00abc";
        var texts = ["it's \"quoted\"", "back\\slash \\n \\u2028 \\\\", "line\nfeed\rreturn\fform\ttab",
                     "\u2028 and \u2029", "\uD83D\uDE00 \uD834\uDD1E \u4E2D\u6587", "<\/script><!-- ${x} `tick`",
                     "nul\u0000byte", new Array(80661).join(chunk)];
    )";

    std::vector<OptionalJson> received;
    host->bridge().registerHandler("echo", [&](const OptionalJson& data, const PageBridge::ResponseCallback& respond) {
        received.push_back(data);
        respond(data);
    });
    // Page to native: each text is echoed back and compared on arrival; native to page: the check
    // handler compares all texts sent in one object.
    server.addPage("/texts.html", bridgePage(pageTexts + R"(
        var echoed = [];
        texts.forEach(function (text, i) {
            bridge.callHandler('echo', text, function (answer) {
                echoed[i] = answer === text;
                if (echoed.filter(function (ok) { return ok !== undefined; }).length === texts.length)
                    report({ kind: 'echoed', same: echoed });
            });
        });
        bridge.registerHandler('check', function (data) {
            report({ kind: 'checked', same: texts.map(function (text, i) { return data.texts[i] === text; }) });
        });
        report({ kind: 'ready' });
    )"));

    ASSERT_TRUE(host->loadPage(server.origin() + "/texts.html"));
    // The ready report comes after the page registered 'check', so the call below has a handler
    // waiting.
    ASSERT_TRUE(host->waitForReports(1));
    host->bridge().callHandler("check", Json { { "texts", texts } });
    // Three reports: ready, echoed and checked, the last two in whichever order they arrive.
    ASSERT_TRUE(host->waitForReports(3));

    const std::vector<bool> allSame(texts.size(), true);
    for (const auto& report : host->reports) {
        // The ready report has no same array, so it is skipped.
        if (report->at("kind") != "ready") {
            EXPECT_EQ(report->at("same"), Json(allSame)) << report->at("kind");
        }
    }
    // Every page text must also have reached the native echo handler equal to its C++ copy.
    ASSERT_EQ(received.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(received[i], Json(texts[i])) << "text " << i;
}

TEST_F(PageBridgeIntegration, MessagesQueuedBeforeAFetchArriveInOneArrayInOrder)
{
    std::vector<std::string> handled;
    for (const char* name : { "first", "second" }) {
        // name is captured by value; it points at a string literal, which outlives the test.
        host->bridge().registerHandler(name, [&handled, name](const OptionalJson& data, const auto&) {
            // dump turns the numbers 1 and 2 into "1" and "2", giving "first:1" and "second:2".
            handled.push_back(name + (":" + data->dump()));
        });
    }
    server.addPage("/two.html", bridgePage(R"(
        bridge.callHandler('first', 1);
        bridge.callHandler('second', 2);
    )"));

    ASSERT_TRUE(host->loadPage(server.origin() + "/two.html"));
    ASSERT_TRUE(host->runUntil([&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (std::vector<std::string> { "first:1", "second:2" }));
    const auto& fetched = host->webView().fetchedQueues;
    // Searched for rather than indexed, since other fetches may be logged around it; the fetch
    // holding 'first' must also hold 'second', in one array.
    const auto both = std::find_if(fetched.begin(), fetched.end(),
        [](const auto& text) { return text && text->find("first") != std::string::npos; });
    ASSERT_NE(both, fetched.end());
    EXPECT_EQ(Json::parse(**both), Json::parse(R"([{"handlerName":"first","data":1},
                                                   {"handlerName":"second","data":2}])"));
}

TEST_F(PageBridgeIntegration, LoneSurrogateInOneMessageCostsTheOthersNothing)
{
    // A lone high surrogate has no UTF-8 form; the expected U+FFFD shows it is replaced while the
    // reports before and after still arrive.
    server.addPage("/surrogate.html", bridgePage(R"(
        report('before');
        report('a\uD800b');
        report('after');
    )"));
    ASSERT_TRUE(host->loadPage(server.origin() + "/surrogate.html"));
    ASSERT_TRUE(host->waitForReports(3));
    EXPECT_EQ(host->reports, (std::vector<OptionalJson> { Json("before"), Json("a\uFFFDb"), Json("after") }));
}

TEST_F(PageBridgeIntegration, NewPageReceivesNothingUntilItAsksForTheBridgeItself)
{
    server.addPage("/first.html", bridgePage("report('first ready');"));
    // This page fills ShellBridgeCallbacks itself but never asks for the bridge on load, so the
    // request is sent later with kRequestBridgeAgain.
    server.addPage("/later.html", R"(<!DOCTYPE html><html><body><script>
        window.received = [];
        // Declared, not assigned: the bridge cannot delete it.
        var ShellBridgeCallbacks = [function (bridge) {
            bridge.registerHandler('hello', function (data) {
                received.push(data);
                bridge.callHandler('report', received);
            });
            bridge.callHandler('report', 'later ready');
        }];
    </script></body></html>)");

    ASSERT_TRUE(host->loadPage(server.origin() + "/first.html"));
    ASSERT_TRUE(host->waitForReports(1));
    ASSERT_TRUE(host->loadPage(server.origin() + "/later.html"));
    // 'lost' is sent before the page asks for the bridge; reports[2] holding only 'found' shows it
    // never reached the page.
    host->bridge().callHandler("hello", Json("lost"));
    host->runInPage(kRequestBridgeAgain);
    ASSERT_TRUE(host->waitForReports(2));
    EXPECT_EQ(host->reports[1], Json("later ready"));

    host->bridge().callHandler("hello", Json("found"));
    ASSERT_TRUE(host->waitForReports(3));
    EXPECT_EQ(host->reports[2], Json({ "found" }));
}

TEST_F(PageBridgeIntegration, SecondBridgeLoadedSignalChangesNothing)
{
    server.addPage("/page.html", bridgePage(R"(
        window.readyCount = (window.readyCount || 0) + 1;
        window.firstBridge = bridge;
        bridge.registerHandler('ping', function () {
            report({ same: window.ShellBridge === window.firstBridge, readyCount: window.readyCount });
        });
        report('ready');
    )"));
    ASSERT_TRUE(host->loadPage(server.origin() + "/page.html"));
    ASSERT_TRUE(host->waitForReports(1));
    // A second bridge request after the page is up must re-inject the script but must not
    // redeliver messages, replace window.ShellBridge or run ready functions again.
    const std::size_t deliveredBefore = delivered().size();

    // Ready functions added after the bridge has started are never called.
    host->runInPage("window.ShellBridgeCallbacks = [function () { window.readyCount += 100; }];");
    host->runInPage(kRequestBridgeAgain);
    // A count of 2 means the second request was handled, the first injection being from the
    // initial load.
    ASSERT_TRUE(host->runUntil([&] { return bridgeScriptEvaluations() == 2; }));
    EXPECT_EQ(delivered().size(), deliveredBefore);

    host->bridge().callHandler("ping", Json::object());
    ASSERT_TRUE(host->waitForReports(2));
    // readyCount 1 shows that neither the original ready function nor the one just assigned ran
    // again.
    EXPECT_EQ(host->reports[1], Json({ { "same", true }, { "readyCount", 1 } }));
}

TEST_F(PageBridgeIntegration, ThrowingPageHandlerLeavesLaterMessagesWorking)
{
    server.addPage("/throws.html", bridgePage(R"(
        bridge.registerHandler('boom', function () { throw new Error('boom'); });
        bridge.registerHandler('after', function (data) { report(data); });
        report('ready');
    )"));
    ASSERT_TRUE(host->loadPage(server.origin() + "/throws.html"));
    ASSERT_TRUE(host->waitForReports(1));

    // Sent back to back, so the exception thrown in 'boom' must not keep the page from handling
    // 'after'.
    host->bridge().callHandler("boom", Json::object());
    host->bridge().callHandler("after", Json("still working"));
    ASSERT_TRUE(host->waitForReports(2));
    EXPECT_EQ(host->reports[1], Json("still working"));
}

TEST_F(PageBridgeIntegration, PageFromAnotherOriginCannotReachAHandler)
{
    // The page brings its own bridge object, as a hostile page would.
    server.addPage("/hostile.html", R"(<!DOCTYPE html><html><body><script>
        window.ShellBridge = { _fetchQueue: function () {
            return JSON.stringify([{ handlerName: 'report', data: 'from elsewhere' }]);
        } };
        ['shellbridge://__BRIDGE_LOADED__', 'shellbridge://__QUEUE_MESSAGE__'].forEach(function (url) {
            var frame = document.createElement('iframe');
            frame.src = url;
            document.documentElement.appendChild(frame);
        });
    </script></body></html>)");

    // The foreign page fakes _fetchQueue and sends both bridge signals; each must be refused on
    // origin alone.
    ASSERT_TRUE(host->loadPage(server.otherOrigin() + "/hostile.html"));
    const auto refusals = [&] {
        return std::count_if(console.lines.begin(), console.lines.end(),
            [](const std::string& line) { return line.find("outside the backend's origin") != std::string::npos; });
    };
    // Two refusal lines, one per signal, before the empty checks below mean anything.
    ASSERT_TRUE(host->runUntil([&] { return refusals() == 2; }));
    // No script at all was evaluated in the page, so its fake _fetchQueue was never called.
    EXPECT_TRUE(host->webView().evaluatedScripts.empty());
    EXPECT_TRUE(host->reports.empty());
}

} // namespace
} // namespace webshell::testing
