#include "platform/base64.h"
#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/form_fields.h"
#include "tests/support/page_messages.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::deliveredMessages;
using testing::FakeHttpSession;
using testing::formFields;
using testing::TestPlatform;

const std::string kStoredPath = "/documents/temp.jpg";
const std::string kUploadURL = std::string(TestPlatform::kBaseURL) + "MyInfo/iosUploadImg";

std::string base64(const std::string& bytes)
{
    std::string text;
    appendBase64(text, bytes);
    return text;
}

// The home page loads the bridge script, so that messages reach it at once.
void pageLoadsBridge(TestPlatform& platform)
{
    auto& webView = platform.webView();
    webView.currentPageOrigin = TestPlatform::kOrigin;
    webView.delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__", NavigationType::Other });
}

// The messages after the device-integrity flag.
std::vector<Json> pageMessagesAfterFlag(const TestPlatform& platform)
{
    auto messages = deliveredMessages(*platform.view.lastWebView);
    EXPECT_FALSE(messages.empty());
    return messages.empty() ? messages : std::vector<Json>(messages.begin() + 1, messages.end());
}

class ImageUpload : public ::testing::Test {
protected:
    void SetUp() override { screen.viewDidLoad(); }

    // Uploads the stored file, and answers the one request it sends.
    const FakeHttpSession::Request& upload(const std::string& extension = "jpg")
    {
        screen.uploadImage(kStoredPath, extension);
        EXPECT_EQ(platform.session().requests.size(), 2u);
        return platform.session().requests.back();
    }
    void storeBytes(std::size_t count) { platform.documents.files[kStoredPath] = std::string(count, 'b'); }

    ConsoleCapture console;
    TestPlatform platform;
    ViewController screen { platform.environment() };
};

TEST_F(ImageUpload, SavingWritesFullQualityJPEGAndUploadsIt)
{
    screen.saveImage(Image { 3, 1, std::vector<std::uint8_t>(9) }, "temp.jpg", "jpg");
    EXPECT_EQ(platform.documents.files.at(kStoredPath), "JPEG(3x1@1.000000)");
    EXPECT_EQ(console.lines,
        (std::vector<std::string> { "UUID=" + console.lines.at(0).substr(5), "filePath=" + kStoredPath,
            "imageFileName=temp.jpg", "fileSize=0.018000" }));
    const auto& request = platform.session().requests.back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, kUploadURL);
    EXPECT_EQ(formFields(request.body).at("img_path"), base64("JPEG(3x1@1.000000)"));
    EXPECT_EQ(platform.overlay.calls.back(), "show:上传中");
}

TEST_F(ImageUpload, BodyIsBuiltToTheByte)
{
    platform.documents.files[kStoredPath] = "\x01\x02\x03\xff";
    for (const std::string extension : { "jpg", "", "PNG" }) {
        const auto& request = upload(extension);
        const std::string& type = request.body.contentType;
        const std::string prefix = "multipart/form-data; boundary=";
        ASSERT_EQ(type.rfind(prefix, 0), 0u);
        const std::string boundary = type.substr(prefix.size());
        EXPECT_EQ(boundary.size(), 25u);
        EXPECT_EQ(request.body.bytes,
            "--" + boundary
                + "\r\n"
                  "Content-Disposition: form-data; name=\"extension\"\r\n"
                  "\r\n"
                + extension + "\r\n--" + boundary
                + "\r\n"
                  "Content-Disposition: form-data; name=\"img_path\"\r\n"
                  "\r\n"
                  "AQID/w==\r\n--"
                + boundary + "--\r\n");
        EXPECT_EQ(request.body.bytes.size(), 196 + extension.size() + 8);
        platform.session().requests.pop_back();
    }
}

