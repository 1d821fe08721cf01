#include "platform/linux/ui/gtk_window_fader.h"

#include <algorithm>
#include <cmath>

namespace webshell {

GtkWindowFader::GtkWindowFader(GtkWindow* window, MainLoop& mainLoop, const Clock& clock)
    : m_window(window)
    , m_fade(*this, mainLoop, clock)
{
}

void GtkWindowFader::fadeOut(double durationSeconds, std::function<void(bool finished)> completion)
{
    m_fade.fadeOut(durationSeconds, std::move(completion));
}

FadeFrame GtkWindowFader::currentFrame() const
{
    GtkWidget* widget = GTK_WIDGET(m_window.get());
    return { gtk_widget_get_opacity(widget), double(gtk_widget_get_width(widget)),
        double(gtk_widget_get_height(widget)) };
}

void GtkWindowFader::drawFrame(const FadeFrame& frame)
{
    gtk_widget_set_opacity(GTK_WIDGET(m_window.get()), frame.opacity);
    // A window that has never been laid out keeps its size. GTK keeps the
    // window at least as large as its content's minimum size, and at least
    // one pixel.
    const FadeFrame current = currentFrame();
    if (current.width > 0 && current.height > 0) {
        gtk_window_set_default_size(
            m_window.get(), std::max(1, int(std::lround(frame.width))), std::max(1, int(std::lround(frame.height))));
    }
}

} // namespace webshell
