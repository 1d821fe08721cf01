// The upload floor: what preparing the upload of a stored JPEG costs on the
// platform. It reads the file; a file of more than 500,000 bytes it decodes
// with libjpeg-turbo into one picture in memory and encodes at quality 30; it
// writes the bytes to send as Base64 with GLib; nothing else. It prints
//   RESULT ms=<time> growth_kib=<peak memory growth> base64_bytes=<length>

#include "bench/process_memory.h"

#include <glib.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Decodes the whole JPEG into one buffer of RGB rows, top to bottom, and reports the picture's
// size through width and height; a 4000×3000 photo gives a stride of 12,000 bytes and a
// 36,000,000-byte buffer.
std::vector<unsigned char> decode(const unsigned char* bytes, std::size_t size, int& width, int& height)
{
    jpeg_decompress_struct decoder {};
    jpeg_error_mgr errors {};
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, bytes, size);
    jpeg_read_header(&decoder, TRUE);
    // Asking for RGB before starting the decompression makes every pixel three bytes, which
    // matches the stride here and the encoder's input.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    width = static_cast<int>(decoder.output_width);
    height = static_cast<int>(decoder.output_height);
    const std::size_t stride = std::size_t(width) * 3;
    std::vector<unsigned char> pixels(stride * std::size_t(height));
    // Each call decodes one scanline straight into its row of the buffer, so the picture is never
    // copied a second time.
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = pixels.data() + stride * decoder.output_scanline;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return pixels;
}

// Encodes RGB rows into a JPEG in memory; jpeg_mem_dest allocates and grows the output with
// malloc, so the result is copied into a vector and the output released with free.
std::vector<unsigned char> encode(const std::vector<unsigned char>& pixels, int width, int height, int quality)
{
    jpeg_compress_struct encoder {};
    jpeg_error_mgr errors {};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&encoder, &output, &outputSize);
    encoder.image_width = static_cast<JDIMENSION>(width);
    encoder.image_height = static_cast<JDIMENSION>(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // The colour space must be set before jpeg_set_defaults, which depends on it, and the quality
    // must be set afterwards so the defaults do not replace it.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, quality, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    const std::size_t stride = std::size_t(width) * 3;
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + stride * encoder.next_scanline;
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    // The output pointer and size are final only after jpeg_finish_compress.
    std::vector<unsigned char> bytes(output, output + outputSize);
    std::free(output);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: webshell-upload-floor PHOTO.jpg\n");
        return 2;
    }
    // Memory and time are measured from before the file is read, so reading it counts toward both.
    webshell::bench::PeakMemoryGrowth growth;
    const auto start = std::chrono::steady_clock::now();

    gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(argv[1], &contents, &size, nullptr)) {
        std::fprintf(stderr, "webshell-upload-floor: cannot read %s\n", argv[1]);
        return 1;
    }
    gchar* base64 = nullptr;
    // Only files strictly larger than 500,000 bytes are re-encoded; a file of exactly 500,000
    // bytes is sent as it was read.
    if (size > 500000) {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> reencoded;
        {
            const auto pixels = decode(reinterpret_cast<const unsigned char*>(contents), size, width, height);
            // Freeing the file's bytes right after decoding keeps them from adding to the peak
            // while the encoder's output grows.
            g_free(contents);
            // Leaving this block releases the decoded pixels before the Base64 text is allocated.
            reencoded = encode(pixels, width, height, 30);
        }
        // g_base64_encode returns padded text on one line with a terminating NUL, 4 × ceil(n / 3)
        // characters long.
        base64 = g_base64_encode(reencoded.data(), reencoded.size());
    } else {
        base64 = g_base64_encode(reinterpret_cast<const unsigned char*>(contents), size);
        g_free(contents);
    }

    // The clock stops before printing, so formatting the result is not timed.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("RESULT ms=%.2f growth_kib=%ld base64_bytes=%zu\n", ms, growth.kibSoFar(), std::strlen(base64));
    g_free(base64);
    return 0;
}
