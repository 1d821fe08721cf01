// The upload benchmark's shell side: the screen's uploadImage on a stored
// picture, with the shell's JPEG codec and documents folder; the HTTP session
// only records the request it is handed. It prints
//   RESULT ms=<time> growth_kib=<peak memory growth> body_bytes=<request body length>
// timed from the call of uploadImage to its return, which comes once the
// request has been handed to the session.

#include "bench/process_memory.h"
#include "platform/linux/file_document_store.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/jpeg_image_codec.h"
#include "shell/view_controller.h"
#include "tests/support/doubles/test_platform.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace webshell;
using namespace webshell::testing;

// The screen's surroundings: the real picture parts, doubles for the rest.
struct UploadPlatform : TestPlatform {
    explicit UploadPlatform(const std::string& documentsDirectory)
        : realDocuments(documentsDirectory)
    {
        documentsInUse = &realDocuments;
        imageCodecInUse = &realImageCodec;
    }

    FileDocumentStore realDocuments;
    JpegImageCodec realImageCodec;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: webshell-upload-bench PHOTO.jpg\n");
        return 2;
    }
    // The stored picture is a copy of the given one in a fresh documents folder.
    GUnique<char> directory(g_dir_make_tmp("webshell-upload-bench-XXXXXX", nullptr));
    UploadPlatform platform(directory.get());
    const std::string path = std::string(directory.get()) + "/temp.jpg";
    {
        const auto photo = platform.realDocuments.readFile(argv[1]);
        if (!photo || !platform.realDocuments.writeAtomically(path, *photo)) {
            std::fprintf(stderr, "webshell-upload-bench: cannot store %s\n", argv[1]);
            return 1;
        }
    }
    ViewController screen(platform.environment());
    screen.viewDidLoad();

    bench::PeakMemoryGrowth growth;
    const auto start = std::chrono::steady_clock::now();
    screen.uploadImage(path, "jpg");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long growthKiB = growth.kibSoFar();

    g_unlink(path.c_str());
    g_rmdir(directory.get());
    const auto& requests = platform.httpClient.lastSession->requests;
    if (requests.empty() || requests.back().method != "POST") {
        std::fprintf(stderr, "webshell-upload-bench: no upload request was sent\n");
        return 1;
    }
    std::printf("RESULT ms=%.2f growth_kib=%ld body_bytes=%zu\n", ms, growthKiB, requests.back().body.bytes.size());
    return 0;
}
