/*
 * Builds a centred row holding a cancel button and an action button styled as the suggested
 * action. It appends the row to the given box and returns both buttons so the caller can connect
 * their signals.
 */
#include "platform/linux/images/button_row.h"

namespace webshell {

ButtonRow appendButtonRow(GtkBox* box, const char* actionLabel)
{
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(row, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_bottom(row, 8);
    const ButtonRow buttons { gtk_button_new_with_label(kCancelLabel), gtk_button_new_with_label(actionLabel) };
    gtk_widget_add_css_class(buttons.action, "suggested-action");
    gtk_box_append(GTK_BOX(row), buttons.cancel);
    gtk_box_append(GTK_BOX(row), buttons.action);
    gtk_box_append(box, row);
    return buttons;
}

} // namespace webshell
