#include "tests/integration/x11_window.h"

#include <gdk/x11/gdkx.h>

namespace webshell::testing {

std::string x11WindowId(GtkWidget* window)
{
    return std::to_string(gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window))));
}

} // namespace webshell::testing
