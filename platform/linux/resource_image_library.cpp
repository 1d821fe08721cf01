/*
 * Loads a named PNG from the compiled-in resource bundle and turns it into an Image, but only when
 * it decodes as 8-bit RGB.
 */
#include "platform/linux/resource_image_library.h"

#include "platform/linux/glib_ref.h"
#include "platform/linux/pixbuf_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

extern "C" GResource* webshell_images_get_resource(void);

namespace webshell {

std::optional<Image> ResourceImageLibrary::imageNamed(const std::string& name) const
{
    // For example, "logo" becomes "/webshell/images/logo.png".
    const std::string path = "/webshell/images/" + name + ".png";
    GUniqueOutPtr<GError> error;
    GUnique<GBytes> bytes(g_resource_lookup_data(
        webshell_images_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error.outPtr()));
    if (!bytes)
        return std::nullopt;

    auto stream = adoptGRef(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto pixbuf = adoptGRef(gdk_pixbuf_new_from_stream(stream.get(), nullptr, &error.outPtr()));
    // A grayscale or 16-bit picture, or bytes that fail to decode, give no image, just as a name
    // absent from the bundle does.
    if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB
        || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8)
        return std::nullopt;
    return imageFromPixbuf(pixbuf.get());
}

} // namespace webshell
