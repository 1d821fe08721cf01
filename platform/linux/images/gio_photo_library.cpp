/*
 * Finds a picture's display name from its URI with GIO, asynchronously. Each request keeps its
 * callback on the heap until didQueryInfo. The one cancellable, cancelled by the destructor, makes
 * pending lookups end as cancelled, and those return without answering.
 */
#include "platform/linux/images/gio_photo_library.h"

#include <memory>

namespace webshell {

namespace {

using Result = std::function<void(std::optional<std::string>)>;

void didQueryInfo(GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    // Takes ownership so that the callback is freed on every path, including cancellation.
    std::unique_ptr<Result> result(static_cast<Result*>(data));
    GUniqueOutPtr<GError> error;
    auto info = adoptGRef(g_file_query_info_finish(G_FILE(source), asyncResult, &error.outPtr()));
    // Any failure other than cancellation answers with no name.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    // An empty name counts as no name.
    const char* name = info ? g_file_info_get_display_name(info.get()) : nullptr;
    (*result)(name && *name ? std::optional<std::string>(name) : std::nullopt);
}

} // namespace

GioPhotoLibrary::GioPhotoLibrary()
    : m_cancellable(adoptGRef(g_cancellable_new()))
{
}

GioPhotoLibrary::~GioPhotoLibrary()
{
    g_cancellable_cancel(m_cancellable.get());
}

void GioPhotoLibrary::fileNameForReference(const std::string& referenceURL, Result result)
{
    auto file = adoptGRef(g_file_new_for_uri(referenceURL.c_str()));
    g_file_query_info_async(file.get(), G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME, G_FILE_QUERY_INFO_NONE,
        G_PRIORITY_DEFAULT, m_cancellable.get(), didQueryInfo, new Result(std::move(result)));
}

} // namespace webshell
