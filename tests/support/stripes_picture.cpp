/*
 * Fills a 90 by 30 RGB picture column by column with three 30-pixel bands and saves it as PNG,
 * returning the save's success.
 */
#include "tests/support/stripes_picture.h"

#include "platform/linux/glib_ref.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace webshell::testing {

bool writeStripesPicture(const std::string& path)
{
    auto pixbuf = adoptGRef(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 90, 30));
    for (int x = 0; x < 90; ++x) {
        for (int y = 0; y < 30; ++y) {
            // Rows may be padded, so the offset uses the rowstride, with 3 bytes per pixel because
            // the picture has no alpha; x = 45 lands in the middle band and gets only green.
            guint8* p = gdk_pixbuf_get_pixels(pixbuf.get()) + y * gdk_pixbuf_get_rowstride(pixbuf.get()) + x * 3;
            p[0] = x < 30 ? 255 : 0;
            p[1] = x >= 30 && x < 60 ? 255 : 0;
            p[2] = x >= 60 ? 255 : 0;
        }
    }
    return gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", nullptr, nullptr);
}

} // namespace webshell::testing
