#pragma once

#include "platform/image.h"

#include <gio/gio.h>

#include <optional>

namespace webshell {

// The picture in the file, turned upright as its camera recorded it. A
// picture beyond what the shell works on is loaded reduced to fit; nothing
// comes back when the file holds no readable picture, or one so large that
// its decoder would have to hold it whole beyond reason.
std::optional<Image> loadPicture(GFile* file);

} // namespace webshell
