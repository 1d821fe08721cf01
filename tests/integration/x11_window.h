#pragma once

#include <gtk/gtk.h>

#include <string>

namespace webshell::testing {

// The X11 window id of a realised GTK window, in decimal, as xdotool takes it.
// Kept apart because Xlib's macros clash with GoogleTest's names.
std::string x11WindowId(GtkWidget* window);

} // namespace webshell::testing
