#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/ui/alert_presenter.h"

#include <gtk/gtk.h>

#include <list>

namespace webshell {

// Alerts as modal message dialogs over the application's window.
class GtkAlertPresenter final : public AlertPresenter {
public:
    // The parent window is not owned and must outlive the presenter.
    explicit GtkAlertPresenter(GtkWindow* parent);
    ~GtkAlertPresenter() override;

    GtkAlertPresenter(const GtkAlertPresenter&) = delete;
    GtkAlertPresenter& operator=(const GtkAlertPresenter&) = delete;

    void showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle) override;

private:
    struct OpenAlert {
        GRef<GtkWidget> dialog;
        ScopedSignal response;
    };

    static void didRespond(GtkDialog* dialog, int response, GtkAlertPresenter* presenter);

    GtkWindow* m_parent;
    std::list<OpenAlert> m_openAlerts;
};

} // namespace webshell
