// The upload benchmark's shell side: the screen's uploadImage on a photo's
// JPEG bytes, with the shell's JPEG codec; the HTTP session only records the
// request it is handed. It prints
//   RESULT ms=<time> growth_kib=<peak memory growth> body_bytes=<request body length>
// timed, as the floor is, from reading the photo's file to the return of
// uploadImage, which comes once the request has been handed to the session.

#include "bench/process_memory.h"
#include "platform/linux/jpeg_image_codec.h"
#include "shell/view_controller.h"
#include "tests/support/doubles/test_platform.h"

#include <glib.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace webshell;
using namespace webshell::testing;

// The screen's surroundings: the real JPEG codec, doubles for the rest.
struct UploadPlatform : TestPlatform {
    UploadPlatform() { imageCodecInUse = &realImageCodec; }

    JpegImageCodec realImageCodec;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: webshell-upload-bench PHOTO.jpg\n");
        return 2;
    }
    UploadPlatform platform;
    ViewController screen(platform.environment());
    screen.viewDidLoad();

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
    screen.uploadImage(std::move(photo), "jpg");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long growthKiB = growth.kibSoFar();

    const auto& requests = platform.httpClient.lastSession->requests;
    if (requests.empty() || requests.back().method != "POST") {
        std::fprintf(stderr, "webshell-upload-bench: no upload request was sent\n");
        return 1;
    }
    std::printf("RESULT ms=%.2f growth_kib=%ld body_bytes=%zu\n", ms, growthKiB, requests.back().body.bytes.size());
    return 0;
}
