/*
 * Tests that requests the page queues through the bridge reach the screen's handlers and come back
 * to the page as answers. The fixture loads the screen, gives the web view the test platform's
 * origin and then announces the bridge. pageSends signals a queued message, completes the pending
 * fetch-queue evaluation with the requests' JSON text, and returns only the messages delivered by
 * that exchange. Each expected answer pairs the request's callbackId, as responseId, with the
 * handler's answer data.
 */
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

// The screen with its page loaded and the bridge in place.
class ScreenPageHandlers : public ::testing::Test {
protected:
    ScreenPageHandlers()
    {
        screen.viewDidLoad();
        platform.webView().currentPageOrigin = TestPlatform::kOrigin;
        // The bridge announces itself with a load request to its own scheme, as a page would.
        platform.webView().delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__", NavigationType::Other });
    }

    // The page sends its queued requests; returns the answers it receives.
    std::vector<Json> pageSends(const Json& requests)
    {
        auto& webView = platform.webView();
        // Counting what was already delivered lets the result hold only this call's answers, so
        // earlier traffic such as the bridge start-up is left out.
        const std::size_t delivered = deliveredMessages(webView).size();
        webView.delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__", NavigationType::Other });
        // The queued requests reach the screen only when this evaluation completes with their JSON
        // text; the check fails if no such evaluation was pending.
        EXPECT_TRUE(webView.completeEvaluationOf("ShellBridge._fetchQueue()", requests.dump()));
        const auto messages = deliveredMessages(webView);
        return { messages.begin() + delivered, messages.end() };
    }

    static Json request(const std::string& name, const Json& data, const std::string& callbackId)
    {
        return Json { { "handlerName", name }, { "data", data }, { "callbackId", callbackId } };
    }
    static Json answer(const std::string& callbackId, const Json& data)
    {
        return Json { { "responseId", callbackId }, { "responseData", data } };
    }

    ConsoleCapture console;
    TestPlatform platform;
    ViewController screen { platform.environment() };
};

TEST_F(ScreenPageHandlers, PageReachesTheScreensOperationsThroughTheBridge)
{
    platform.application.openableSchemes = { "weixin" };
    const auto answers = pageSends(Json::array({
        request("copyString", "复制", "cb_1_1"),
        request("isInstalled", R"({"urlScheme":"weixin","bundleName":"x"})", "cb_2_1"),
        request("openUrl", "weixin://open", "cb_3_1"),
        request("exitApplication", { { "a", 1 } }, "cb_4_1"),
    }));

    // isInstalled answers "1" because "weixin" is among the openable schemes set above; the other
    // handlers echo the data they were given.
    EXPECT_EQ(answers,
        (std::vector<Json> { answer("cb_1_1", "复制"), answer("cb_2_1", "1"), answer("cb_3_1", "weixin://open"),
            answer("cb_4_1", { { "a", 1 } }) }));
    // exitApplication adds no call here; the application only quits once the window fade
    // completes.
    EXPECT_EQ(platform.application.calls, (std::vector<std::string> { "pasteboard:复制", "openURL:weixin://open" }));
    ASSERT_EQ(platform.window.fadeDurations, std::vector<double> { 1.0 });
    // Even a completion reporting an unfinished fade ends with the quit call.
    platform.window.completions[0](false);
    EXPECT_EQ(platform.application.calls.back(), "quit:0");
}

TEST_F(ScreenPageHandlers, AbsentDataIsAnsweredWithNull)
{
    // The request has no data member at all, so it reaches copyString with nothing to copy.
    const auto answers = pageSends(Json::array({ { { "handlerName", "copyString" }, { "callbackId", "cb_1_1" } } }));
    EXPECT_EQ(answers, std::vector<Json> { answer("cb_1_1", nullptr) });
    EXPECT_TRUE(platform.application.calls.empty());
}

} // namespace
} // namespace webshell
