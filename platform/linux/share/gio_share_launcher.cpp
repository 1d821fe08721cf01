/*
 * Implements ShareLauncher with GIO. Scheme handlers are looked up to tell whether a scheme is
 * handled or belongs to this application's desktop entry. Packed RGB share pictures become PNG
 * files in the cache folder, and URLs are opened asynchronously. One cancellable, shared by every
 * launch and cancelled in the destructor, keeps late results from reaching a launcher that is
 * gone.
 */
#include "platform/linux/share/gio_share_launcher.h"

#include "platform/linux/app/application_folders.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>

namespace webshell {

namespace {

// Allocated on the heap for each launch and freed by didLaunch. It holds its own reference to the
// cancellable, so that reference outlives the launcher.
struct LaunchRequest {
    GRef<GCancellable> cancellable;
    std::function<void(bool)> done;
};

void didLaunch(GObject*, GAsyncResult* result, gpointer data)
{
    // The request is freed on every path. The finish call still runs after cancellation, so the
    // launch result is collected.
    std::unique_ptr<LaunchRequest> request(static_cast<LaunchRequest*>(data));
    GUniqueOutPtr<GError> error;
    const bool launched = g_app_info_launch_default_for_uri_finish(result, &error.outPtr());
    // Once the launcher is destroyed, done is skipped, whether the launch worked or not.
    if (g_cancellable_is_cancelled(request->cancellable.get()))
        return;
    request->done(launched);
}

GRef<GAppInfo> defaultHandler(const std::string& scheme)
{
    return adoptGRef(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
}

// A name for a file of its own inside the cache folder, nothing more.
bool isPlainFileName(const std::string& name)
{
    // An empty name, ".", "..", a slash or an embedded NUL would leave the cache folder or cut the
    // C path short.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

GRef<GdkPixbuf> pixbufFromImage(const Image& picture)
{
    // The picture is packed RGB, three bytes per pixel with no row padding, so a 4 by 2 picture
    // needs 24 bytes. The count is made in size_t so that large sides do not overflow int.
    const auto expectedSize = static_cast<std::size_t>(picture.width) * picture.height * 3;
    if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != expectedSize)
        return {};
    GUnique<GBytes> bytes(g_bytes_new(picture.rgb.data(), picture.rgb.size()));
    return adoptGRef(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height, picture.width * 3));
}

GRef<GdkPixbuf> scaledToFit(GRef<GdkPixbuf> pixbuf, int maxSide)
{
    const int width = gdk_pixbuf_get_width(pixbuf.get());
    const int height = gdk_pixbuf_get_height(pixbuf.get());
    const int longest = std::max(width, height);
    if (longest <= maxSide)
        return pixbuf;
    // A 4000 by 3000 picture with maxSide 1024 becomes 1024 by 768. The long long keeps the
    // product from overflowing, and max(1) stops a side of a very thin picture from reaching zero.
    const int scaledWidth = std::max(1, static_cast<int>(static_cast<long long>(width) * maxSide / longest));
    const int scaledHeight = std::max(1, static_cast<int>(static_cast<long long>(height) * maxSide / longest));
    return adoptGRef(gdk_pixbuf_scale_simple(pixbuf.get(), scaledWidth, scaledHeight, GDK_INTERP_BILINEAR));
}

} // namespace

GioShareLauncher::GioShareLauncher(std::string desktopEntryId)
    : m_desktopEntryId(std::move(desktopEntryId))
    , m_cancellable(adoptGRef(g_cancellable_new()))
{
}

GioShareLauncher::~GioShareLauncher()
{
    g_cancellable_cancel(m_cancellable.get());
}

bool GioShareLauncher::isSchemeHandled(const std::string& scheme) const
{
    return static_cast<bool>(defaultHandler(scheme));
}

bool GioShareLauncher::isOwnScheme(const std::string& scheme) const
{
    const GRef<GAppInfo> handler = defaultHandler(scheme);
    const char* id = handler ? g_app_info_get_id(handler.get()) : nullptr;
    // No handler, or a handler without an id, is not this application's.
    return id && m_desktopEntryId == id;
}

std::optional<std::string> GioShareLauncher::storePicture(const Image& picture, int maxSide, const std::string& name)
{
    if (!isPlainFileName(name) || maxSide <= 0)
        return std::nullopt;
    GRef<GdkPixbuf> pixbuf = pixbufFromImage(picture);
    if (!pixbuf)
        return std::nullopt;
    pixbuf = scaledToFit(std::move(pixbuf), maxSide);
    // Scaling can return null when the smaller pixbuf cannot be allocated.
    if (!pixbuf)
        return std::nullopt;

    char* buffer = nullptr;
    gsize size = 0;
    GUniqueOutPtr<GError> error;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", &error.outPtr(), nullptr))
        return std::nullopt;
    GUnique<char> png(buffer);

    const std::string folder = applicationFolders().cache;
    // A new cache folder gets mode 0700; an existing one keeps its own mode.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return std::nullopt;
    GUnique<char> path(g_build_filename(folder.c_str(), name.c_str(), nullptr));
    // Written to a new file and renamed over the old one, so that a target
    // still reading the previous picture is not disturbed, and with a mode
    // that keeps it from other users from the first byte.
    if (!g_file_set_contents_full(
            path.get(), png.get(), static_cast<gssize>(size), G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error.outPtr()))
        return std::nullopt;
    return std::string(path.get());
}

void GioShareLauncher::launch(const std::string& url, std::function<void(bool launched)> done)
{
    auto* request = new LaunchRequest { m_cancellable, std::move(done) };
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, m_cancellable.get(), didLaunch, request);
}

} // namespace webshell
