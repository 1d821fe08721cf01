#pragma once

#include "platform/app/window.h"
#include "platform/linux/glib_ref.h"
#include "platform/ui/window_fade.h"

#include <gtk/gtk.h>

namespace webshell {

// The application's window as the shell sees it: it can fade out (see
// WindowFade). The fade takes the opacity to 0 while it shrinks the window as
// far as the windowing system lets it (GTK 4 cannot move a window, and a
// full-screen or maximized one keeps the size its window manager gives it).
class GtkWindowFader final : public Window, private FadeCanvas {
public:
    GtkWindowFader(GtkWindow* window, MainLoop& mainLoop, const Clock& clock);

    void fadeOut(double durationSeconds, std::function<void(bool finished)> completion) override;

private:
    FadeFrame currentFrame() const override;
    void drawFrame(const FadeFrame& frame) override;

    GRef<GtkWindow> m_window;
    WindowFade m_fade;
};

} // namespace webshell
