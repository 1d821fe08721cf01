/*
 * Tests AppDelegate against fake application, push and share services that record each call as a
 * string, with the console captured. Launch is checked to configure push and then the aggregator
 * from the settings exactly once. Incoming URLs go only to the aggregator. Activation resets both
 * badges. Device tokens and notifications go to push, and a registration failure only writes one
 * console line.
 */
#include "shell/app_delegate.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_services.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeApplication;
using testing::FakePushService;
using testing::FakeShareAggregator;

// Every value here shows up again, as written, in the call records that the launch test expects,
// so changing one means changing those expectations too.
LaunchSettings settings()
{
    LaunchSettings s;
    s.push.appKey = "0123456789abcdef01234567";
    s.share.appKey = "abcdef0123456789abcdef01";
    s.share.wechatAppId = "wx0123456789abcdef";
    s.share.wechatAppSecret = "wechat-secret";
    s.share.defaultShareLink = "http://share.example/";
    s.share.qqAppId = "100424468";
    s.share.qqAppKey = "qq-key";
    s.share.sinaAppKey = "3921700954";
    s.share.sinaAppSecret = "sina-secret";
    s.share.sinaRedirectURL = "http://callback.example/sina2/callback";
    return s;
}

// The delegate is declared last so that the members it is built from are constructed before it.
class AppDelegateTest : public ::testing::Test {
protected:
    ConsoleCapture console;
    FakeApplication application;
    FakePushService push;
    FakeShareAggregator aggregator;
    AppDelegate delegate { application, push, aggregator, settings() };
};

TEST_F(AppDelegateTest, LaunchConfiguresPushThenAggregatorInOrder)
{
    // Runs with no launch options and with remote-notification options, and expects the options to
    // be passed through to push setup unchanged.
    for (const OptionalJson& options : { OptionalJson(), OptionalJson(Json { { "remote", { { "aps", {} } } } }) }) {
        SCOPED_TRACE(describe(options));
        push.calls.clear();
        aggregator.calls.clear();
        // A fresh delegate for each pass, so each pass sees a first launch rather than the fixture
        // delegate's state.
        AppDelegate launching { application, push, aggregator, settings() };

        EXPECT_TRUE(launching.didFinishLaunchingWithOptions(options));

        // Push is set up with the options and app key and then registers its types; the aggregator
        // gets its app key, then WeChat, QQ and Sina, then the hidden platforms.
        EXPECT_EQ(push.calls,
            (std::vector<std::string> {
                "setup:" + describe(options) + ":0123456789abcdef01234567:Publish channel:YES", "registerTypes:7" }));
        EXPECT_EQ(aggregator.calls,
            (std::vector<std::string> {
                "appKey:abcdef0123456789abcdef01",
                "wechat:wx0123456789abcdef:wechat-secret:http://share.example/",
                "qq:100424468:qq-key:http://share.example/",
                "sina:3921700954:sina-secret:http://callback.example/sina2/callback",
                "hide:qq,sina,wxsession,wxtimeline,",
            }));

        // The settings went to the services; a second launch has none to give.
        push.calls.clear();
        aggregator.calls.clear();
        EXPECT_TRUE(launching.didFinishLaunchingWithOptions(options));
        EXPECT_TRUE(push.calls.empty());
        EXPECT_TRUE(aggregator.calls.empty());
    }
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(AppDelegateTest, IncomingURLGoesAloneToTheAggregatorWhoseAnswerIsReturned)
{
    // Checking both answers shows that the result is the aggregator's own rather than a fixed
    // value; the source application and options are not passed on.
    for (const bool answer : { true, false }) {
        aggregator.handleOpenURLAnswer = answer;
        EXPECT_EQ(
            delegate.openURL("wx0123456789abcdef://platformId=wechat", "com.tencent.xin", Json { { "a", 1 } }), answer);
    }
    EXPECT_EQ(aggregator.calls,
        (std::vector<std::string> { "handleOpenURL:wx0123456789abcdef://platformId=wechat",
            "handleOpenURL:wx0123456789abcdef://platformId=wechat" }));
}

TEST_F(AppDelegateTest, EveryActivationClearsBothBadges)
{
    // Three activations must give three badge resets on each service, with none merged or skipped.
    for (int i = 0; i < 3; ++i)
        delegate.applicationDidBecomeActive();
    EXPECT_EQ(application.calls, (std::vector<std::string>(3, "badge:0")));
    EXPECT_EQ(push.calls, (std::vector<std::string>(3, "resetBadge")));
}

TEST_F(AppDelegateTest, DeviceTokenAndNotificationsGoToThePushService)
{
    delegate.didRegisterForRemoteNotificationsWithDeviceToken({ 1, 2, 3 });
    delegate.didReceiveRemoteNotification(Json { { "aps", { { "badge", 1 } } } });
    EXPECT_EQ(push.calls, (std::vector<std::string> { "deviceToken:3", R"(notification:{"aps":{"badge":1}})" }));
    EXPECT_EQ(console.lines, std::vector<std::string> { "11111111111" });

    // The completion form checks, from inside the callback, that the notification was already
    // forwarded, and expects NewData with no further console line.
    std::vector<AppDelegate::FetchResult> results;
    delegate.didReceiveRemoteNotification(Json { { "n", 2 } }, [&](AppDelegate::FetchResult result) {
        EXPECT_EQ(push.calls.back(), R"(notification:{"n":2})");
        results.push_back(result);
    });
    EXPECT_EQ(results, std::vector<AppDelegate::FetchResult> { AppDelegate::FetchResult::NewData });
    EXPECT_EQ(console.lines.size(), 1u);
}

TEST_F(AppDelegateTest, RegistrationFailureWritesOneLine)
{
    // The error text is appended to a fixed prefix, and neither push nor the application is
    // touched.
    delegate.didFailToRegisterForRemoteNotificationsWithError("no valid aps-environment");
    EXPECT_EQ(console.lines,
        std::vector<std::string> {
            "did Fail To Register For Remote Notifications With Error: no valid aps-environment" });
    EXPECT_TRUE(push.calls.empty());
    EXPECT_TRUE(application.calls.empty());
}

} // namespace
} // namespace webshell
