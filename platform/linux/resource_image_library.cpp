#include "platform/linux/resource_image_library.h"

#include "platform/linux/glib_ref.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

extern "C" GResource* webshell_images_get_resource(void);

namespace webshell {

namespace {

// Drops the alpha channel by laying the picture over white.
Image imageFromPixbuf(GdkPixbuf* pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

    Image image { width, height, {} };
    image.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const guint8* pixel = pixels + static_cast<std::ptrdiff_t>(y) * rowstride;
        for (int x = 0; x < width; ++x, pixel += channels) {
            const unsigned alpha = hasAlpha ? pixel[3] : 255;
            for (int c = 0; c < 3; ++c)
                image.rgb.push_back(static_cast<std::uint8_t>((pixel[c] * alpha + 255 * (255 - alpha) + 127) / 255));
        }
    }
    return image;
}

} // namespace

std::optional<Image> ResourceImageLibrary::imageNamed(const std::string& name) const
{
    const std::string path = "/webshell/images/" + name + ".png";
    GUniqueOutPtr<GError> error;
    GUnique<GBytes> bytes(g_resource_lookup_data(
        webshell_images_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error.outPtr()));
    if (!bytes)
        return std::nullopt;

    auto stream = adoptGRef(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto pixbuf = adoptGRef(gdk_pixbuf_new_from_stream(stream.get(), nullptr, &error.outPtr()));
    if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB
        || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8)
        return std::nullopt;
    return imageFromPixbuf(pixbuf.get());
}

} // namespace webshell
