/*
 * Tests Sharing::shareWithRequestData, which reads the page's request from JSON text, logs what it
 * read, picks a target from "type", and asks the share aggregator to post. Before every post the
 * aggregator is given the title and the WeChat session, WeChat timeline and QQ links, each as
 * "(null)" when the request lacks it, so nothing carries over from an earlier share. The
 * aggregator double records each call as text and keeps post completions so tests can answer them;
 * the image library double records which picture names were looked up.
 */
#include "shell/sharing.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_services.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeImageLibrary;
using testing::FakeShareAggregator;

// The share owner with the only two platform parts it uses.
struct SharingDoubles {
    FakeShareAggregator shareAggregator;
    FakeImageLibrary imageLibrary;
    // Declared after the two doubles, so both are built before Sharing is given references to
    // them.
    Sharing sharing { shareAggregator, imageLibrary };
};

class ShareRequest : public ::testing::Test {
protected:
    void share(const OptionalJson& data) { platform.sharing.shareWithRequestData(data); }
    std::vector<std::string>& calls() { return platform.shareAggregator.calls; }
    // Requests are sent as JSON text, since only text is parsed; an object passed as it is counts
    // as unreadable.
    static Json text(const Json& object) { return Json(object.dump()); }

    ConsoleCapture console;
    SharingDoubles platform;
};

TEST_F(ShareRequest, TypeChoosesTheTarget)
{
    // Only the four exact type names choose WeChat or Sina; a change of case, a trailing space, an
    // empty or missing type, or any value that is not a string falls back to QQ. The expected post
    // has no content, shown as "(null)", and includes the application's picture.
    struct {
        const char* name;
        Json request;
        const char* target;
    } cases[] = {
        { "session", { { "type", "UMShareToWechatSession" } }, "wxsession" },
        { "timeline", { { "type", "UMShareToWechatTimeline" } }, "wxtimeline" },
        { "sina", { { "type", "UMShareToSina" } }, "sina" },
        { "qq by name", { { "type", "UMShareToQQ" } }, "qq" },
        { "other case", { { "type", "umsharetowechatsession" } }, "qq" },
        { "upper case", { { "type", "UMSHARETOSINA" } }, "qq" },
        { "trailing space", { { "type", "UMShareToSina " } }, "qq" },
        { "empty", { { "type", "" } }, "qq" },
        { "missing", { { "title", "t" } }, "qq" },
        { "number", { { "type", 3 } }, "qq" },
        { "array", { { "type", Json::array({ "UMShareToSina" }) } }, "qq" },
        { "null", { { "type", nullptr } }, "qq" },
    };
    for (const auto& c : cases) {
        SharingDoubles p;
        p.sharing.shareWithRequestData(text(c.request));
        ASSERT_FALSE(p.shareAggregator.calls.empty()) << c.name;
        EXPECT_EQ(p.shareAggregator.calls.back(), std::string("post:") + c.target + ":(null):image") << c.name;
    }
}

TEST_F(ShareRequest, SetsTheTitleAndAllThreeLinksBeforeEveryPost)
{
    share(text(
        { { "type", "UMShareToSina" }, { "title", "标题" }, { "url", "http://a.test/x?y=1" }, { "content", "正文" } }));
    share(text({ { "type", "UMShareToWechatSession" }, { "content", "second" } }));
    // Each share sets all four values before its post, even those the request lacks, so the second
    // share clears the first share's title and links.
    EXPECT_EQ(calls(),
        (std::vector<std::string> {
            "title:标题",
            "wxsessionURL:http://a.test/x?y=1",
            "wxtimelineURL:http://a.test/x?y=1",
            "qqURL:http://a.test/x?y=1",
            "post:sina:正文:image",
            // The next share clears what the first one set.
            "title:(null)",
            "wxsessionURL:(null)",
            "wxtimelineURL:(null)",
            "qqURL:(null)",
            "post:wxsession:second:image",
        }));
    // The picture is looked up once per share, under the same name both times.
    EXPECT_EQ(platform.imageLibrary.lookups, (std::vector<std::string> { "1024-102429", "1024-102429" }));
}

