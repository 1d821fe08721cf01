#pragma once

#include <gtk/gtk.h>

namespace webshell {

// The label of every way out of taking or picking a picture.
inline constexpr char kCancelLabel[] = "取消";

// The buttons under the camera's picture and under the crop editor.
struct ButtonRow {
    GtkWidget* cancel;
    GtkWidget* action;
};

// Appends to the box a centred row of a "取消" button and, beside it, the
// screen's suggested action. The box owns the buttons.
ButtonRow appendButtonRow(GtkBox* box, const char* actionLabel);

} // namespace webshell
