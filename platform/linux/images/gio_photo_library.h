#pragma once

#include "platform/images/image_picker.h"
#include "platform/images/photo_library.h"
#include "platform/linux/glib_ref.h"

#include <gio/gio.h>

namespace webshell {

// Names a picked picture by its reference, a URI, through GIO. Lookups still
// under way when the library goes are cancelled and never answer.
class GioPhotoLibrary final : public PhotoLibrary {
public:
    GioPhotoLibrary();
    ~GioPhotoLibrary() override;

    GioPhotoLibrary(const GioPhotoLibrary&) = delete;
    GioPhotoLibrary& operator=(const GioPhotoLibrary&) = delete;

    void fileNameForReference(
        const std::string& referenceURL, std::function<void(std::optional<std::string> fileName)> result) override;

private:
    GRef<GCancellable> m_cancellable;
};

} // namespace webshell
