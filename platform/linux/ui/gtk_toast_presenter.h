#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/linux/ui/stepped_fade.h"
#include "platform/ui/toast_presenter.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace webshell {

// Toasts as a label near the bottom of the window's overlay: shown for two
// seconds, then faded out.
class GtkToastPresenter final : public ToastPresenter {
public:
    explicit GtkToastPresenter(GtkOverlay* overlay);
    ~GtkToastPresenter() override;

    GtkToastPresenter(const GtkToastPresenter&) = delete;
    GtkToastPresenter& operator=(const GtkToastPresenter&) = delete;

    void showToast(const std::string& text) override;

    // The text on screen, or nothing.
    std::optional<std::string> visibleTextForTesting() const;

private:
    static gboolean startFade(gpointer self);
    void removeLabel();

    GRef<GtkOverlay> m_overlay;
    GRef<GtkWidget> m_label;
    guint m_timer = 0;
    SteppedFade m_fade;
};

} // namespace webshell
