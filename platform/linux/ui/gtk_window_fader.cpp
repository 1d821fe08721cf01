#include "platform/linux/ui/gtk_window_fader.h"

#include "platform/ui/timing_curve.h"

#include <algorithm>
#include <cmath>

namespace webshell {

namespace {

constexpr guint kFrameIntervalMilliseconds = 16;

} // namespace

GtkWindowFader::GtkWindowFader(GtkWindow* window)
    : m_window(window)
{
}

GtkWindowFader::~GtkWindowFader()
{
    if (m_timer)
        g_source_remove(m_timer);
}

void GtkWindowFader::fadeOut(double durationSeconds, std::function<void(bool finished)> completion)
{
    GtkWidget* widget = GTK_WIDGET(m_window.get());
    m_completions.push_back(std::move(completion));
    m_startTime = g_get_monotonic_time();
    m_duration = std::max(durationSeconds, 0.0);
    m_startOpacity = gtk_widget_get_opacity(widget);
    m_startWidth = gtk_widget_get_width(widget);
    m_startHeight = gtk_widget_get_height(widget);
    // A timer rather than a frame-clock tick: a hidden or minimized window
    // gets no frames, and the completions must run all the same.
    if (!m_timer)
        m_timer = g_timeout_add(kFrameIntervalMilliseconds, onFrame, this);
}

gboolean GtkWindowFader::onFrame(gpointer self)
{
    return static_cast<GtkWindowFader*>(self)->step() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool GtkWindowFader::step()
{
    const double elapsed = double(g_get_monotonic_time() - m_startTime) / G_USEC_PER_SEC;
    const double progress = m_duration > 0 ? std::min(elapsed / m_duration, 1.0) : 1.0;
    const double remaining = 1 - easeInEaseOut(progress);

    gtk_widget_set_opacity(GTK_WIDGET(m_window.get()), m_startOpacity * remaining);
    // GTK keeps the window at least as large as its content's minimum size.
    if (m_startWidth > 0 && m_startHeight > 0) {
        gtk_window_set_default_size(m_window.get(), std::max(1, int(std::lround(m_startWidth * remaining))),
            std::max(1, int(std::lround(m_startHeight * remaining))));
    }
    if (progress < 1)
        return true;

    m_timer = 0;
    finish();
    return false;
}

void GtkWindowFader::finish()
{
    // A completion may end the process; the list is taken first so that a
    // fade started from a completion begins with a list of its own.
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion(true);
}

} // namespace webshell
