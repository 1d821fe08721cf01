#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace webshell {

// Fades a widget out by a fixed step of opacity at a fixed interval, then
// calls back once the widget is transparent. The widget stays at its last
// visible opacity; what to do with it is the caller's.
//
// The window's fade (WindowFade) is a different thing and stays apart: it
// eases and shrinks on a Clock and runs every request's completion at that
// request's own deadline, where a new fade here drops the old one's callback.
class SteppedFade {
public:
    SteppedFade(guint intervalMilliseconds, double step);
    ~SteppedFade();

    SteppedFade(const SteppedFade&) = delete;
    SteppedFade& operator=(const SteppedFade&) = delete;

    // Starts a fade from the widget's opacity now; a fade under way is dropped
    // without its callback.
    void start(GtkWidget* widget, std::function<void()> faded);
    void cancel();

private:
    static gboolean onStep(gpointer data);

    guint m_intervalMilliseconds;
    double m_step;
    GtkWidget* m_widget = nullptr;
    std::function<void()> m_faded;
    guint m_timer = 0;
};

} // namespace webshell
