#pragma once

#include "platform/images/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace webshell {

// The picture of a pixbuf as packed RGB; a transparent picture is laid on
// white, as it would look on a page.
Image imageFromPixbuf(GdkPixbuf* pixbuf);

} // namespace webshell
