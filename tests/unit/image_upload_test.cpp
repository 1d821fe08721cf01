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

    // Uploads the bytes; the one request that it sends.
    const FakeHttpSession::Request& upload(const std::string& bytes, const std::string& extension = "jpg")
    {
        screen.uploadImage(bytes, extension);
        EXPECT_EQ(platform.session().requests.size(), 2u);
        return platform.session().requests.back();
    }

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
    for (const std::string extension : { "jpg", "", "PNG" }) {
        const auto& request = upload("\x01\x02\x03\xff", extension);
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

TEST_F(ImageUpload, OnlyPicturesAboveFiveHundredKilobytesAreReencoded)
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
        const std::string picture(c.bytes, 's');

        s.uploadImage(picture, "jpg");
        EXPECT_TRUE(capture.contains(c.logged)) << c.bytes;
        const std::string sent = formFields(p.session().requests.back().body).at("img_path");
        if (c.reencoded) {
            EXPECT_EQ(p.imageCodec.decoded, std::vector<std::size_t> { c.bytes });
            EXPECT_EQ(sent, base64("JPEG(4x3@0.300000)"));
        } else {
            EXPECT_TRUE(p.imageCodec.decoded.empty()) << c.bytes;
            EXPECT_EQ(sent.size(), base64EncodedLength(c.bytes));
            EXPECT_EQ(sent, base64(picture));
        }
    }
}

TEST_F(ImageUpload, NothingToSendShowsTheErrorAndSendsNoRequest)
{
    struct {
        const char* name;
        std::optional<std::string> picture;
        bool decodeFails;
    } cases[]
        = { { "no picture", std::nullopt, false }, { "undecodable large picture", std::string(600'000, 'x'), true } };
    for (const auto& c : cases) {
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        p.imageCodec.decodeFails = c.decodeFails;

        s.uploadImage(c.picture, "jpg");
        EXPECT_EQ(p.session().requests.size(), 1u) << c.name;
        EXPECT_EQ(p.overlay.calls.back(), "error:上传图片失败！") << c.name;
    }
}

TEST_F(ImageUpload, PictureJustPickedIsUploadedWhetherOrNotItIsStored)
{
    const std::string newPicture = base64("JPEG(1x1@1.000000)");
    struct {
        const char* name;
        bool writeFails;
        std::optional<Image> picture;
        std::optional<std::string> earlierFile;
        std::optional<std::string> sent;
    } cases[] = {
        { "stored", false, Image { 1, 1, { 0, 0, 0 } }, "earlier picture", newPicture },
        { "failed write", true, Image { 1, 1, { 0, 0, 0 } }, std::nullopt, newPicture },
        { "failed write over an earlier file", true, Image { 1, 1, { 0, 0, 0 } }, "earlier picture", newPicture },
        { "no picture over an earlier file", false, std::nullopt, "earlier picture", std::nullopt },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        p.documents.writeFails = c.writeFails;
        if (c.earlierFile)
            p.documents.files[kStoredPath] = *c.earlierFile;

        s.saveImage(c.picture, "temp.jpg", "jpg");
        const bool stored = c.picture && !c.writeFails;
        EXPECT_EQ(capture.contains("filePath=" + kStoredPath), stored) << c.name;
        EXPECT_TRUE(capture.contains("imageFileName=temp.jpg")) << c.name;
        if (!stored) {
            const auto file = p.documents.files.find(kStoredPath);
            EXPECT_EQ(file == p.documents.files.end() ? std::nullopt : std::optional(file->second), c.earlierFile)
                << c.name;
        }
        if (c.sent) {
            ASSERT_EQ(p.session().requests.size(), 2u) << c.name;
            EXPECT_EQ(formFields(p.session().requests[1].body).at("img_path"), *c.sent) << c.name;
            EXPECT_EQ(p.overlay.calls.back(), "show:上传中") << c.name;
        } else {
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
        { Json { { "success", "http://img.test/a.jpg" }, { "other", 1 } }, "http://img.test/a.jpg",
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
        s.uploadImage("bytes", "jpg");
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
    upload("bytes");
    pageLoadsBridge(platform);
    platform.session().fail(1, "Request failed: not found (404)");
    EXPECT_TRUE(console.contains("Request failed: not found (404)"));
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
    EXPECT_TRUE(pageMessagesAfterFlag(platform).empty());
}

} // namespace
} // namespace webshell
