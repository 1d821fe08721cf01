#include "platform/app/console.h"
#include "shell/bridge/page_bridge.h"
#include "shell/page_handlers.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/doubles/page_handler_doubles.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {
namespace {

using testing::PageHandlerDoubles;
using Lines = std::vector<std::string>;

// Calls the handlers as the bridge does and writes the console lines and the
// answers into one timeline.
class PageHandlerCalls : public ::testing::Test {
protected:
    PageHandlerCalls()
    {
        setConsoleSinkForTesting([this](std::string_view line) { timeline.push_back("log:" + std::string(line)); });
    }
    ~PageHandlerCalls() override { setConsoleSinkForTesting({}); }

    void call(const std::string& name, const OptionalJson& data)
    {
        for (const auto& entry : PageHandlers::kHandlers) {
            if (entry.name != name)
                continue;
            (platform.handlers.*entry.handler)(data, [this](const OptionalJson& answer) {
                timeline.push_back("answer:" + describe(answer));
                effectsAtAnswer.push_back(platform.effects().size());
            });
            return;
        }
        FAIL() << "no handler " << name;
    }

    PageHandlerDoubles platform;
    Lines timeline;
    std::vector<std::size_t> effectsAtAnswer;
};

const std::vector<OptionalJson> kDataKinds = {
    std::nullopt,
    Json(nullptr),
    Json(42),
    Json { { "urlScheme", "weixin" }, { "bundleName", "x" } },
    Json::array({ 1, "two" }),
    Json(""),
    Json("not json {"),
    Json("http://example.com/path?q=1"),
    Json("http://example.com/a b"),
    Json("it's \"quoted\"\nand 换行"),
};

TEST_F(PageHandlerCalls, AreRegisteredOnceInTheirOrder)
{
    Lines names;
    for (const auto& entry : PageHandlers::kHandlers)
        names.push_back(entry.name);
    EXPECT_EQ(names,
        (Lines { "openUrl", "addCamera", "openPicLibrary", "copyString", "isInstalled", "UMShareWithMode",
            "exitApplication" }));
}

TEST_F(PageHandlerCalls, EchoThenAnswerWithTheVeryDataThenAct)
{
    struct Case {
        const char* handler;
        // What the part that the handler hands over to does, for the data.
        std::function<Lines(const OptionalJson&)> action;
    };
    const auto text = [](const OptionalJson& data) { return data && data->is_string(); };
    const Case cases[] = {
        { "openUrl",
            [](const OptionalJson& data) {
                return data == Json("http://example.com/path?q=1") ? Lines { "openURL:http://example.com/path?q=1" }
                                                                   : Lines {};
            } },
        { "addCamera", [](const OptionalJson&) { return Lines { "picker:present" }; } },
        { "openPicLibrary", [](const OptionalJson&) { return Lines { "picker:present" }; } },
        { "copyString",
            [&](const OptionalJson& data) {
                return text(data) ? Lines { "pasteboard:" + data->get<std::string>() } : Lines {};
            } },
        { "UMShareWithMode", [](const OptionalJson&) { return Lines { "share" }; } },
        { "exitApplication", [](const OptionalJson&) { return Lines { "fade" }; } },
    };
    for (const auto& c : cases) {
        for (const auto& data : kDataKinds) {
            SCOPED_TRACE(std::string(c.handler) + " with " + describe(data));
            timeline.clear();
            platform.clearEffects();
            effectsAtAnswer.clear();

            call(c.handler, data);

            // Only the share writes lines of its own, after the answer.
            const Lines echoAndAnswer = { "log:" + std::string(c.handler) + " called with data: " + describe(data),
                "answer:" + describe(data) };
            ASSERT_GE(timeline.size(), 2u);
            EXPECT_EQ(Lines(timeline.begin(), timeline.begin() + 2), echoAndAnswer);
            if (c.handler != std::string("UMShareWithMode")) {
                EXPECT_EQ(timeline.size(), 2u);
            }
            EXPECT_EQ(effectsAtAnswer, std::vector<std::size_t> { 0 });
            EXPECT_EQ(platform.effects(), c.action(data));
        }
    }
}

TEST_F(PageHandlerCalls, OpenUrlOpensOnlyTextThatFormsAURL)
{
    for (const auto& data : kDataKinds)
        call("openUrl", data);
    EXPECT_EQ(platform.application.calls, std::vector<std::string> { "openURL:http://example.com/path?q=1" });
}

TEST_F(PageHandlerCalls, IsInstalledAnswersOnceAfterItsTest)
{
    platform.application.openableSchemes = { "weixin" };
    struct Case {
        OptionalJson data;
        std::string read; // what the "infoDic" line shows
        std::vector<std::string> tested;
        std::string answer;
    } cases[] = {
        { Json(R"({"urlScheme":"weixin","bundleName":"x","other":1})"),
            R"({"bundleName":"x","other":1,"urlScheme":"weixin"})", { "weixin://x" }, "\"1\"" },
        { Json(R"({"urlScheme":"mqq","bundleName":"x"})"), R"({"bundleName":"x","urlScheme":"mqq"})", { "mqq://x" },
            "\"0\"" },
        // A missing member reads as "(null)"; a non-text one in JSON form.
        { Json(R"({"urlScheme":"weixin"})"), R"({"urlScheme":"weixin"})", { "weixin://(null)" }, "\"1\"" },
        { Json(R"({"bundleName":"x"})"), R"({"bundleName":"x"})", { "(null)://x" }, "\"0\"" },
        { Json(R"({"urlScheme":"weixin","bundleName":5})"), R"({"bundleName":5,"urlScheme":"weixin"})",
            { "weixin://5" }, "\"1\"" },
        // A URL that cannot be formed is not asked about.
        { Json(R"({"urlScheme":"weixin","bundleName":"a b"})"), R"({"bundleName":"a b","urlScheme":"weixin"})", {},
            "\"0\"" },
        { Json(R"([{"urlScheme":"weixin","bundleName":"x"}])"), R"([{"bundleName":"x","urlScheme":"weixin"}])", {},
            "\"0\"" },
        { Json(R"("weixin://x")"), "(null)", {}, "\"0\"" },
        { Json("not json"), "(null)", {}, "\"0\"" },
        { Json(R"({"urlScheme":"weixin","bundleName":"x"} trailing)"), "(null)", {}, "\"0\"" },
        { Json { { "urlScheme", "weixin" }, { "bundleName", "x" } }, "(null)", {}, "\"0\"" },
        { Json(42), "(null)", {}, "\"0\"" },
        { Json(nullptr), "(null)", {}, "\"0\"" },
        { std::nullopt, "(null)", {}, "\"0\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.data));
        timeline.clear();
        platform.application.canOpenQueries.clear();

        call("isInstalled", c.data);

        EXPECT_EQ(timeline,
            (std::vector<std::string> { "log:isInstalled called with data: " + describe(c.data),
                "log:收到的数据infoDic=" + c.read, "answer:" + c.answer }));
        EXPECT_EQ(platform.application.canOpenQueries, c.tested);
    }
}

TEST(InstalledTestURL, JoinsSchemeAndBundleName)
{
    EXPECT_EQ(installedTestURL(Json { { "urlScheme", "weixin" }, { "bundleName", "x" } }), "weixin://x");
    EXPECT_EQ(installedTestURL(Json::object()), "(null)://(null)");
    EXPECT_EQ(installedTestURL(Json { { "urlScheme", true }, { "bundleName", Json { { "a", nullptr } } } }),
        R"(true://{"a":null})");
}

// The handlers registered on a bridge whose page has loaded it.
class PageHandlersOnTheBridge : public ::testing::Test {
protected:
    PageHandlersOnTheBridge()
    {
        platform.handlers.registerOn(bridge);
        webView.currentPageOrigin = kOrigin;
        webView.delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__", NavigationType::Other });
    }

    // The page sends its queued requests; returns the answers it receives.
    std::vector<Json> pageSends(const Json& requests)
    {
        const std::size_t delivered = testing::deliveredMessages(webView).size();
        webView.delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__", NavigationType::Other });
        EXPECT_TRUE(webView.completeEvaluationOf("ShellBridge._fetchQueue()", requests.dump()));
        const auto messages = testing::deliveredMessages(webView);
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

    static inline const WebOrigin kOrigin { "http", "backend.test", 8080 };
    testing::ConsoleCapture console;
    PageHandlerDoubles platform;
    testing::FakeWebView webView;
    PageBridge bridge { webView, kOrigin };
};

TEST_F(PageHandlersOnTheBridge, PageReachesTheWorkThroughTheBridge)
{
    platform.application.openableSchemes = { "weixin" };
    const auto answers = pageSends(Json::array({
        request("copyString", "复制", "cb_1_1"),
        request("isInstalled", R"({"urlScheme":"weixin","bundleName":"x"})", "cb_2_1"),
        request("openUrl", "weixin://open", "cb_3_1"),
        request("addCamera", "camera", "cb_4_1"),
        request("openPicLibrary", "library", "cb_5_1"),
        request("UMShareWithMode", R"({"type":"UMShareToSina","content":"c"})", "cb_6_1"),
        request("exitApplication", { { "a", 1 } }, "cb_7_1"),
    }));

    EXPECT_EQ(answers,
        (std::vector<Json> { answer("cb_1_1", "复制"), answer("cb_2_1", "1"), answer("cb_3_1", "weixin://open"),
            answer("cb_4_1", "camera"), answer("cb_5_1", "library"),
            answer("cb_6_1", R"({"type":"UMShareToSina","content":"c"})"), answer("cb_7_1", { { "a", 1 } }) }));
    EXPECT_EQ(platform.effects(),
        (Lines { "pasteboard:复制", "openURL:weixin://open", "picker:present", "picker:present", "share", "fade" }));
    EXPECT_EQ(platform.photoDoubles.picker->source, ImagePickerSourceType::PhotoLibrary);
    ASSERT_EQ(platform.window.fadeDurations, std::vector<double> { 1.0 });
    platform.window.completions[0](false);
    EXPECT_EQ(platform.application.calls.back(), "quit:0");
}

TEST_F(PageHandlersOnTheBridge, AbsentDataIsAnsweredWithNull)
{
    const auto answers = pageSends(Json::array({ { { "handlerName", "copyString" }, { "callbackId", "cb_1_1" } } }));
    EXPECT_EQ(answers, std::vector<Json> { answer("cb_1_1", nullptr) });
    EXPECT_TRUE(platform.application.calls.empty());
}

} // namespace
} // namespace webshell
