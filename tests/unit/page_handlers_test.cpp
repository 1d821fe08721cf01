#include "platform/console.h"
#include "shell/page_handlers.h"
#include "tests/support/doubles/fake_services.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace webshell {
namespace {

using testing::FakeApplication;

// Calls the registered handlers as the bridge would and writes everything
// they do, console lines included, into one timeline.
class PageHandlers : public ::testing::Test {
protected:
    PageHandlers()
    {
        setConsoleSinkForTesting([this](std::string_view line) { timeline.push_back("log:" + std::string(line)); });
        registerPageHandlers(
            [this](const std::string& name, PageBridge::Handler handler) {
                registrationOrder.push_back(name);
                handlers[name] = std::move(handler);
            },
            application,
            PageHandlerScreen {
                [this] { timeline.push_back("addCamera"); },
                [this] { timeline.push_back("openPicLibrary"); },
                [this](const std::string& text) { timeline.push_back("copyString:" + text); },
                [this](const OptionalJson& data) { timeline.push_back("share:" + describe(data)); },
                [this] { timeline.push_back("exitApplication"); },
            });
    }
    ~PageHandlers() override { setConsoleSinkForTesting({}); }

    void call(const std::string& name, const OptionalJson& data)
    {
        handlers.at(name)(data, [this](const OptionalJson& answer) {
            timeline.push_back("answer:" + describe(answer));
            applicationCallsAtAnswer.push_back(application.calls.size());
        });
    }

    FakeApplication application;
    std::vector<std::string> registrationOrder;
    std::map<std::string, PageBridge::Handler> handlers;
    std::vector<std::string> timeline;
    std::vector<std::size_t> applicationCallsAtAnswer;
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

TEST_F(PageHandlers, AreRegisteredOnceInTheirOrder)
{
    EXPECT_EQ(registrationOrder,
        (std::vector<std::string> { "openUrl", "addCamera", "openPicLibrary", "copyString", "isInstalled",
            "UMShareWithMode", "exitApplication" }));
}

TEST_F(PageHandlers, EchoThenAnswerWithTheVeryDataThenAct)
{
    struct Case {
        const char* handler;
        // The screen operation the handler hands over to, for the data.
        std::function<std::vector<std::string>(const OptionalJson&)> action;
    };
    const auto text = [](const OptionalJson& data) { return data && data->is_string(); };
    const Case cases[] = {
        { "openUrl", [](const OptionalJson&) { return std::vector<std::string> {}; } },
        { "addCamera", [](const OptionalJson&) { return std::vector<std::string> { "addCamera" }; } },
        { "openPicLibrary", [](const OptionalJson&) { return std::vector<std::string> { "openPicLibrary" }; } },
        { "copyString",
            [&](const OptionalJson& data) {
                return text(data) ? std::vector<std::string> { "copyString:" + data->get<std::string>() }
                                  : std::vector<std::string> {};
            } },
        { "UMShareWithMode",
            [](const OptionalJson& data) { return std::vector<std::string> { "share:" + describe(data) }; } },
        { "exitApplication", [](const OptionalJson&) { return std::vector<std::string> { "exitApplication" }; } },
    };
    for (const auto& c : cases) {
        for (const auto& data : kDataKinds) {
            SCOPED_TRACE(std::string(c.handler) + " with " + describe(data));
            timeline.clear();
            application.calls.clear();
            applicationCallsAtAnswer.clear();

            call(c.handler, data);

            std::vector<std::string> expected
                = { "log:" + std::string(c.handler) + " called with data: " + describe(data),
                      "answer:" + describe(data) };
            for (auto& action : c.action(data))
                expected.push_back(action);
            EXPECT_EQ(timeline, expected);
            EXPECT_EQ(applicationCallsAtAnswer, std::vector<std::size_t> { 0 });
        }
    }
}

TEST_F(PageHandlers, OpenUrlOpensOnlyTextThatFormsAURL)
{
    for (const auto& data : kDataKinds)
        call("openUrl", data);
    EXPECT_EQ(application.calls, std::vector<std::string> { "openURL:http://example.com/path?q=1" });
}

TEST_F(PageHandlers, IsInstalledAnswersOnceAfterItsTest)
{
    application.openableSchemes = { "weixin" };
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
        application.canOpenQueries.clear();

        call("isInstalled", c.data);

        EXPECT_EQ(timeline,
            (std::vector<std::string> { "log:isInstalled called with data: " + describe(c.data),
                "log:收到的数据infoDic=" + c.read, "answer:" + c.answer }));
        EXPECT_EQ(application.canOpenQueries, c.tested);
    }
}

TEST(InstalledTestURL, JoinsSchemeAndBundleName)
{
    EXPECT_EQ(installedTestURL(Json { { "urlScheme", "weixin" }, { "bundleName", "x" } }), "weixin://x");
    EXPECT_EQ(installedTestURL(Json::object()), "(null)://(null)");
    EXPECT_EQ(installedTestURL(Json { { "urlScheme", true }, { "bundleName", Json { { "a", nullptr } } } }),
        R"(true://{"a":null})");
}

} // namespace
} // namespace webshell
