/*
 * Flattens a GdkPixbuf into tightly packed RGB, blending any alpha over white.
 */
#include "platform/linux/images/pixbuf_image.h"

#include <cstddef>

namespace webshell {

Image imageFromPixbuf(GdkPixbuf* pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Rows may carry padding, and channels is 3 or 4, so both are stepped explicitly.
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

    Image image { width, height, {} };
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < height; ++y) {
        const guint8* in = pixels + y * stride;
        for (int x = 0; x < width; ++x, in += channels) {
            const unsigned alpha = hasAlpha ? in[3] : 255;
            for (int c = 0; c < 3; ++c)
                *out++ = static_cast<std::uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return image;
}

} // namespace webshell
