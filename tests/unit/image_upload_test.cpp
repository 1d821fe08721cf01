#include "platform/base64.h"
#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/form_fields.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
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

TEST_F(ImageUpload, FailedWriteUploadsAnEarlierFileOrNothing)
{
    platform.documents.writeFails = true;
    screen.saveImage(Image { 1, 1, { 0, 0, 0 } }, "temp.jpg", "jpg");
    EXPECT_FALSE(console.contains("filePath=" + kStoredPath));
    EXPECT_TRUE(console.contains("imageFileName=temp.jpg"));
    EXPECT_EQ(platform.session().requests.size(), 1u);
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");

    platform.documents.files[kStoredPath] = "earlier picture";
    screen.saveImage(Image { 1, 1, { 0, 0, 0 } }, "temp.jpg", "jpg");
    EXPECT_EQ(platform.documents.files.at(kStoredPath), "earlier picture");
    ASSERT_EQ(platform.session().requests.size(), 2u);
    EXPECT_EQ(formFields(platform.session().requests[1].body).at("img_path"), base64("earlier picture"));
}

TEST_F(ImageUpload, SuccessDismissesAndLogsTheAnswerAndItsValue)
{
    struct {
        OptionalJson answer;
        const char* loggedValue;
    } cases[] = {
        { Json { { "success", "http://img.test/a.jpg" }, { "other", 1 } }, "\"http://img.test/a.jpg\"" },
        { Json { { "success", 42 } }, "42" },
        { Json { { "success", nullptr } }, "null" },
        { Json { { "status", 1 } }, "(null)" },
        { Json::array({ "success" }), "(null)" },
        { std::nullopt, "(null)" },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        p.documents.files[kStoredPath] = "bytes";
        s.uploadImage(kStoredPath, "jpg");
        const std::size_t linesBefore = capture.lines.size();

        p.session().succeed(1, c.answer);
        EXPECT_EQ(p.overlay.calls.back(), "dismiss");
        EXPECT_EQ(std::vector<std::string>(capture.lines.begin() + linesBefore, capture.lines.end()),
            (std::vector<std::string> { describe(c.answer), c.loggedValue }));
    }
}

TEST_F(ImageUpload, FailureLogsTheErrorAndShowsIt)
{
    platform.documents.files[kStoredPath] = "bytes";
    upload();
    platform.session().fail(1, "Request failed: not found (404)");
    EXPECT_TRUE(console.contains("Request failed: not found (404)"));
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
}

TEST_F(ImageUpload, ConcurrentUploadsEndOnTheirOwn)
{
    platform.documents.files[kStoredPath] = "first";
    screen.uploadImage(kStoredPath, "jpg");
    platform.documents.files[kStoredPath] = "second";
    screen.uploadImage(kStoredPath, "jpg");
    ASSERT_EQ(platform.session().requests.size(), 3u);
    EXPECT_NE(platform.session().requests[1].body.contentType, platform.session().requests[2].body.contentType);

    platform.session().fail(2);
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
    platform.session().succeed(1, Json { { "success", "u" } });
    EXPECT_EQ(platform.overlay.calls.back(), "dismiss");
}

} // namespace
} // namespace webshell
