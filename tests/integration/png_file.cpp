/*
 * Writes a white PNG of any size as a 1-bit greyscale image. The rows are streamed through zlib
 * one at a time, so even a huge picture costs little memory. Each chunk is built with a big-endian
 * length and ends with a CRC over its type and data.
 */
#include "tests/integration/png_file.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace webshell::testing {

namespace {

void appendBigEndian(std::string& out, std::uint32_t value)
{
    // Most significant byte first, as PNG requires.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

void writeChunk(std::ofstream& file, const char type[4], const std::string& data)
{
    std::string chunk;
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type, 4);
    chunk += data;
    // The CRC covers the type and data but not the length, so it starts 4 bytes in.
    const auto* typeAndData = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    appendBigEndian(chunk, static_cast<std::uint32_t>(crc32(0, typeAndData, static_cast<uInt>(chunk.size() - 4))));
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

} // namespace

bool writeWhitePNG(const std::string& path, int width, int height)
{
    std::ofstream file(path, std::ios::binary);
    file.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // Bit depth 1, greyscale, deflate, adaptive filters, no interlace.
    header += std::string("\x01\x00\x00\x00\x00", 5);
    writeChunk(file, "IHDR", header);

    z_stream stream {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    // One filter byte, then one bit per pixel rounded up to whole bytes; width 40000 gives 1 +
    // 5000 bytes.
    const std::size_t rowBytes = 1 + (static_cast<std::size_t>(width) + 7) / 8;
    // Filter type 0, then the white pixels.
    std::vector<Bytef> row(rowBytes, 0xFF);
    row[0] = 0;
    std::vector<Bytef> out(1 << 16);
    std::string compressed;
    // The loop runs height+1 times. The extra pass gives no input and finishes the stream with
    // Z_FINISH.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : static_cast<uInt>(rowBytes);
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    writeChunk(file, "IDAT", compressed);
    writeChunk(file, "IEND", {});
    // flush returns the stream, which converts to false if any write failed; a failed deflateInit
    // already returned false above.
    return static_cast<bool>(file.flush());
}

} // namespace webshell::testing
