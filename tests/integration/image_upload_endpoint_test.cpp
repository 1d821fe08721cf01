// The upload as the backend receives it: the shell's multipart body sent by
// the libsoup session to the development backend's upload endpoint.

#include "platform/http/base64.h"
#include "platform/http/multipart_form.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/http/soup_http_session.h"
#include "platform/linux/images/jpeg_image_codec.h"
#include "tests/support/main_loop_helpers.h"
#include "tools/dev-backend/dev_backend.h"
#include "tools/dev-backend/upload_endpoint.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <variant>

namespace webshell {
namespace {

using devbackend::DevBackend;
using devbackend::ReceivedRequest;
using testing::runMainLoopUntil;

// The path of the upload endpoint, checked again on the request that the backend receives.
const std::string kUploadPath = "/pellimora/index.php/Api/MyInfo/iosUploadImg";
// The Accept-Language value, checked on the received request, and a user-agent string for the
// session.
const HttpDefaultHeaders kHeaders { "en;q=1", "webshell/1.0.0 (Test Machine; Debian GNU/Linux 12; Scale/1.00)" };

std::string jpegPicture()
{
    Image picture { 8, 8, std::vector<std::uint8_t>(8 * 8 * 3, 90) };
    // An 8 by 8 picture of one grey value, encoded at full quality; the result is dereferenced
    // without a check, so the encoder must succeed.
    return *JpegImageCodec().JPEGRepresentation(picture, 1.0);
}

HttpBody uploadBody(const std::string& extension, const std::string& bytes)
{
    // The picture field is given its encoded length in advance, along with a writer that appends
    // the Base64 text.
    return multipartFormBody(
        { MultipartFormField::text("extension", extension),
            { "img_path", base64EncodedLength(bytes.size()), [&](std::string& out) { appendBase64(out, bytes); } } },
        randomMultipartBoundary());
}

class ImageUploadEndpoint : public ::testing::Test {
protected:
    // The endpoint is added before any test posts to the backend.
    ImageUploadEndpoint() { devbackend::addUploadEndpoint(backend); }

    // Posts the body and waits for the one handler that answers it.
    std::variant<OptionalJson, HttpError> post(HttpBody body)
    {
        // Holds the result of whichever of the two callbacks ran.
        std::optional<std::variant<OptionalJson, HttpError>> outcome;
        session.setAcceptableContentTypes({ "application/json", "text/json", "text/plain", "text/html" });
        session.POST(
            backend.origin() + kUploadPath, std::move(body), [&](const OptionalJson& answer) { outcome = answer; },
            [&](const HttpError& error) { outcome = error; });
        // EXPECT rather than ASSERT, so a wait that times out still returns, as an HttpError
        // saying "no answer".
        EXPECT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(HttpError { "no answer" });
    }

    DevBackend backend;
    SoupHttpSession session { kHeaders };
};

TEST_F(ImageUploadEndpoint, ReceivesTheFormWholeAndServesTheImage)
{
    const std::string jpeg = jpegPicture();
    // A "PNG" extension on JPEG bytes: the served file's name still ends in .jpg.
    const HttpBody body = uploadBody("PNG", jpeg);
    const auto outcome = post(body);
    ASSERT_TRUE(std::holds_alternative<OptionalJson>(outcome)) << std::get<HttpError>(outcome).description;

    const auto requests = backend.receivedRequests();
    // The POST is the only request the backend received.
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kUploadPath);
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(request.header("Content-Type"), body.contentType);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(body.bytes.size()));
    // A Content-Length equal to the body's size and no Transfer-Encoding mean the body was sent
    // whole, not in chunks.
    EXPECT_FALSE(request.header("Transfer-Encoding"));
    EXPECT_EQ(request.header("Accept-Language"), kHeaders.acceptLanguage);
    // The backend received exactly the bytes that were built.
    EXPECT_EQ(request.body, body.bytes);
    const auto fields = devbackend::parseMultipartForm(body.contentType, request.body);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("extension"), "PNG");

    const OptionalJson& answer = std::get<OptionalJson>(outcome);
    ASSERT_TRUE(answer && answer->contains("success"));
    const std::string url = answer->at("success");
    // The first upload is stored as number 1.
    EXPECT_EQ(url, backend.origin() + "/uploads/1.jpg");

    // The image is served as it was sent.
    auto client = adoptGRef(soup_session_new());
    auto message = adoptGRef(soup_message_new("GET", url.c_str()));
    // A synchronous send that returns null on failure, which the next line checks.
    GUnique<GBytes> served(soup_session_send_and_read(client.get(), message.get(), nullptr, nullptr));
    ASSERT_TRUE(served);
    EXPECT_EQ(soup_message_get_status(message.get()), SOUP_STATUS_OK);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(served.get(), &size));
    // The served bytes match the sent JPEG exactly.
    EXPECT_EQ(std::string(data, size), jpeg);
}

TEST_F(ImageUploadEndpoint, RefusesAMalformedForm)
{
    struct {
        const char* name;
        HttpBody body;
    } cases[] = {
        { "not a form", HttpBody { "application/json", "{}" } },
        { "no extension", multipartFormBody({ MultipartFormField::text("img_path", "/9j/") }, "B") },
        { "empty picture", uploadBody("jpg", "") },
        { "not Base64",
            multipartFormBody(
                { MultipartFormField::text("extension", "jpg"), MultipartFormField::text("img_path", "/9j@") }, "B") },
        { "not a JPEG", uploadBody("jpg", "GIF89a") },
        { "unfinished",
            HttpBody { "multipart/form-data; boundary=B",
                "--B\r\nContent-Disposition: form-data; name=\"extension\"\r\n\r\njpg" } },
    };
    // Not const, so that each body can be moved into post.
    for (auto& c : cases) {
        const auto outcome = post(std::move(c.body));
        // Every malformed form must fail the request rather than give an answer.
        EXPECT_TRUE(std::holds_alternative<HttpError>(outcome)) << c.name;
    }
}

} // namespace
} // namespace webshell
