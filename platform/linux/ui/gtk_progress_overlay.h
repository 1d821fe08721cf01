#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/linux/ui/stepped_fade.h"
#include "platform/ui/progress_overlay.h"

#include <gtk/gtk.h>

namespace webshell {

// The overlay as a small box over the window's content. It never takes
// pointer input, so the page under it stays usable.
class GtkProgressOverlay final : public ProgressOverlay {
public:
    explicit GtkProgressOverlay(GtkOverlay* overlay);
    ~GtkProgressOverlay() override;

    GtkProgressOverlay(const GtkProgressOverlay&) = delete;
    GtkProgressOverlay& operator=(const GtkProgressOverlay&) = delete;

    void show(const std::optional<std::string>& text) override;
    void showError(const std::string& text) override;
    void dismiss() override;

    // What the overlay shows now: empty when hidden. Tests only.
    std::string stateForTesting() const;

private:
    void present(bool error, const std::optional<std::string>& text);
    void stopSpinning();
    void cancelTimers();
    static gboolean errorTimeElapsed(gpointer data);

    GRef<GtkWidget> m_box;
    GtkWidget* m_spinner = nullptr;
    GtkWidget* m_icon = nullptr;
    GtkWidget* m_label = nullptr;
    guint m_spinnerTick = 0;
    guint m_errorTimer = 0;
    SteppedFade m_fade;
};

} // namespace webshell
