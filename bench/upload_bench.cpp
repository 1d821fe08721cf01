// The upload benchmark's shell side: the shell's uploadImage on a photo's
// JPEG bytes, with the shell's JPEG codec and libsoup HTTP session, which is
// handed the request (the main loop never runs, so nothing is sent). It prints
//   RESULT ms=<time> growth_kib=<peak memory growth> body_bytes=<request body length>
// timed, as the floor is, from reading the photo's file to the return of
// uploadImage, which comes once the request has been handed to the session.

#include "bench/process_memory.h"
#include "platform/http/http_client.h"
#include "platform/linux/http/soup_http_client.h"
#include "platform/linux/images/jpeg_image_codec.h"
#include "shell/photo_upload.h"
#include "tests/support/doubles/photo_doubles.h"

#include <glib.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace webshell;
using namespace webshell::testing;

// The real libsoup session, with a note of the last body it was handed.
class MeasuredSession final : public HttpSession {
public:
    explicit MeasuredSession(std::unique_ptr<HttpSession> session)
        : m_session(std::move(session))
    {
    }

    void setTimeoutInterval(std::chrono::seconds timeout) override { m_session->setTimeoutInterval(timeout); }
    void setAcceptableContentTypes(std::set<std::string> types) override
    {
        m_session->setAcceptableContentTypes(std::move(types));
    }
    void GET(const std::string& url, Success success, Failure failure) override
    {
        m_session->GET(url, std::move(success), std::move(failure));
    }
    void POST(const std::string& url, HttpBody body, Success success, Failure failure) override
    {
        lastBodyBytes = body.bytes.size();
        m_session->POST(url, std::move(body), std::move(success), std::move(failure));
    }

    std::optional<std::size_t> lastBodyBytes;

private:
    std::unique_ptr<HttpSession> m_session;
};

// The upload's surroundings: the real JPEG codec and HTTP session, doubles
// for the rest.
struct UploadPlatform : PhotoDoubles {
    UploadPlatform()
    {
        imageCodecInUse = &realImageCodec;
        sessionInUse = &realSession;
    }

    JpegImageCodec realImageCodec;
    SoupHttpClient realHttpClient;
    MeasuredSession realSession { realHttpClient.createSession() };
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: webshell-upload-bench PHOTO.jpg\n");
        return 2;
    }
    UploadPlatform platform;
    PhotoUpload photos = platform.make();

    bench::PeakMemoryGrowth growth;
    const auto start = std::chrono::steady_clock::now();
    gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(argv[1], &contents, &size, nullptr)) {
        std::fprintf(stderr, "webshell-upload-bench: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string photo(contents, size);
    g_free(contents);
    photos.uploadImage(std::move(photo), "jpg");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long growthKiB = growth.kibSoFar();

    const auto bodyBytes = platform.realSession.lastBodyBytes;
    if (!bodyBytes) {
        std::fprintf(stderr, "webshell-upload-bench: no upload request was sent\n");
        return 1;
    }
    std::printf("RESULT ms=%.2f growth_kib=%ld body_bytes=%zu\n", ms, growthKiB, *bodyBytes);
    return 0;
}