TEST_F(ImageUpload, OnlyFilesAboveFiveHundredKilobytesAreReencoded)
{
    struct {
        std::size_t bytes;
        const char* logged;
        bool reencoded;
    } cases[] = {
        { 500'000, "fileSize=500.000000", false },
        { 500'001, "fileSize=500.001007", true },
        { 1'000, "fileSize=1.000000", false },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        const std::string stored(c.bytes, 's');
        p.documents.files[kStoredPath] = stored;

        s.uploadImage(kStoredPath, "jpg");
        EXPECT_TRUE(capture.contains(c.logged)) << c.bytes;
        const std::string sent = formFields(p.session().requests.back().body).at("img_path");
        if (c.reencoded) {
            EXPECT_EQ(p.imageCodec.decoded, std::vector<std::size_t> { c.bytes });
            EXPECT_EQ(sent, base64("JPEG(4x3@0.300000)"));
        } else {
            EXPECT_TRUE(p.imageCodec.decoded.empty()) << c.bytes;
            EXPECT_EQ(sent.size(), base64EncodedLength(c.bytes));
            EXPECT_EQ(sent, base64(stored));
        }
        EXPECT_EQ(p.documents.files.at(kStoredPath), stored);
    }
}

TEST_F(ImageUpload, NothingToSendShowsTheErrorAndSendsNoRequest)
{
    struct {
        const char* name;
        bool stored;
        bool decodeFails;
    } cases[] = { { "no file", false, false }, { "undecodable large file", true, true } };
    for (const auto& c : cases) {
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        if (c.stored)
            p.documents.files[kStoredPath] = std::string(600'000, 'x');
        p.imageCodec.decodeFails = c.decodeFails;

        s.uploadImage(kStoredPath, "jpg");
        EXPECT_EQ(p.session().requests.size(), 1u) << c.name;
        EXPECT_EQ(p.overlay.calls.back(), "error:上传图片失败！") << c.name;
    }
}

TEST_F(ImageUpload, PictureThatCannotBeStoredLeavesAnEarlierOneWholeAndUploadsIt)
{
    struct {
        const char* name;
        bool writeFails;
        std::optional<Image> picture;
        bool earlierFile;
    } cases[] = {
        { "failed write", true, Image { 1, 1, { 0, 0, 0 } }, false },
        { "failed write over an earlier file", true, Image { 1, 1, { 0, 0, 0 } }, true },
        { "no picture over an earlier file", false, std::nullopt, true },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        p.documents.writeFails = c.writeFails;
        if (c.earlierFile)
            p.documents.files[kStoredPath] = "earlier picture";

        s.saveImage(c.picture, "temp.jpg", "jpg");
        EXPECT_FALSE(capture.contains("filePath=" + kStoredPath)) << c.name;
        EXPECT_TRUE(capture.contains("imageFileName=temp.jpg")) << c.name;
        if (c.earlierFile) {
            EXPECT_EQ(p.documents.files.at(kStoredPath), "earlier picture") << c.name;
            ASSERT_EQ(p.session().requests.size(), 2u) << c.name;
            // "earlier picture" in Base64.
            EXPECT_NE(p.session().requests[1].body.bytes.find("ZWFybGllciBwaWN0dXJl"), std::string::npos) << c.name;
            EXPECT_EQ(p.overlay.calls.back(), "show:上传中") << c.name;
        } else {
            EXPECT_EQ(p.documents.files.count(kStoredPath), 0u) << c.name;
            EXPECT_EQ(p.session().requests.size(), 1u) << c.name;
            EXPECT_EQ(p.overlay.calls.back(), "error:上传图片失败！") << c.name;
        }
    }
}

TEST_F(ImageUpload, SuccessHandsTheAnswersValueToThePageAsItIs)
{
    struct {
        OptionalJson answer;
        const char* loggedValue;
        OptionalJson imageURL;
    } cases[] = {
        { Json { { "success", "http://img.test/a.jpg" }, { "other", 1 } }, "\"http://img.test/a.jpg\"",
            Json("http://img.test/a.jpg") },
        { Json { { "success", 42 } }, "42", Json(42) },
        { Json { { "success", nullptr } }, "null", Json(nullptr) },
        { Json { { "success", { { "url", "u" } } } }, R"({"url":"u"})", Json { { "url", "u" } } },
        { Json { { "status", 1 } }, "(null)", std::nullopt },
        { Json::array({ "success" }), "(null)", std::nullopt },
        { std::nullopt, "(null)", std::nullopt },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        pageLoadsBridge(p);
        p.documents.files[kStoredPath] = "bytes";
        s.uploadImage(kStoredPath, "jpg");
        const std::size_t linesBefore = capture.lines.size();

        p.session().succeed(1, c.answer);
        EXPECT_EQ(p.overlay.calls.back(), "dismiss");
        EXPECT_EQ(std::vector<std::string>(capture.lines.begin() + linesBefore, capture.lines.end()),
            (std::vector<std::string> { describe(c.answer), c.loggedValue }));
        const auto messages = pageMessagesAfterFlag(p);
        if (!c.imageURL) {
            EXPECT_TRUE(messages.empty()) << describe(c.answer);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << describe(c.answer);
        EXPECT_EQ(messages[0],
            (Json { { "handlerName", "sendImageURL" }, { "data", { { "imageURL", *c.imageURL } } },
                { "callbackId", "native_cb_2" } }));

        // The page's answer is only logged.
        auto& webView = p.webView();
        webView.delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__", NavigationType::Other });
        ASSERT_TRUE(webView.completeEvaluationOf(
            "ShellBridge._fetchQueue()", R"([{"responseId":"native_cb_2","responseData":"shown"}])"));
        EXPECT_EQ(capture.lines.back(), R"(page answered: "shown")");
    }
}

TEST_F(ImageUpload, FailureLogsTheErrorAndShowsIt)
{
    platform.documents.files[kStoredPath] = "bytes";
    upload();
    pageLoadsBridge(platform);
    platform.session().fail(1, "Request failed: not found (404)");
    EXPECT_TRUE(console.contains("Request failed: not found (404)"));
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
    EXPECT_TRUE(pageMessagesAfterFlag(platform).empty());
}

} // namespace
} // namespace webshell
