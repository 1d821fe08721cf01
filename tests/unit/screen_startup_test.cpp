/*
 * Tests what the screen does once its view loads: it shows the loading overlay, sets up the
 * network session, frames the web view, and registers the device's stored identifier with the
 * backend. The registration's answer decides what follows: on success the user id is saved, the
 * home page is loaded for that user and the push service gets an alias; without an identifier or
 * on failure only the overlay is dismissed. Later load events from the web view show and dismiss
 * the overlay one for one.
 */
#include "platform/push/push_service.h"
#include "platform/ui/web_view_delegate.h"
#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::TestPlatform;

// Service name under which the credential store keeps the device identifier; it is used as the key
// as it stands.
const std::string kIdentifierService = "ghs.mnfdtjqsj.bbce";

class ScreenStartup : public ::testing::Test {
protected:
    void load() { screen.viewDidLoad(); }
    // operator[] on the store's map inserts an empty entry when nothing is stored, so a missing
    // identifier reads as an empty string.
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
    // The web view fills the view's width and sits below a 20-point strip: a 375 by 667 view gives
    // 0, 20, 375, 647.
    struct {
        Rect view;
        Rect webView;
    } cases[] = { { { 0, 0, 375, 667 }, { 0, 20, 375, 647 } }, { { 0, 0, 320, 480 }, { 0, 20, 320, 460 } } };
    for (const auto& c : cases) {
        // Each case builds its own platform and screen, so the fixture's screen is not involved.
        TestPlatform p;
        p.view.viewFrame = c.view;
        ViewController s(p.environment());
        s.viewDidLoad();
        EXPECT_EQ(p.webView().frame(), c.webView);
        EXPECT_EQ(p.webView().scalesPageToFit, true);
        EXPECT_EQ(p.webView().bounces, false);
        // Exactly one subview shows the web view was added once.
        ASSERT_EQ(p.view.subviews.size(), 1u);
        EXPECT_EQ(p.view.subviews[0], &p.webView());
    }
}

// The registration's outcome reaches the overlay, the web view and the push
// alias.
TEST_F(ScreenStartup, RegisteredAnswerLoadsTheHomePageAndGivesThePushServiceTheAlias)
{
    load();
    // The push login arrives before the registration answer, so there is no user id yet and the
    // push service is not called.
    platform.notificationCenter.post(Notification { kPushNetworkDidLoginNotification, std::nullopt });
    EXPECT_TRUE(platform.pushService.calls.empty());
    const std::string identifier = storedIdentifier();
    ASSERT_EQ(platform.session().requests.size(), 1u);
    // The identifier in the query is the one the screen stored in the credential store while
    // loading.
    EXPECT_EQ(platform.session().requests[0].url,
        std::string(TestPlatform::kBaseURL) + "MyInfo/registerUserByIos?uuid=" + identifier
            + "&idfa=6D92078A-8246-4BA4-AE5B-76104861E7DC");

    // With status 1 and result "123", the user is stored, the home page path is built from it and
    // the alias becomes "pmr_tag_" followed by 123.
    platform.session().succeed(0, Json { { "status", 1 }, { "result", "123" } });
    EXPECT_EQ(platform.overlay.calls, (std::vector<std::string> { "show:正在加载。。。", "dismiss" }));
    EXPECT_EQ(platform.preferences.values.at("user"), Json("123"));
    EXPECT_EQ(platform.webView().loadedURLs,
        std::vector<std::string> { std::string(TestPlatform::kBaseURL) + "Home/index/user_id/123.html" });
    EXPECT_EQ(platform.pushService.calls, std::vector<std::string> { "setAlias:pmr_tag_123" });
}

TEST_F(ScreenStartup, UnregisteredDeviceOnlyDismissesTheOverlay)
{
    const struct {
        const char* name;
        bool identifierCannotBeRead;
        bool requestFails;
    } cases[] = {
        { "no device identifier", true, false },
        { "failed registration", false, true },
    };
    for (const auto& c : cases) {
        TestPlatform p;
        // When the identifier cannot be read no request is sent, yet the overlay is still
        // dismissed.
        p.credentialStore.readFails = c.identifierCannotBeRead;
        ViewController s(p.environment());
        s.viewDidLoad();
        // fail(0) fails the first and only request the session received.
        if (c.requestFails)
            p.session().fail(0);
        EXPECT_EQ(p.overlay.calls, (std::vector<std::string> { "show:正在加载。。。", "dismiss" })) << c.name;
        EXPECT_TRUE(p.webView().loadedURLs.empty()) << c.name;
    }
}

TEST_F(ScreenStartup, EveryLoadStartShowsAndEveryEndDismissesTheOverlay)
{
    load();
    platform.session().succeed(0, Json { { "status", 1 }, { "result", "7" } });
    // Cleared so that only the load events below appear in the overlay's calls.
    platform.overlay.calls.clear();
    WebViewDelegate* events = platform.webView().delegate;
    ASSERT_NE(events, nullptr);

    // Loads are not counted: the first to end dismisses while another runs.
    events->didStartLoad();
    events->didStartLoad();
    events->didFinishLoad();
    events->didFailLoad("interrupted");
    EXPECT_EQ(platform.overlay.calls, (std::vector<std::string> { "show", "show", "dismiss", "dismiss" }));
    // A link with an unknown scheme is still allowed to load.
    EXPECT_TRUE(events->shouldStartLoad({ "weird-scheme://anything", NavigationType::LinkClicked }));
}

} // namespace
} // namespace webshell
