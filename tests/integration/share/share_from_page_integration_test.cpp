// Sharing from a real page: the shell's binary under Xvfb loads a page from
// the development backend that calls "UMShareWithMode"; fake WeChat and QQ
// applications, declared as scheme handlers in the shell's private data
// folder, record the hand-over and answer through the shell's desktop entry.

#include "platform/json/json.h"
#include "tests/integration/share/url_query.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_loop_helpers.h"
#include "tests/support/shell_on_backend_test.h"
#include "tests/support/shell_process.h"
#include "tests/support/test_pages.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace webshell {
namespace {

using testing::ChildProcess;
using testing::fileLines;
using testing::runMainLoopUntil;
using testing::urlQuery;

// The callback scheme of the test settings' WeChat identifier.
constexpr char kWeChatCallback[] = "wx0123456789abcdef://share";

// Shares each request from the page in turn.
Json shareSteps(const std::vector<std::string>& requests)
{
    Json steps = Json::array();
    for (const auto& request : requests)
        steps.push_back(Json::array({ "UMShareWithMode", request }));
    return steps;
}

// The windows of the shell that are mapped on the test display: the main
// window, and one more for each alert on screen.
std::size_t visibleShellWindows()
{
    const char* arguments[] = { "xdotool", "search", "--onlyvisible", "--classname", "webshell", nullptr };
    char* output = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(arguments), nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &output, nullptr, nullptr,
            nullptr))
        return 0;
    const std::string windows = output ? output : "";
    g_free(output);
    return static_cast<std::size_t>(std::count(windows.begin(), windows.end(), '\n'));
}

class ShareFromThePage : public testing::ShellOnBackendTest {
protected:
    void SetUp() override
    {
        ShellOnBackendTest::SetUp();
        installApplications();
    }

    void serve(const std::vector<std::string>& requests)
    {
        testing::serveHomePage(backend, testing::stepsPage(shareSteps(requests)));
    }

    OptionalJson answerAt(int step) { return testing::waitForReportedAnswer(backend, step, std::chrono::seconds(60)); }

    // The shell's own desktop entry, which declares its callback schemes, and
    // the fake WeChat and QQ applications. No Sina Weibo.
    void installApplications()
    {
        const std::filesystem::path applications = sandbox.root() + "/data/applications";
        std::filesystem::create_directories(applications);
        std::filesystem::create_directories(record());
        auto entry = [&](const std::string& file, const std::string& exec, const std::string& schemes) {
            std::ofstream(applications / file)
                << "[Desktop Entry]\nType=Application\nName=" << file << "\nNoDisplay=true\nExec=" << exec
                << " %u\nMimeType=" << schemes << "\n";
        };
        const std::string fake = std::string("\"") + WEBSHELL_FAKE_SHARE_TARGET + "\" \"" + record() + "\"";
        entry("org.webshell.WebShell.desktop", std::string("\"") + WEBSHELL_BINARY + "\"",
            "x-scheme-handler/wx0123456789abcdef;x-scheme-handler/qq05f5e100;x-scheme-handler/wb200000000;");
        entry("fake-wechat.desktop", fake, "x-scheme-handler/weixin;");
        entry("fake-qq.desktop", fake, "x-scheme-handler/mqqapi;");
        const std::string update = "update-desktop-database '" + applications.string() + "'";
        ASSERT_EQ(std::system(update.c_str()), 0);
    }

    std::string record() const { return sandbox.root() + "/record"; }
    void answerWith(const std::string& code) const { std::ofstream(record() + "/answer-code.txt") << code; }
    std::vector<std::string> waitForLines(const std::string& file, std::size_t count) const
    {
        runMainLoopUntil([&] { return fileLines(record() + "/" + file).size() >= count; }, std::chrono::seconds(60));
        return fileLines(record() + "/" + file);
    }
};

// What the card holds is the card builder's; here: the page's request reaches
// the WeChat application with a picture, and its answer reaches the shell.
TEST_F(ShareFromThePage, WeChatGetsTheCardAndItsAnswerReachesTheShell)
{
    const std::string request
        = Json { { "type", "UMShareToWechatSession" }, { "title", "标题" }, { "content", "正文" } }.dump();
    answerWith("200");
    serve({ request });
    auto shell = sandbox.launch();

    EXPECT_EQ(answerAt(0), Json(request));
    const auto handedOver = waitForLines("handed-over.txt", 1);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].rfind("weixin://share?", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(urlQuery(handedOver[0])["picture"]));

    ASSERT_TRUE(shell->waitForLineContaining("分享成功！"));

    // The answer has been taken; the same URL again is declined.
    ChildProcess again({ WEBSHELL_BINARY, std::string(kWeChatCallback) + "?code=200" }, sandbox.environment());
    EXPECT_TRUE(shell->waitForLineContaining("incoming URL handled: NO"));
    const auto lines = shell->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "分享成功！"), 1);
}

TEST_F(ShareFromThePage, CancelledShareWritesNothing)
{
    const std::string request = Json { { "type", "UMShareToQQ" }, { "content", "正文" } }.dump();
    answerWith("5052");
    serve({ request });
    auto shell = sandbox.launch();

    const auto handedOver = waitForLines("handed-over.txt", 1);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].rfind("mqqapi://share?", 0), 0u);
    ASSERT_TRUE(shell->waitForLineContaining("incoming URL handled: YES"));

    // Once a later URL has been handled, the completion of the cancelled
    // share has run too.
    ChildProcess again({ WEBSHELL_BINARY, "QQ05F5E100://share?code=200" }, sandbox.environment());
    ASSERT_TRUE(shell->waitForLineContaining("incoming URL handled: NO"));
    const auto lines = shell->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "分享成功！"), 0);
}

TEST_F(ShareFromThePage, TargetThatIsNotInstalledShowsAnAlert)
{
    const std::string request = Json { { "type", "UMShareToSina" }, { "content", "正文" } }.dump();
    serve({ request });
    auto shell = sandbox.launch();

    EXPECT_EQ(answerAt(0), Json(request));
    EXPECT_TRUE(runMainLoopUntil([] { return visibleShellWindows() == 2; }, std::chrono::seconds(60)));
    EXPECT_TRUE(fileLines(record() + "/handed-over.txt").empty());
}

} // namespace
} // namespace webshell
