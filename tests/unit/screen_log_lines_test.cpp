/*
 * Checks that console lines built from outside values are escaped and bounded. One value holding a
 * line feed, a carriage return, a NUL, an escape sequence and a mebibyte of filler reaches the log
 * in five ways: the registration answer, a page's copyString message, a push message, the alias
 * request and its result. Each line must show control bytes as escapes, hold no raw carriage
 * return, NUL or escape byte, and stay under 4096 bytes.
 */
#include "platform/push_service.h"
#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace webshell {
namespace {

using namespace std::string_literals;
using testing::ConsoleCapture;
using testing::TestPlatform;

// True when at least one captured line begins with start, and false when there are no lines.
bool anyLineStartsWith(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// Values from the backend, the page and the push service that try to forge
// log lines, write raw control bytes and flood the log.
TEST(ScreenLogLines, HostileValuesGiveBoundedLinesOfTheirOwn)
{
    ConsoleCapture console;
    TestPlatform platform;
    ViewController screen(platform.environment());
    screen.viewDidLoad();

    // The s suffix keeps the NUL and the bytes after it in the string; a plain literal would end
    // at the NUL. The filler is 1 << 20, that is 1048576 bytes.
    const std::string hostile = "7\nUUID=forged\r\0\x1B[2J"s + std::string(1 << 20, 'x');
    platform.session().succeed(0, Json { { "status", 1 }, { "result", hostile } });

    platform.webView().currentPageOrigin = TestPlatform::kOrigin;
    platform.webView().delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__", NavigationType::Other });
    platform.webView().delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__", NavigationType::Other });
    platform.webView().completeEvaluationOf(
        "ShellBridge._fetchQueue()", Json::array({ { { "handlerName", "copyString" }, { "data", hostile } } }).dump());

    platform.notificationCenter.post(Notification { kPushNetworkDidReceiveMessageNotification, Json(hostile) });
    platform.notificationCenter.post(Notification { kPushNetworkDidLoginNotification, std::nullopt });
    // Login must have made exactly one alias request, whose callback then gets error 6004 and the
    // hostile alias.
    ASSERT_EQ(platform.pushService.aliasCallbacks.size(), 1u);
    platform.pushService.aliasCallbacks[0](6004, std::nullopt, "pmr_tag_" + hostile);

    // The expected prefixes show line feeds and carriage returns as backslash escapes and other
    // control bytes as \x with two hex digits, so the forged UUID text stays on the same line.
    EXPECT_TRUE(anyLineStartsWith(console.lines, "infoDic={\"result\":\"7\\nUUID=forged"));
    EXPECT_TRUE(anyLineStartsWith(console.lines, "pmr_tag_7\\nUUID=forged\\r\\x00\\x1B[2Jxxx"));
    EXPECT_TRUE(anyLineStartsWith(console.lines, "copyString called with data: \"7\\nUUID=forged"));
    EXPECT_TRUE(anyLineStartsWith(console.lines, "userInfo=7\\nUUID=forged\\r\\x00\\x1B[2Jxxx"));
    EXPECT_TRUE(
        anyLineStartsWith(console.lines, "TagsAlias回调:6004, \ntags: (null), \nalias: pmr_tag_7\\nUUID=forged"));
    for (const std::string& line : console.lines) {
        // The alias result line holds line feeds of its own, and only those.
        const auto lineFeeds = line.starts_with("TagsAlias回调:") ? 3 : 0;
        // Only the alias result line keeps its own three line feeds between its parts, and every
        // other line has none.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), lineFeeds) << line.substr(0, 80);
        EXPECT_EQ(line.find_first_of("\r\0\x1B"s), std::string::npos) << line.substr(0, 80);
        // Every line stays under 4096 bytes even though the value was over a mebibyte, so long
        // values are cut short.
        EXPECT_LT(line.size(), 4096u) << line.substr(0, 80);
    }
}

} // namespace
} // namespace webshell
