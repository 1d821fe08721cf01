/*
 * Fades a widget on a repeating timeout. start first cancels any fade under way, then keeps the
 * widget, the callback and the timer. Each tick lowers the opacity by the step. The first tick
 * that would reach zero or below clears the state and runs the callback once.
 */
#include "platform/linux/ui/stepped_fade.h"

#include <utility>

namespace webshell {

SteppedFade::SteppedFade(guint intervalMilliseconds, double step)
    : m_intervalMilliseconds(intervalMilliseconds)
    , m_step(step)
{
}

SteppedFade::~SteppedFade()
{
    cancel();
}

void SteppedFade::start(GtkWidget* widget, std::function<void()> faded)
{
    cancel();
    m_widget = widget;
    m_faded = std::move(faded);
    m_timer = g_timeout_add(m_intervalMilliseconds, onStep, this);
}

void SteppedFade::cancel()
{
    if (m_timer)
        g_source_remove(m_timer);
    m_timer = 0;
    m_widget = nullptr;
    m_faded = nullptr;
}

gboolean SteppedFade::onStep(gpointer data)
{
    auto* self = static_cast<SteppedFade*>(data);
    const double opacity = gtk_widget_get_opacity(self->m_widget) - self->m_step;
    if (opacity > 0) {
        gtk_widget_set_opacity(self->m_widget, opacity);
        return G_SOURCE_CONTINUE;
    }
    // The callback may start another fade or destroy this one's owner.
    self->m_timer = 0;
    self->m_widget = nullptr;
    // The callback is moved out before it runs, so start or cancel called from it find the fade
    // already idle.
    auto faded = std::exchange(self->m_faded, nullptr);
    faded();
    return G_SOURCE_REMOVE;
}

} // namespace webshell
