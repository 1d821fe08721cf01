#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::TestPlatform;

const std::string kIdentifierService = "ghs.mnfdtjqsj.bbce";

class ScreenStartup : public ::testing::Test {
protected:
    void load() { screen.viewDidLoad(); }
    std::string storedIdentifier() { return platform.credentialStore.items[{ kIdentifierService, "UUID" }]; }

    ConsoleCapture console;
    TestPlatform platform;
    ViewController screen { platform.environment() };
};

TEST_F(ScreenStartup, ShowsLoadingOverlayAndConfiguresTheSession)
{
    load();
    EXPECT_EQ(platform.overlay.calls.front(), "show:正在加载。。。");
    EXPECT_EQ(platform.session().timeout, std::chrono::seconds(300));
    EXPECT_EQ(platform.session().acceptableContentTypes,
        (std::set<std::string> { "application/json", "text/json", "text/plain", "text/html" }));
}

TEST_F(ScreenStartup, FramesTheWebViewBelowTheStripOnce)
{
    struct {
        Rect view;
        Rect webView;
    } cases[] = { { { 0, 0, 375, 667 }, { 0, 20, 375, 647 } }, { { 0, 0, 320, 480 }, { 0, 20, 320, 460 } } };
    for (const auto& c : cases) {
        TestPlatform p;
        p.view.viewFrame = c.view;
        ViewController s(p.environment());
        s.viewDidLoad();
        EXPECT_EQ(p.webView().frame(), c.webView);
        EXPECT_EQ(p.webView().scalesPageToFit, true);
        EXPECT_EQ(p.webView().bounces, false);
        ASSERT_EQ(p.view.subviews.size(), 1u);
        EXPECT_EQ(p.view.subviews[0], &p.webView());
    }
}

TEST_F(ScreenStartup, FirstLaunchCreatesStoresAndSendsAnIdentifier)
{
    load();
    const std::string identifier = storedIdentifier();
    EXPECT_TRUE(console.contains("UUID=" + identifier));
    ASSERT_EQ(platform.session().requests.size(), 1u);
    EXPECT_EQ(platform.session().requests[0].method, "GET");
    EXPECT_EQ(platform.session().requests[0].url,
        std::string(TestPlatform::kBaseURL) + "MyInfo/registerUserByIos?uuid=" + identifier
            + "&idfa=6D92078A-8246-4BA4-AE5B-76104861E7DC");
    // Canonical upper-case form.
    ASSERT_EQ(identifier.size(), 36u);
    for (std::size_t i : { 8u, 13u, 18u, 23u })
        EXPECT_EQ(identifier[i], '-');
    EXPECT_EQ(identifier.find_first_not_of("0123456789ABCDEF-"), std::string::npos);

    // The next launch sends the same identifier and writes nothing.
    ViewController second(platform.environment());
    second.viewDidLoad();
    EXPECT_NE(platform.session().requests[0].url.find("uuid=" + identifier + "&"), std::string::npos);
    EXPECT_EQ(platform.credentialStore.writeCount, 1);
}

TEST_F(ScreenStartup, StoredValueIsSentUnchangedAndNotReplaced)
{
    platform.credentialStore.items[{ kIdentifierService, "UUID" }] = "abc-lower-case";
    load();
    EXPECT_EQ(platform.credentialStore.writeCount, 0);
    EXPECT_TRUE(console.contains("UUID=abc-lower-case"));
    EXPECT_NE(platform.session().requests[0].url.find("uuid=abc-lower-case&"), std::string::npos);
}

TEST_F(ScreenStartup, WithoutADeviceIdentifierTheDeviceIsNotRegistered)
{
    const struct {
        const char* name;
        bool unavailable;
        bool readFails;
        bool writeFails;
        int writes;
        const char* line;
    } cases[] = {
        { "store cannot be read", false, true, false, 0,
            "device not registered: the credential store cannot be read, and may hold its identifier" },
        { "no store at all", true, false, false, 0,
            "device not registered: the credential store cannot be read, and may hold its identifier" },
        { "identifier cannot be stored", false, false, true, 1,
            "device not registered: the credential store keeps no device identifier" },
    };
    for (const auto& c : cases) {
        TestPlatform p;
        p.credentialStore.unavailable = c.unavailable;
        p.credentialStore.readFails = c.readFails;
        p.credentialStore.writeFails = c.writeFails;
        ViewController s(p.environment());
        ConsoleCapture capture;
        s.viewDidLoad();
        EXPECT_TRUE(p.session().requests.empty()) << c.name;
        EXPECT_EQ(p.overlay.calls, (std::vector<std::string> { "show:正在加载。。。", "dismiss" })) << c.name;
        EXPECT_EQ(capture.lines, std::vector<std::string> { c.line }) << c.name;
        // A store that cannot be read may hold an identifier: never replace it.
        EXPECT_EQ(p.credentialStore.writeCount, c.writes) << c.name;
        EXPECT_TRUE(p.webView().loadedURLs.empty()) << c.name;
    }
}

