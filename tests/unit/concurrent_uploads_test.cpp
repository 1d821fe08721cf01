// Twenty uploads under way at once, each of its own picture, answered in an
// order of the backend's choosing: each success reaches the page once with
// its own image URL, each failure shows the error, and nothing else happens.

#include "platform/base64.h"
#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/form_fields.h"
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
    for (int i = 0; i < kUploads; ++i)
        screen.uploadImage("picture " + std::to_string(i), "jpg");
    // The registration is the session's first request; each upload carries
    // its own picture.
    ASSERT_EQ(platform.session().requests.size(), std::size_t(kUploads + 1));
    for (int i = 0; i < kUploads; ++i) {
        std::string picture;
        appendBase64(picture, "picture " + std::to_string(i));
        EXPECT_EQ(testing::formFields(platform.session().requests[i + 1].body)["img_path"], picture) << i;
    }

    std::vector<int> order(kUploads);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261214));
    std::vector<std::string> expectedURLs;
    for (int i : order) {
        const std::size_t overlayCalls = platform.overlay.calls.size();
        if (i % 5 == 4) {
            platform.session().fail(i + 1);
            EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
        } else {
            const std::string url = "http://img.example.com/" + std::to_string(i) + ".jpg";
            platform.session().succeed(i + 1, Json { { "success", url } });
            expectedURLs.push_back(url);
            EXPECT_EQ(platform.overlay.calls.back(), "dismiss");
        }
        EXPECT_EQ(platform.overlay.calls.size(), overlayCalls + 1);
    }

    // The device-integrity flag, then one image URL for each success.
    const auto messages = testing::deliveredMessages(webView);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0]["handlerName"], "isJailBreak");
    std::vector<std::string> deliveredURLs;
    for (auto message = messages.begin() + 1; message != messages.end(); ++message) {
        EXPECT_EQ((*message)["handlerName"], "sendImageURL");
        deliveredURLs.push_back((*message)["data"]["imageURL"]);
    }
    EXPECT_EQ(deliveredURLs, expectedURLs);
}

} // namespace
} // namespace webshell
