#include "platform/linux/app/glib_main_loop.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/images/resource_image_library.h"
#include "platform/linux/share/gio_share_launcher.h"
#include "platform/share/desktop_share_aggregator.h"
#include "tests/integration/share/share_test_desktop.h"
#include "tests/integration/share/url_query.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/fake_share.h"
#include "tests/support/main_loop_helpers.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeAlertPresenter;
using testing::FakeToastPresenter;
using testing::ShareTestDesktop;
using testing::urlQuery;

// The aggregator as the shell configures it at launch, on the private
// desktop: fake WeChat and QQ applications, no Sina Weibo.
class ShareHandOver : public ::testing::Test {
protected:
    ShareHandOver()
    {
        aggregator.setAppKey("0123456789abcdef01234567");
        aggregator.setWXAppId("wx0123456789abcdef", "0123456789abcdef0123456789abcdef", "http://default.test/share");
        aggregator.setQQWithAppId("100424468", "0123456789abcdef0123456789abcdef", "http://default.test/share");
        aggregator.openNewSinaSSOWithAppKey(
            "123456789", "0123456789abcdef0123456789abcdef", "http://sns.test/sina2/callback");
        aggregator.hideNotInstallPlatforms({ "qq", "sina", "wxsession", "wxtimeline" });
    }

    void post(const std::string& target, const std::optional<std::string>& content)
    {
        aggregator.postShare({ target }, content, ResourceImageLibrary().imageNamed("1024-102429"),
            [this](const ShareAggregator::ShareResult& result) { results.push_back(result.responseCode); });
    }

    // The one URL that the target's application was opened with.
    static std::string handedOverURL()
    {
        const auto lines = ShareTestDesktop::waitForLines("handed-over.txt", 1);
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? std::string() : lines[0];
    }

    // Waits for the target's application to call the shell back, hands the
    // one answer to the aggregator, which must take it, and returns it once
    // the share's completion has run.
    std::string takeTheAnswer()
    {
        const auto callbacks = ShareTestDesktop::waitForLines("callbacks.txt", 1);
        EXPECT_EQ(callbacks.size(), 1u);
        if (callbacks.empty())
            return {};
        EXPECT_TRUE(aggregator.handleOpenURL(callbacks[0]));
        EXPECT_TRUE(testing::runMainLoopUntil([this] { return !results.empty(); }));
        return callbacks[0];
    }

    ConsoleCapture console;
    FakeAlertPresenter alerts;
    FakeToastPresenter toasts;
    GLibMainLoop mainLoop;
    DesktopShareAggregator aggregator { std::make_unique<GioShareLauncher>(ShareTestDesktop::kShellDesktopEntry),
        alerts, toasts, mainLoop };
    std::vector<std::int32_t> results;
};

// What the card holds is the card builder's; here: the hand-over reaches the
// target's application through the desktop, with a picture it can read, and
// the answer comes back through the shell's desktop entry.
TEST_F(ShareHandOver, WeChatGetsTheCardAndItsAnswerComesBack)
{
    ShareTestDesktop::reset("200");
    post("wxsession", "正文");

    const std::string handedOver = handedOverURL();
    EXPECT_TRUE(handedOver.starts_with("weixin://share?")) << handedOver;
    auto card = urlQuery(handedOver);

    // The thumbnail is a private file in the user's cache.
    const std::string picture = card["picture"];
    EXPECT_EQ(picture, ShareTestDesktop::cacheFolder() + "/webshell/share-wxsession.png");
    struct stat status { };
    ASSERT_EQ(stat(picture.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    GUniqueOutPtr<GError> error;
    auto thumbnail = adoptGRef(gdk_pixbuf_new_from_file(picture.c_str(), &error.outPtr()));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(gdk_pixbuf_get_width(thumbnail.get()), 200);
    EXPECT_EQ(gdk_pixbuf_get_height(thumbnail.get()), 200);

    // WeChat's answer comes back through the shell's desktop entry.
    const std::string answer = takeTheAnswer();
    ASSERT_EQ(answer, "wx0123456789abcdef://share?code=200");
    EXPECT_EQ(results, std::vector<std::int32_t> { 200 });
    EXPECT_EQ(toasts.toasts, std::vector<std::string> { "分享成功" });

    // The mark is gone: the same answer again is not taken.
    EXPECT_FALSE(aggregator.handleOpenURL(answer));
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(ShareHandOver, QQAnswersThroughItsUpperCaseScheme)
{
    ShareTestDesktop::reset("5052");
    post("qq", "只有正文");

    const std::string handedOver = handedOverURL();
    EXPECT_TRUE(handedOver.starts_with("mqqapi://share?")) << handedOver;

    // The desktop knows the scheme in lower case only.
    EXPECT_EQ(takeTheAnswer(), "QQ05FC5B14://share?code=5052");
    EXPECT_EQ(results, std::vector<std::int32_t> { 5052 });
    EXPECT_TRUE(toasts.toasts.empty());
}

TEST_F(ShareHandOver, UndeclaredCallbackSchemeIsOnlyNoted)
{
    ShareTestDesktop::reset("200");
    aggregator.setWXAppId("wxfedcba9876543210", "0123456789abcdef0123456789abcdef", "http://default.test/share");
    post("wxtimeline", "text");
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(toasts.toasts.empty());
    EXPECT_EQ(console.lines.size(), 1u);
    EXPECT_FALSE(aggregator.handleOpenURL("wxfedcba9876543210://share?code=200"));
}

TEST(SharePictureFile, IsScaledToFitAndKeptPrivate)
{
    GioShareLauncher launcher(ShareTestDesktop::kShellDesktopEntry);
    const Image wide { 300, 100, std::vector<std::uint8_t>(300 * 100 * 3, 0x80) };
    const auto path = launcher.storePicture(wide, 200, "share-test.png");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, ShareTestDesktop::cacheFolder() + "/webshell/share-test.png");
    struct stat folder { };
    ASSERT_EQ(stat((ShareTestDesktop::cacheFolder() + "/webshell").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    GUniqueOutPtr<GError> error;
    auto stored = adoptGRef(gdk_pixbuf_new_from_file(path->c_str(), &error.outPtr()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), 200);
    EXPECT_EQ(gdk_pixbuf_get_height(stored.get()), 66);

    // A smaller picture keeps its size.
    ASSERT_TRUE(launcher.storePicture(wide, 1024, "share-test.png"));
    stored = adoptGRef(gdk_pixbuf_new_from_file(path->c_str(), &error.outPtr()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), 300);

    const Image truncated { 300, 100, std::vector<std::uint8_t>(10) };
    EXPECT_FALSE(launcher.storePicture(truncated, 200, "share-test.png"));
    for (const char* name : { "", ".", "..", "../escape.png", "sub/share.png" })
        EXPECT_FALSE(launcher.storePicture(wide, 200, name)) << name;
}

} // namespace
} // namespace webshell
