#include "shell/bridge/page_bridge.h"
#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::deliveredMessages;
using testing::TestPlatform;

// Wraps a URL as a navigation of type Other, the form a bridge signal takes in these tests.
NavigationRequest signal(const char* url)
{
    return NavigationRequest { url, NavigationType::Other };
}

// The screen once it has loaded.
class ScreenBridge : public ::testing::Test {
protected:
    ScreenBridge() { screen.viewDidLoad(); }

    ConsoleCapture console;
    TestPlatform platform;
    ViewController screen { platform.environment() };
};

TEST_F(ScreenBridge, IntegrityFlagIsTheFirstMessageWithTheFirstCallbackIdAndATextFlag)
{
    // Each pass builds its own platform, because the fixture's screen loaded before device
    // integrity could be set.
    for (const bool compromised : { true, false }) {
        ConsoleCapture console;
        TestPlatform platform;
        platform.deviceIntegrity.compromised = compromised;
        ViewController screen(platform.environment());
        screen.viewDidLoad();
        // A handler called before the bridge has loaded is held back, and nothing is evaluated
        // until the page reports that it has loaded.
        screen.bridgeForTesting()->callHandler("later", Json::object(), [](const OptionalJson&) {});

        auto& webView = platform.webView();
        EXPECT_TRUE(webView.evaluatedScripts.empty());
        // The page's origin is set to the test platform's origin before the loaded signal arrives.
        webView.currentPageOrigin = TestPlatform::kOrigin;
        EXPECT_FALSE(webView.delegate->shouldStartLoad(signal("shellbridge://__BRIDGE_LOADED__")));

        const auto messages = deliveredMessages(webView);
        // The flag goes first, with callback id native_cb_1 and the text "1" or "0", and the
        // held-back call follows with native_cb_2.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0],
            (Json { { "handlerName", "isJailBreak" }, { "data", { { "flag", compromised ? "1" : "0" } } },
                { "callbackId", "native_cb_1" } }));
        EXPECT_EQ(messages[1].at("callbackId"), "native_cb_2");

        // The page's answer only reaches the console.
        EXPECT_FALSE(webView.delegate->shouldStartLoad(signal("shellbridge://__QUEUE_MESSAGE__")));
        // Fetching the queue returns the page's response to the flag, which is written to the
        // console and nothing more.
        ASSERT_TRUE(webView.completeEvaluationOf(
            "ShellBridge._fetchQueue()", R"([{"responseId":"native_cb_1","responseData":{"seen":true}}])"));
        EXPECT_EQ(console.lines.back(), R"(page answered: {"seen":true})");
    }
}

TEST_F(ScreenBridge, ScreenAnswersNavigationAndLoadEventsThroughTheBridge)
{
    auto& webView = platform.webView();
    ASSERT_NE(webView.delegate, nullptr);

    // Links to other sites and to the tel: and weixin: schemes are allowed to load.
    for (const char* url : { "https://elsewhere.test/", "tel:123", "weixin://x" })
        EXPECT_TRUE(webView.delegate->shouldStartLoad({ url, NavigationType::LinkClicked })) << url;
    // No signal reaches the screen, which would allow it.
    EXPECT_FALSE(webView.delegate->shouldStartLoad(signal("shellbridge://__QUEUE_MESSAGE__")));

    // Calls from start-up are cleared so only the load events count: each start shows the overlay
    // and each finish or failure dismisses it.
    platform.overlay.calls.clear();
    webView.delegate->didStartLoad();
    webView.delegate->didFinishLoad();
    webView.delegate->didStartLoad();
    webView.delegate->didFailLoad("offline");
    EXPECT_EQ(platform.overlay.calls, (std::vector<std::string> { "show", "dismiss", "show", "dismiss" }));
}

// An upload's image URL goes out through the bridge after the flag, and the
// page's answer is only logged.
TEST_F(ScreenBridge, UploadedImageURLReachesThePageAndItsAnswerIsLogged)
{
    auto& webView = platform.webView();
    webView.currentPageOrigin = TestPlatform::kOrigin;
    webView.delegate->shouldStartLoad(signal("shellbridge://__BRIDGE_LOADED__"));

    screen.uploadImage("bytes", "jpg");
    // The fake session answers with a success URL, which goes out as sendImageURL with
    // native_cb_2, after the flag's native_cb_1.
    platform.session().succeed(1, Json { { "success", "http://img.test/a.jpg" } });
    const auto messages = deliveredMessages(webView);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1],
        (Json { { "handlerName", "sendImageURL" }, { "data", { { "imageURL", "http://img.test/a.jpg" } } },
            { "callbackId", "native_cb_2" } }));

    webView.delegate->shouldStartLoad(signal("shellbridge://__QUEUE_MESSAGE__"));
    ASSERT_TRUE(webView.completeEvaluationOf(
        "ShellBridge._fetchQueue()", R"([{"responseId":"native_cb_2","responseData":"shown"}])"));
    EXPECT_EQ(console.lines.back(), R"(page answered: "shown")");
}

} // namespace
} // namespace webshell
