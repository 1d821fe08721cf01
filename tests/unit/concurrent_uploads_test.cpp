// Twenty uploads under way at once, each of its own picture, answered in an
// order of the backend's choosing: each success reaches the page once with
// its own image URL, each failure shows the error, and nothing else happens.

#include "platform/http/base64.h"
#include "shell/photo_upload.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/photo_doubles.h"
#include "tests/support/form_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace webshell {
namespace {

TEST(ConcurrentUploads, EachOutcomeReachesThePageOrTheOverlayOnce)
{
    testing::ConsoleCapture console;
    testing::PhotoDoubles platform;
    PhotoUpload photos = platform.make();

    constexpr int kUploads = 20;
    for (int i = 0; i < kUploads; ++i)
        photos.uploadImage("picture " + std::to_string(i), "jpg");
    // Each upload carries its own picture.
    ASSERT_EQ(platform.session.requests.size(), std::size_t(kUploads));
    for (int i = 0; i < kUploads; ++i) {
        std::string picture;
        appendBase64(picture, "picture " + std::to_string(i));
        EXPECT_EQ(testing::formFields(platform.session.requests[i].body)["img_path"], picture) << i;
    }

    std::vector<int> order(kUploads);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261214));
    std::vector<std::string> expectedURLs;
    for (int i : order) {
        const std::size_t overlayCalls = platform.overlay.calls.size();
        if (i % 5 == 4) {
            platform.session.fail(i);
            EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
        } else {
            const std::string url = "http://img.example.com/" + std::to_string(i) + ".jpg";
            platform.session.succeed(i, Json { { "success", url } });
            expectedURLs.push_back(url);
            EXPECT_EQ(platform.overlay.calls.back(), "dismiss");
        }
        EXPECT_EQ(platform.overlay.calls.size(), overlayCalls + 1);
    }

    // One image URL for each success.
    std::vector<std::string> deliveredURLs;
    for (const auto& [handlerName, data] : platform.sentToPage) {
        EXPECT_EQ(handlerName, "sendImageURL");
        deliveredURLs.push_back(data["imageURL"]);
    }
    EXPECT_EQ(deliveredURLs, expectedURLs);
}

} // namespace
} // namespace webshell