TEST_F(ScreenStartup, MissingAdvertisingIdentifierGoesOutAsNull)
{
    platform.advertisingIdentifier.value.reset();
    load();
    ASSERT_EQ(platform.session().requests.size(), 1u);
    EXPECT_TRUE(platform.session().requests[0].url.ends_with("&idfa=(null)"));
}

TEST_F(ScreenStartup, RegisteredAnswerStoresUserAndLoadsHomePage)
{
    load();
    platform.session().succeed(0, Json { { "status", 1 }, { "result", "123" } });
    EXPECT_EQ(platform.preferences.values.at("user"), Json("123"));
    ASSERT_EQ(platform.webView().loadedURLs.size(), 1u);
    EXPECT_EQ(platform.webView().loadedURLs[0], std::string(TestPlatform::kBaseURL) + "Home/index/user_id/123.html");
    EXPECT_TRUE(console.contains(R"(infoDic={"result":"123","status":1})"));
    EXPECT_TRUE(console.contains("pmr_tag_123"));
    EXPECT_EQ(platform.overlay.calls.back(), "dismiss");
}

TEST_F(ScreenStartup, UnregisteredAnswersOnlyDismissAndLog)
{
    const OptionalJson answers[] = { Json { { "status", 2 }, { "result", "9" } }, Json { { "status", nullptr } },
        Json::array({ 1 }), std::nullopt, Json { { "status", 1 }, { "result", 9 } } };
    for (const auto& answer : answers) {
        ConsoleCapture capture;
        TestPlatform p;
        p.preferences.values["user"] = "earlier";
        ViewController s(p.environment());
        s.viewDidLoad();
        p.session().succeed(0, answer);
        EXPECT_EQ(p.overlay.calls.back(), "dismiss");
        EXPECT_TRUE(capture.contains("infoDic=" + describe(answer)));
        EXPECT_TRUE(p.webView().loadedURLs.empty());
        EXPECT_EQ(p.preferences.values.at("user"), Json("earlier"));
    }
}

TEST_F(ScreenStartup, FailedRegistrationDismissesAndLogsWhatFailed)
{
    platform.preferences.values["user"] = "earlier";
    load();
    const std::size_t linesBefore = console.lines.size();
    platform.session().fail(0, "Request failed: unacceptable status code 503");
    EXPECT_EQ(platform.overlay.calls, (std::vector<std::string> { "show:正在加载。。。", "dismiss" }));
    ASSERT_EQ(console.lines.size(), linesBefore + 1);
    EXPECT_EQ(console.lines.back(), "registration failed: Request failed: unacceptable status code 503");
    EXPECT_TRUE(platform.webView().loadedURLs.empty());
    EXPECT_EQ(platform.preferences.values.at("user"), Json("earlier"));
}

TEST_F(ScreenStartup, EveryLoadStartShowsAndEveryEndDismissesTheOverlay)
{
    load();
    platform.session().succeed(0, Json { { "status", 1 }, { "result", "7" } });
    platform.overlay.calls.clear();
    WebViewDelegate* events = platform.webView().delegate;
    ASSERT_NE(events, nullptr);

    // Loads are not counted: the first to end dismisses while another runs.
    events->didStartLoad();
    events->didStartLoad();
    events->didFinishLoad();
    events->didFailLoad("interrupted");
    EXPECT_EQ(platform.overlay.calls, (std::vector<std::string> { "show", "show", "dismiss", "dismiss" }));
    EXPECT_TRUE(events->shouldStartLoad({ "weird-scheme://anything", NavigationType::LinkClicked }));
}

} // namespace
} // namespace webshell
