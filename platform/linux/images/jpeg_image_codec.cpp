/*
 * Encodes RGB Images to JPEG with libjpeg-turbo and decodes bytes into RGB Images. Bytes with the
 * JPEG signature go to turbojpeg first. All other bytes, and JPEG that turbojpeg rejects, go to
 * GdkPixbuf, which also turns the picture by its embedded orientation.
 */
#include "platform/linux/images/jpeg_image_codec.h"

#include "platform/linux/glib_ref.h"
#include "platform/linux/images/pixbuf_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace webshell {

namespace {

using TurboJpegHandle = CUnique<void, tjDestroy>;

bool isJPEG(const std::string& bytes)
{
    // Checks for the start-of-image marker FF D8 followed by FF, with at least four bytes.
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::optional<Image> decodeJPEG(const std::string& bytes)
{
    TurboJpegHandle handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    // The header gives the size, and a non-positive size is rejected before any allocation.
    if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling, &colorspace) != 0
        || width <= 0 || height <= 0)
        return std::nullopt;
    Image image { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3) };
    // A pitch of 0 means rows of width × 3 bytes, which matches the packed buffer.
    if (tjDecompress2(
            handle.get(), data, bytes.size(), image.rgb.data(), width, 0, height, TJPF_RGB, TJFLAG_ACCURATEDCT)
        != 0)
        return std::nullopt;
    return image;
}

std::optional<Image> decodeWithPixbuf(const std::string& bytes)
{
    auto loader = adoptGRef(gdk_pixbuf_loader_new());
    GUniqueOutPtr<GError> error;
    const bool written = gdk_pixbuf_loader_write(
        loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error.outPtr());
    // The loader must be closed in every case, or it complains when it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error.outPtr() : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || !pixbuf)
        return std::nullopt;
    // Turning the picture may need a copy, which can fail for want of memory.
    auto oriented = adoptGRef(gdk_pixbuf_apply_embedded_orientation(pixbuf));
    if (!oriented)
        return std::nullopt;
    return imageFromPixbuf(oriented.get());
}

} // namespace

std::optional<std::string> JpegImageCodec::JPEGRepresentation(const Image& image, double quality) const
{
    // Rejects any buffer whose size is not width × height × 3.
    if (image.width <= 0 || image.height <= 0
        || image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        return std::nullopt;
    TurboJpegHandle handle(tjInitCompress());
    if (!handle)
        return std::nullopt;

    // The scale of 0.0 to 1.0 maps onto libjpeg's 1 to 100; the best quality
    // also keeps the colour at full resolution.
    const int jpegQuality = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    const int subsampling = jpegQuality == 100 ? TJSAMP_444 : TJSAMP_420;
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle.get(), image.rgb.data(), image.width, 0, image.height, TJPF_RGB, &output,
        &size, subsampling, jpegQuality, TJFLAG_ACCURATEDCT);
    // turbojpeg allocates the output, and it is freed with tjFree on every path.
    CUnique<unsigned char, tjFree> owned(output);
    if (status != 0 || !owned)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(owned.get()), size);
}

std::optional<Image> JpegImageCodec::decodeImage(const std::string& bytes) const
{
    if (isJPEG(bytes)) {
        if (auto image = decodeJPEG(bytes))
            return image;
    }
    return decodeWithPixbuf(bytes);
}

} // namespace webshell
