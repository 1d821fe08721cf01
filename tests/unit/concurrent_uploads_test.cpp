// Twenty uploads under way at once, answered in an order of the backend's
// choosing: each success reaches the page once with its own image URL, each
// failure shows the error, and nothing else happens.

#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace webshell {
namespace {

using testing::TestPlatform;

TEST(ConcurrentUploads, EachOutcomeReachesThePageOrTheOverlayOnce)
{
    testing::ConsoleCapture console;
    TestPlatform platform;
    ViewController screen { platform.environment() };
    screen.viewDidLoad();
    auto& webView = platform.webView();
    webView.currentPageOrigin = TestPlatform::kOrigin;
    webView.delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__", NavigationType::Other });

    constexpr int kUploads = 20;
    const std::string path = "/documents/temp.jpg";
    for (int i = 0; i < kUploads; ++i) {
        platform.documents.files[path] = "picture " + std::to_string(i);
        screen.uploadImage(path, "jpg");
    }
    // The registration is the session's first request.
    ASSERT_EQ(platform.session().requests.size(), std::size_t(kUploads + 1));

    std::vector<int> order(kUploads);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261214));
    std::vector<std::string> expectedURLs;
    int failures = 0;
    for (int i : order) {
        const std::size_t overlayCalls = platform.overlay.calls.size();
        if (i % 5 == 4) {
            platform.session().fail(i + 1);
            ++failures;
            EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
        } else {
            const std::string url = "http://img.example.com/" + std::to_string(i) + ".jpg";
            platform.session().succeed(i + 1, Json { { "success", url } });
            expectedURLs.push_back(url);
            EXPECT_EQ(platform.overlay.calls.back(), "dismiss");
        }
        EXPECT_EQ(platform.overlay.calls.size(), overlayCalls + 1);
    }

    std::vector<std::string> deliveredURLs;
    for (const Json& message : testing::deliveredMessages(webView)) {
        if (message.value("handlerName", "") == "sendImageURL")
            deliveredURLs.push_back(message["data"]["imageURL"]);
    }
    EXPECT_EQ(deliveredURLs, expectedURLs);
    EXPECT_EQ(failures, kUploads / 5);
}

} // namespace
} // namespace webshell
