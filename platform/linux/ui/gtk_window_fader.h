#pragma once

#include "platform/app/application.h"
#include "platform/app/window.h"
#include "platform/linux/glib_ref.h"

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace webshell {

// The application's window as the shell sees it: it can fade out. The fade
// takes the opacity to 0 with ease-in-ease-out timing while it shrinks the
// window as far as the windowing system lets it (GTK 4 cannot move a window,
// and a full-screen or maximized one keeps the size its window manager gives
// it). A fade asked for while one runs starts again from where the window is;
// every completion waiting then runs when that fade ends. Completions still
// waiting when the fader is destroyed are not run.
class GtkWindowFader final : public Window {
public:
    explicit GtkWindowFader(GtkWindow* window);
    ~GtkWindowFader() override;

    GtkWindowFader(const GtkWindowFader&) = delete;
    GtkWindowFader& operator=(const GtkWindowFader&) = delete;

    void fadeOut(double durationSeconds, std::function<void(bool finished)> completion) override;

private:
    static gboolean onFrame(gpointer self);
    bool step();
    void finish();

    GRef<GtkWindow> m_window;
    guint m_timer = 0;
    gint64 m_startTime = 0;
    double m_duration = 0;
    double m_startOpacity = 1;
    int m_startWidth = 0;
    int m_startHeight = 0;
    std::vector<std::function<void(bool)>> m_completions;
};

} // namespace webshell
