/*
 * Tests PhotoUpload over PhotoDoubles, which fake the documents folder, image codec, overlay, HTTP
 * session and page channel, with ConsoleCapture collecting log lines. saveImage encodes a picture
 * as JPEG, writes it to the documents folder, then uploads the encoded bytes. uploadImage
 * re-encodes bytes larger than 500,000 and sends them base64-encoded as the img_path field of a
 * multipart POST, beside an extension field. Completing request 0 with succeed or fail then
 * decides whether the overlay dismisses and the page gets the answer's "success" member, or an
 * error is shown.
 */
#include "platform/http/base64.h"
#include "shell/photo_upload.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/photo_doubles.h"
#include "tests/support/form_fields.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeHttpSession;
using testing::formFields;
using testing::PhotoDoubles;

const std::string kStoredPath = "/documents/temp.jpg";
const std::string kUploadURL = PhotoDoubles::kUploadURL;

// Gives the expected base64 text of some bytes, for comparing with the img_path field.
std::string base64(const std::string& bytes)
{
    std::string text;
    appendBase64(text, bytes);
    return text;
}

class ImageUpload : public ::testing::Test {
protected:
    // Uploads the bytes; the one request that it sends.
    const FakeHttpSession::Request& upload(const std::string& bytes, const std::string& extension = "jpg")
    {
        photos.uploadImage(bytes, extension);
        EXPECT_EQ(platform.session.requests.size(), 1u);
        return platform.session.requests.back();
    }

    ConsoleCapture console;
    PhotoDoubles platform;
    // Declaration order builds console and platform before photos, so make() sees ready fakes and
    // capture is on before any line is logged.
    PhotoUpload photos { platform.make() };
};

TEST_F(ImageUpload, SavingWritesFullQualityJPEGAndUploadsIt)
{
    photos.saveImage(Image { 3, 1, std::vector<std::uint8_t>(9) }, "temp.jpg", "jpg");
    EXPECT_EQ(platform.documents.files.at(kStoredPath), "JPEG(3x1@1.000000)");
    EXPECT_EQ(console.lines,
        (std::vector<std::string> { "filePath=" + kStoredPath, "imageFileName=temp.jpg", "fileSize=0.018000" }));
    const auto& request = platform.session.requests.back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, kUploadURL);
    EXPECT_EQ(formFields(request.body).at("img_path"), base64("JPEG(3x1@1.000000)"));
    EXPECT_EQ(platform.overlay.calls.back(), "show:上传中");
}

TEST_F(ImageUpload, BodyIsBuiltToTheByte)
{
    // The empty and upper-case extensions show that the extension goes out as given.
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
        // With a 25-character boundary the fixed parts total 196 bytes, and base64 of the four
        // bytes is "AQID/w==", 8 bytes, so "jpg" gives 207.
        EXPECT_EQ(request.body.bytes.size(), 196 + extension.size() + 8);
        // Removing the request lets the next round's upload see exactly one again.
        platform.session.requests.pop_back();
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
    // Size is logged as bytes/1000, so 500,001 prints 500.001007 after floating-point rounding,
    // and only that row crosses the limit and is re-encoded.
    for (const auto& c : cases) {
        ConsoleCapture capture;
        PhotoDoubles p;
        PhotoUpload s = p.make();
        const std::string picture(c.bytes, 's');

        s.uploadImage(picture, "jpg");
        EXPECT_TRUE(capture.contains(c.logged)) << c.bytes;
        const std::string sent = formFields(p.session.requests.back().body).at("img_path");
        if (c.reencoded) {
            EXPECT_EQ(p.imageCodec.decoded, std::vector<std::size_t> { c.bytes });
            // A re-encoded picture comes back from the fake codec as a 4x3 image at quality 0.3.
            EXPECT_EQ(sent, base64("JPEG(4x3@0.300000)"));
        } else {
            EXPECT_TRUE(p.imageCodec.decoded.empty()) << c.bytes;
            // Below the limit the bytes are sent untouched, so the field is exactly the base64 of
            // the input.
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
        PhotoDoubles p;
        PhotoUpload s = p.make();
        p.imageCodec.decodeFails = c.decodeFails;

        s.uploadImage(c.picture, "jpg");
        EXPECT_TRUE(p.session.requests.empty()) << c.name;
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
        PhotoDoubles p;
        PhotoUpload s = p.make();
        p.documents.writeFails = c.writeFails;
        if (c.earlierFile)
            p.documents.files[kStoredPath] = *c.earlierFile;

        s.saveImage(c.picture, "temp.jpg", "jpg");
        // The file is stored only when there is a picture and the write succeeds, while the file
        // name is logged either way.
        const bool stored = c.picture && !c.writeFails;
        EXPECT_EQ(capture.contains("filePath=" + kStoredPath), stored) << c.name;
        EXPECT_TRUE(capture.contains("imageFileName=temp.jpg")) << c.name;
        // When nothing is stored, an earlier file must stay as it was and an absent one must stay
        // absent.
        if (!stored) {
            const auto file = p.documents.files.find(kStoredPath);
            EXPECT_EQ(file == p.documents.files.end() ? std::nullopt : std::optional(file->second), c.earlierFile)
                << c.name;
        }
        // A picture just picked is uploaded even if writing it failed; only a missing picture
        // stops the upload.
        if (c.sent) {
            ASSERT_EQ(p.session.requests.size(), 1u) << c.name;
            EXPECT_EQ(formFields(p.session.requests[0].body).at("img_path"), *c.sent) << c.name;
            EXPECT_EQ(p.overlay.calls.back(), "show:上传中") << c.name;
        } else {
            EXPECT_TRUE(p.session.requests.empty()) << c.name;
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
        PhotoDoubles p;
        PhotoUpload s = p.make();
        s.uploadImage("bytes", "jpg");
        // Lines logged by the upload itself are skipped, so only those from the answer are
        // compared.
        const std::size_t linesBefore = capture.lines.size();

        p.session.succeed(0, c.answer);
        EXPECT_EQ(p.overlay.calls.back(), "dismiss");
        // The answer is logged as described, then the success member's text, or "(null)" when
        // there is none.
        EXPECT_EQ(std::vector<std::string>(capture.lines.begin() + linesBefore, capture.lines.end()),
            (std::vector<std::string> { describe(c.answer), c.loggedValue }));
        // The page is told only when the answer is an object with a "success" member, even one
        // whose value is null.
        if (!c.imageURL) {
            EXPECT_TRUE(p.sentToPage.empty()) << describe(c.answer);
            continue;
        }
        ASSERT_EQ(p.sentToPage.size(), 1u) << describe(c.answer);
        EXPECT_EQ(p.sentToPage[0].first, "sendImageURL");
        EXPECT_EQ(p.sentToPage[0].second, (Json { { "imageURL", *c.imageURL } }));
    }
}

TEST_F(ImageUpload, FailureLogsTheErrorAndShowsIt)
{
    upload("bytes");
    // A failed request is logged with its text and shown as the upload error, and nothing reaches
    // the page.
    platform.session.fail(0, "Request failed: not found (404)");
    EXPECT_TRUE(console.contains("Request failed: not found (404)"));
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
    EXPECT_TRUE(platform.sentToPage.empty());
}

} // namespace
} // namespace webshell
