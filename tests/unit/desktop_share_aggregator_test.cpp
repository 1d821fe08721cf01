/*
 * Tests DesktopShareAggregator through a fake launcher that records launch URLs and stored
 * pictures and holds each launch until the test finishes it. It also uses fake alert and toast
 * presenters and a main loop that runs queued work only when asked. A share is posted, its launch
 * finished, and then the target's callback URL is passed to handleOpenURL. The completion runs on
 * the main loop. Only the latest share waits for an answer, and shares that cannot be handed over
 * only alert, toast or write to the console.
 */
#include "platform/share/desktop_share_aggregator.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/fake_share.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeAlertPresenter;
using testing::FakeShareLauncher;
using testing::FakeToastPresenter;
using testing::QueuedMainLoop;

// The callback schemes that answer URLs must use; the WeChat scheme is also set as the WeChat app
// id in Desk.
constexpr char kWeChatScheme[] = "wx0123456789abcdef";
constexpr char kQQScheme[] = "QQ05FC5B14";
constexpr char kSinaScheme[] = "wb123456789";

// An aggregator configured as at launch, on a desktop where the three
// applications are installed and this application takes the three callback
// schemes.
struct Desk {
    // Configures the aggregator the way the application does at launch.
    Desk()
    {
        // Ownership of the launcher moves into the aggregator, so the raw pointer is kept for the
        // test to arrange and inspect it afterwards.
        auto fake = std::make_unique<FakeShareLauncher>();
        launcher = fake.get();
        launcher->ownSchemes = { kWeChatScheme, kQQScheme, kSinaScheme };
        aggregator = std::make_unique<DesktopShareAggregator>(std::move(fake), alerts, toasts, mainLoop);
        aggregator->setAppKey("0123456789abcdef01234567");
        aggregator->setWXAppId(kWeChatScheme, "wechat-secret", "http://default.test/");
        aggregator->setQQWithAppId("100424468", "qq-key", "http://default.test/");
        aggregator->openNewSinaSSOWithAppKey("123456789", "sina-secret", "http://sns.test/sina2/callback");
        aggregator->hideNotInstallPlatforms({ "qq", "sina", "wxsession", "wxtimeline" });
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Posts to the target and lets the application start; the codes that
    // reach the completion are collected in `results`.
    void share(const std::string& target, std::optional<Image> picture = Image { 4, 4, std::vector<std::uint8_t>(48) })
    {
        // Finishing the launches right away stands for the target application starting, which is
        // what leaves the share waiting for an answer.
        aggregator->postShare({ target }, "text", picture,
            [this](const ShareAggregator::ShareResult& result) { results.push_back(result.responseCode); });
        launcher->finishLaunches(true);
    }
    bool answer(const std::string& url)
    {
        const bool handled = aggregator->handleOpenURL(url);
        // Runs the completion that handleOpenURL queued, so results and toasts are filled by the
        // time this returns.
        mainLoop.runPending();
        return handled;
    }
    std::vector<std::string> alertMessages() const
    {
        // Checks that every alert has the same title and button, so that tests compare only the
        // messages.
        std::vector<std::string> messages;
        for (const auto& alert : alerts.alerts) {
            EXPECT_EQ(alert.title, "提示");
            EXPECT_EQ(alert.cancelButtonTitle, "确定");
            messages.push_back(alert.message);
        }
        return messages;
    }

    ConsoleCapture console;
    FakeAlertPresenter alerts;
    FakeToastPresenter toasts;
    QueuedMainLoop mainLoop;
    FakeShareLauncher* launcher = nullptr;
    std::unique_ptr<DesktopShareAggregator> aggregator;
    std::vector<std::int32_t> results;
};

// Each test gets a fresh Desk through inheritance and calls its helpers and members directly.
class DesktopShare : public ::testing::Test, protected Desk { };

TEST_F(DesktopShare, HandsTheCardToTheTargetsApplication)
{
    aggregator->setShareTitle("标题");
    aggregator->setWechatSessionURL(std::nullopt);
    share("wxsession");
    // The launch URL carries the title, text, default link and stored picture path, all
    // percent-encoded, with a callback on this application's WeChat scheme.
    ASSERT_EQ(launcher->launchedURLs.size(), 1u);
    EXPECT_EQ(launcher->launchedURLs[0],
        "weixin://share?target=wxsession&kind=link&title=%E6%A0%87%E9%A2%98&description=text"
        "&link=http%3A%2F%2Fdefault.test%2F&picture=%2Fcache%2Fwebshell%2Fshare-wxsession.png"
        "&callback=wx0123456789abcdef%3A%2F%2Fshare");
    ASSERT_EQ(launcher->pictures.size(), 1u);
    // The stored picture is recorded as capped at 200 pixels on its longest side.
    EXPECT_EQ(launcher->pictures[0].maxSide, 200);

    // Without a picture the Sina share is plain text, and nothing more is stored.
    share("sina", std::nullopt);
    EXPECT_EQ(launcher->launchedURLs[1],
        "sinaweibo://share?target=sina&kind=text&text=text&callback=wb123456789%3A%2F%2Fshare");
    EXPECT_EQ(launcher->pictures.size(), 1u);
}

TEST_F(DesktopShare, AnswerGoesToTheLastOpenedTargetOnce)
{
    // An answer with no share waiting is refused.
    EXPECT_FALSE(answer("wx0123456789abcdef://share?code=200")) << "no share is waiting";

    share("wxtimeline");
    // Calls handleOpenURL directly, without answer(), so that the queued completion can be seen
    // not to have run yet.
    EXPECT_TRUE(aggregator->handleOpenURL("wx0123456789abcdef://share?code=200"));
    EXPECT_TRUE(results.empty()) << "the completion runs on the main loop, not inside the URL callback";
    mainLoop.runPending();
    EXPECT_EQ(results, std::vector<std::int32_t> { 200 });
    EXPECT_EQ(toasts.toasts, std::vector<std::string> { "分享成功" });

    // The completion was used up, so the same answer a second time is refused and nothing more is
    // recorded.
    EXPECT_FALSE(answer("wx0123456789abcdef://share?code=200"));
    EXPECT_EQ(results, std::vector<std::int32_t> { 200 });
}

TEST_F(DesktopShare, AnythingButTheTargetsAnswerGetsNoAndLeavesTheShareWaiting)
{
    // In order: another target's scheme, a code that is not a number, the wrong host, a foreign
    // URL and text that is not a URL.
    const char* urls[] = { "QQ05FC5B14://share?code=200", "wx0123456789abcdef://share?code=abc",
        "wx0123456789abcdef://other?code=200", "https://example.test/", "not a url" };
    for (const char* url : urls) {
        results.clear();
        share("wxsession");
        EXPECT_FALSE(answer(url)) << url;
        EXPECT_TRUE(results.empty()) << url;
        // After each refusal the share is still waiting, and the proper answer completes it.
        EXPECT_TRUE(answer("wx0123456789abcdef://share?code=200")) << url;
        EXPECT_EQ(results, std::vector<std::int32_t> { 200 }) << url;
    }
}

TEST_F(DesktopShare, SchemeOfTheAnswerIsReadWithoutCase)
{
    share("qq");
    // The QQ scheme is accepted in lower case.
    EXPECT_TRUE(answer("qq05fc5b14://share?code=200"));
    EXPECT_EQ(results, std::vector<std::int32_t> { 200 });
}

TEST_F(DesktopShare, OnlyTheLatestCompletionWaits)
{
    // The WeChat share replaces the QQ share as the one waiting, so QQ's answer is refused.
    share("qq");
    share("wxsession");
    EXPECT_FALSE(answer("QQ05FC5B14://share?code=200"));
    EXPECT_TRUE(results.empty());

    share("qq");
    share("sina");
    // Sina's code 5052 reaches the completion unchanged.
    EXPECT_TRUE(answer("wb123456789://share?code=5052"));
    EXPECT_EQ(results, std::vector<std::int32_t> { 5052 });
}

TEST_F(DesktopShare, ResultCodesAndTheirToasts)
{
    struct {
        const char* target;
        const char* url;
        std::int32_t code;
        std::vector<std::string> toasts;
    } cases[] = {
        { "wxsession", "wx0123456789abcdef://share?code=200", 200, { "分享成功" } },
        { "wxsession", "wx0123456789abcdef://share?code=5052", 5052, {} },
        { "wxtimeline", "wx0123456789abcdef://share?code=-2", -2, {} },
        { "qq", "QQ05FC5B14://share?code=200", 200, { "分享成功" } },
        { "qq", "QQ05FC5B14://share?code=5052", 5052, {} },
        { "qq", "QQ05FC5B14://share?code=-4", -4, {} },
        { "sina", "wb123456789://share?code=200", 200, { "分享成功" } },
        { "sina", "wb123456789://share?code=5052", 5052, { "分享已取消" } },
        { "sina", "wb123456789://share?code=-1", -1, { "分享失败" } },
    };
    // Code 200 gives the same toast for every target, while other codes give a toast only for
    // Sina.
    for (const auto& c : cases) {
        results.clear();
        toasts.toasts.clear();
        share(c.target);
        EXPECT_TRUE(answer(c.url)) << c.url;
        EXPECT_EQ(results, std::vector<std::int32_t> { c.code }) << c.url;
        EXPECT_EQ(toasts.toasts, c.toasts) << c.url;
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(DesktopShare, SharesThatCannotBeHandedOver)
{
    struct Case {
        const char* name;
        const char* target;
        std::function<void(Desk&)> arrange;
        bool withPicture;
        std::vector<std::string> alerts;
        std::vector<std::string> toasts;
        bool consoleNotice;
    };
    const Case cases[] = {
        { "wechat not installed", "wxsession", [](Desk& t) { t.launcher->installedSchemes.erase("weixin"); }, true,
            { "没有安装微信" }, {}, false },
        { "qq not installed", "qq", [](Desk& t) { t.launcher->installedSchemes.erase("mqqapi"); }, true,
            { "没有安装QQ" }, {}, false },
        { "sina not installed", "sina", [](Desk& t) { t.launcher->installedSchemes.erase("sinaweibo"); }, true,
            { "没有安装微博" }, {}, false },
        { "wechat callback not declared", "wxtimeline", [](Desk& t) { t.launcher->ownSchemes.erase(kWeChatScheme); },
            true, {}, {}, true },
        { "qq callback not declared", "qq", [](Desk& t) { t.launcher->ownSchemes.erase(kQQScheme); }, true,
            { "没有安装QQ" }, {}, false },
        { "sina callback not declared", "sina", [](Desk& t) { t.launcher->ownSchemes.erase(kSinaScheme); }, true, {},
            {}, true },
        { "wechat without credentials", "wxsession",
            [](Desk& t) { t.aggregator->setWXAppId("", "", "http://default.test/"); }, true, {}, {}, true },
        { "sina without credentials", "sina",
            [](Desk& t) { t.aggregator->openNewSinaSSOWithAppKey("123456789", "", ""); }, true, {}, {}, true },
        { "qq without credentials", "qq", [](Desk& t) { t.aggregator->setQQWithAppId("", "", ""); }, true, {}, {},
            true },
        { "qq without default link", "qq", [](Desk& t) { t.aggregator->setQQWithAppId("100424468", "qq-key", ""); },
            true, {}, {}, true },
        { "qq without picture or text", "qq", [](Desk&) {}, false, { "分享内容不能为空" }, {}, false },
        { "unknown target", "douban", [](Desk&) {}, true, {}, {}, true },
        { "picture cannot be stored", "wxsession", [](Desk& t) { t.launcher->storeFails = true; }, true, {},
            { "发送失败" }, true },
    };
    // A fresh Desk for each case, because each arrange step changes the launcher or the
    // aggregator.
    for (const auto& c : cases) {
        Desk t;
        c.arrange(t);
        std::optional<Image> picture;
        if (c.withPicture)
            picture = Image { 4, 4, std::vector<std::uint8_t>(48) };
        bool called = false;
        // A share without a picture also gets empty text, which is the case the empty-content
        // alert covers.
        t.aggregator->postShare({ c.target }, c.withPicture ? "text" : "", picture,
            [&called](const ShareAggregator::ShareResult&) { called = true; });
        EXPECT_TRUE(t.launcher->launchedURLs.empty()) << c.name;
        EXPECT_EQ(t.alertMessages(), c.alerts) << c.name;
        EXPECT_EQ(t.toasts.toasts, c.toasts) << c.name;
        // Only whether some console line was written is compared, not its text.
        EXPECT_EQ(!t.console.lines.empty(), c.consoleNotice) << c.name;
        // Nothing was left waiting, so even a valid WeChat answer is refused and the completion
        // never runs.
        EXPECT_FALSE(t.answer(std::string(kWeChatScheme) + "://share?code=200")) << c.name;
        EXPECT_FALSE(called) << c.name;
    }
}

TEST_F(DesktopShare, RefusedLaunchesAreShownAndNothingWaits)
{
    struct {
        const char* target;
        const char* url;
        std::vector<std::string> alerts;
        std::vector<std::string> toasts;
    } cases[] = {
        { "wxsession", "wx0123456789abcdef://share?code=200", {}, { "发送失败" } },
        { "qq", "QQ05FC5B14://share?code=200", { "分享到QQ失败" }, {} },
        { "sina", "wb123456789://share?code=200", {}, { "分享失败" } },
    };
    for (const auto& c : cases) {
        Desk t;
        // Each case posts a share and then has its launch refused.
        t.aggregator->postShare({ c.target }, "text", Image { 1, 1, { 0, 0, 0 } },
            [&t](const ShareAggregator::ShareResult& r) { t.results.push_back(r.responseCode); });
        // Refused launches give an alert for QQ and toasts for WeChat and Sina, and the share
        // stops waiting.
        t.launcher->finishLaunches(false);
        EXPECT_EQ(t.alertMessages(), c.alerts) << c.target;
        EXPECT_EQ(t.toasts.toasts, c.toasts) << c.target;
        EXPECT_FALSE(t.answer(c.url)) << c.target;
        EXPECT_TRUE(t.results.empty()) << c.target;
    }
}

TEST_F(DesktopShare, LateRefusalOfAnEarlierShareLeavesTheLatestWaiting)
{
    aggregator->postShare(
        { "qq" }, "first", std::nullopt, [this](const auto& r) { results.push_back(r.responseCode); });
    // Holds back the QQ launch's finish so that it can be refused after the Sina share has
    // started.
    auto firstLaunch = std::move(launcher->pendingLaunches[0]);
    launcher->pendingLaunches.clear();
    share("sina");
    // Refusing the earlier QQ launch must not clear the Sina share, which is still the one
    // waiting.
    firstLaunch(false);
    EXPECT_TRUE(answer("wb123456789://share?code=200"));
    EXPECT_EQ(results, std::vector<std::int32_t> { 200 });
}

TEST_F(DesktopShare, NoSecretReachesTheConsole)
{
    // No callback schemes, a failing picture store and then a missing QQ default link drive every
    // target down paths that write to the console.
    aggregator->setWXAppId(kWeChatScheme, "wechat-secret", "http://default.test/");
    launcher->ownSchemes.clear();
    launcher->storeFails = true;
    for (const char* target : { "wxsession", "qq", "sina" })
        share(target);
    aggregator->setQQWithAppId("100424468", "qq-key", "");
    share("qq");
    ASSERT_FALSE(console.lines.empty());
    for (const auto& line : console.lines) {
        // Checks each console line for the secrets, the app ids and the callback scheme.
        for (const char* secret : { "wechat-secret", "qq-key", "sina-secret", kWeChatScheme, "100424468", "123456789" })
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

} // namespace
} // namespace webshell
