#include "platform/linux/picture_file.h"

#include "platform/linux/glib_ref.h"
#include "platform/linux/pixbuf_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace webshell {

namespace {

// A picture is worked on at no more than 16.8 megapixels (4096 x 4096), so
// that a 12 MP camera photo stays whole while the picture, its copy and the
// editor's surface stay within some 200 MB; no side is longer than 8192
// pixels, well within the 32,767 that cairo draws.
constexpr std::int64_t kMostWorkingPixels = std::int64_t(4096) * 4096;
constexpr std::int64_t kLongestWorkingSide = 8192;
// Most decoders hold a picture whole before it can be reduced (JPEG's is the
// exception), so one declaring more than 67 megapixels (8192 x 8192, as much
// as a 64 MP camera takes) is not decoded at all.
constexpr std::int64_t kMostDecodedPixels = std::int64_t(8192) * 8192;

constexpr gsize kReadChunk = 64 * 1024;

struct PictureSize {
    int width;
    int height;
};

// The size a picture is worked on at: its own when it fits, else the largest
// of the same shape that does, never less than one pixel a side.
PictureSize workingSize(int width, int height)
{
    const double scale = std::min({ 1.0, double(kLongestWorkingSide) / std::max(width, height),
        std::sqrt(double(kMostWorkingPixels) / (double(width) * height)) });
    if (scale >= 1.0)
        return { width, height };
    // The small allowance keeps an exact fit such as 6000 -> 4096 from
    // losing a pixel to rounding; the loop below takes back any excess.
    PictureSize size { std::max(1, int(width * scale + 1e-6)), std::max(1, int(height * scale + 1e-6)) };
    while (std::int64_t(size.width) * size.height > kMostWorkingPixels) {
        int& longer = size.width >= size.height ? size.width : size.height;
        longer = std::max(1, longer - 1);
    }
    return size;
}

bool fits(const PictureSize& size)
{
    const PictureSize working = workingSize(size.width, size.height);
    return working.width == size.width && working.height == size.height;
}

// Tells the loader, once the picture's size is known and before any pixel is
// decoded, the size to load it at; a size of zero makes it stop.
void didPrepareSize(GdkPixbufLoader* loader, int width, int height, bool* refused)
{
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMostDecodedPixels) {
        *refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    const PictureSize size = workingSize(width, height);
    if (size.width != width || size.height != height)
        gdk_pixbuf_loader_set_size(loader, size.width, size.height);
}

GRef<GdkPixbuf> decodeWithinLimits(GInputStream* stream)
{
    auto loader = adoptGRef(gdk_pixbuf_loader_new());
    bool refused = false;
    ScopedSignal sizePrepared(
        loader.get(), g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(didPrepareSize), &refused));

    std::vector<guchar> chunk(kReadChunk);
    GUniqueOutPtr<GError> error;
    bool written = true;
    while (written && !refused) {
        const gssize count = g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, &error.outPtr());
        if (count == 0)
            break;
        written = count > 0 && gdk_pixbuf_loader_write(loader.get(), chunk.data(), gsize(count), &error.outPtr());
    }
    // The loader must be closed in every case, or it complains when it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written && !refused ? &error.outPtr() : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || refused || !closed || !pixbuf)
        return {};
    return GRef<GdkPixbuf>(pixbuf);
}

} // namespace

std::optional<Image> loadPicture(GFile* file)
{
    GUniqueOutPtr<GError> error;
    auto stream = adoptGRef(g_file_read(file, nullptr, &error.outPtr()));
    if (!stream)
        return std::nullopt;
    GRef<GdkPixbuf> pixbuf = decodeWithinLimits(G_INPUT_STREAM(stream.get()));
    if (!pixbuf)
        return std::nullopt;

    // A decoder that does not say the picture's size before decoding it can
    // not be told to reduce it, so that is done here.
    const PictureSize decoded { gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()) };
    if (!fits(decoded)) {
        const PictureSize size = workingSize(decoded.width, decoded.height);
        pixbuf = adoptGRef(gdk_pixbuf_scale_simple(pixbuf.get(), size.width, size.height, GDK_INTERP_BILINEAR));
        if (!pixbuf)
            return std::nullopt;
    }
    // Turning the picture may need a copy, which can fail for want of memory.
    auto upright = adoptGRef(gdk_pixbuf_apply_embedded_orientation(pixbuf.get()));
    if (!upright)
        return std::nullopt;
    return imageFromPixbuf(upright.get());
}

} // namespace webshell