TEST_F(ShareRequest, MembersThatAreNotTextCountAsNone)
{
    // A number, a null and an object in place of a string are all treated as missing members.
    share(text(
        { { "type", "UMShareToWechatTimeline" }, { "title", 5 }, { "url", nullptr }, { "content", { { "a", 1 } } } }));
    EXPECT_EQ(calls(),
        (std::vector<std::string> { "title:(null)", "wxsessionURL:(null)", "wxtimelineURL:(null)", "qqURL:(null)",
            "post:wxtimeline:(null):image" }));
}

TEST_F(ShareRequest, UnreadableDataSharesNothingToQQ)
{
    // Anything that is not JSON text of an object or an array logs "(null)" and posts to QQ with
    // nothing set; this includes text nested 100000 levels deep. An array is logged as read but
    // has no type, so it also goes to QQ.
    struct {
        const char* name;
        OptionalJson data;
        const char* consoleLine;
    } cases[] = {
        { "absent", std::nullopt, "收到的数据(null)" },
        { "null", Json(nullptr), "收到的数据(null)" },
        { "number", Json(42), "收到的数据(null)" },
        { "object not as text", Json { { "type", "UMShareToSina" }, { "content", "x" } }, "收到的数据(null)" },
        { "text not JSON", Json("type=UMShareToSina"), "收到的数据(null)" },
        { "text of a number", Json("42"), "收到的数据(null)" },
        { "text of a string", Json(R"("UMShareToSina")"), "收到的数据(null)" },
        { "trailing garbage", Json(R"({"type":"UMShareToSina"} x)"), "收到的数据(null)" },
        { "nested too deep", Json(std::string(100000, '[') + std::string(100000, ']')), "收到的数据(null)" },
        { "array", Json(R"([{"type":"UMShareToSina"}])"), R"(收到的数据[{"type":"UMShareToSina"}])" },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        SharingDoubles p;
        p.sharing.shareWithRequestData(c.data);
        EXPECT_EQ(capture.lines, std::vector<std::string> { c.consoleLine }) << c.name;
        EXPECT_EQ(p.shareAggregator.calls,
            (std::vector<std::string> { "title:(null)", "wxsessionURL:(null)", "wxtimelineURL:(null)", "qqURL:(null)",
                "post:qq:(null):image" }))
            << c.name;
    }
}

TEST_F(ShareRequest, LogsWhatWasRead)
{
    share(Json(R"({"type":"UMShareToSina","content":"你好"})"));
    // The log line holds the parsed value written out again by the JSON library, so here "content"
    // comes before "type".
    EXPECT_EQ(console.lines, std::vector<std::string> { R"(收到的数据{"content":"你好","type":"UMShareToSina"})" });
}

TEST_F(ShareRequest, PostsWithoutAPictureWhenTheApplicationHasNone)
{
    // With no picture in the library the post goes out marked "noimage".
    platform.imageLibrary.images.clear();
    share(text({ { "type", "UMShareToSina" }, { "content", "x" } }));
    EXPECT_EQ(calls().back(), "post:sina:x:noimage");
}

TEST_F(ShareRequest, OnlyASentShareWritesSuccess)
{
    struct {
        std::int32_t code;
        std::size_t successLines;
    } cases[] = { { 200, 1 }, { 5052, 0 }, { 0, 0 }, { -1, 0 }, { 201, 0 }, { -200, 0 } };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        SharingDoubles p;
        p.sharing.shareWithRequestData(text({ { "type", "UMShareToWechatSession" } }));
        ASSERT_EQ(p.shareAggregator.completions.size(), 1u);
        // The test answers the aggregator's only completion itself with the case's code.
        p.shareAggregator.completions[0](ShareAggregator::ShareResult { c.code });
        EXPECT_EQ(std::count(capture.lines.begin(), capture.lines.end(), "分享成功！"),
            static_cast<std::ptrdiff_t>(c.successLines))
            << c.code;
        // One line from reading the request, plus one more when the share succeeded.
        EXPECT_EQ(capture.lines.size(), 1 + c.successLines) << c.code;
    }
}

} // namespace
} // namespace webshell
