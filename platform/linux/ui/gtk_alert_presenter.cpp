/*
 * Shows each alert as its own modal dialog with a single cancel button. Every open alert stays in
 * a list until it gets a response or the presenter is destroyed.
 */
#include "platform/linux/ui/gtk_alert_presenter.h"

namespace webshell {

GtkAlertPresenter::GtkAlertPresenter(GtkWindow* parent)
    : m_parent(parent)
{
}

GtkAlertPresenter::~GtkAlertPresenter()
{
    for (auto& alert : m_openAlerts) {
        // Disconnecting before destroying keeps didRespond from running for this dialog and
        // erasing from the list being walked.
        alert.response.reset();
        gtk_window_destroy(GTK_WINDOW(alert.dialog.get()));
    }
}

void GtkAlertPresenter::showAlert(
    const std::string& title, const std::string& message, const std::string& cancelButtonTitle)
{
    // The title and message pass through "%s", so any percent sign in them is printed rather than
    // read as a format.
    GtkWidget* dialog
        = gtk_message_dialog_new(m_parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), cancelButtonTitle.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);

    // A list keeps this element's address fixed while other alerts are added or removed.
    auto& alert = m_openAlerts.emplace_back(OpenAlert { GRef<GtkWidget>(dialog), {} });
    alert.response = ScopedSignal(dialog, g_signal_connect(dialog, "response", G_CALLBACK(didRespond), this));
    gtk_window_present(GTK_WINDOW(dialog));
}

void GtkAlertPresenter::didRespond(GtkDialog* dialog, int, GtkAlertPresenter* presenter)
{
    // Any response closes the alert: its button, Escape or the window's close.
    presenter->m_openAlerts.remove_if(
        [dialog](const OpenAlert& alert) { return alert.dialog.get() == GTK_WIDGET(dialog); });
    gtk_window_destroy(GTK_WINDOW(dialog));
}

} // namespace webshell
