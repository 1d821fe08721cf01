/*
 * Shows one toast at a time as a label in the window's overlay. showToast drops any earlier toast,
 * adds a wrapping label, installs the toast style once per display and arms a two-second timer.
 * startFade then hands the label to a SteppedFade whose callback removes it. removeLabel is the
 * one teardown path for the timer, the fade and the label, and showToast and the destructor both
 * call it.
 */
#include "platform/linux/ui/gtk_toast_presenter.h"

namespace webshell {

namespace {

// With these values a label at opacity 1 still shows 0.04 after 16 ticks, and the 17th tick ends
// the fade, about 272 ms in all.
constexpr guint kVisibleMilliseconds = 2000;
constexpr guint kFadeStepMilliseconds = 16;
constexpr double kFadeStep = 0.06;

constexpr char kToastStyle[]
    = ".webshell-toast { background-color: rgba(0, 0, 0, 0.75); color: white; border-radius: 8px;"
      " padding: 10px 18px; }";

void installStyleOnce(GtkWidget* widget)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    // The data key marks the display as already styled, so later toasts add no second provider.
    if (g_object_get_data(G_OBJECT(display), "webshell-toast-style"))
        return;
    auto provider = adoptGRef(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), kToastStyle, -1);
    gtk_style_context_add_provider_for_display(
        display, GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // leak() hands the reference to the display, which drops it with g_object_unref when the
    // display goes away.
    g_object_set_data_full(G_OBJECT(display), "webshell-toast-style", provider.leak(), g_object_unref);
}

} // namespace

GtkToastPresenter::GtkToastPresenter(GtkOverlay* overlay)
    : m_overlay(overlay)
    , m_fade(kFadeStepMilliseconds, kFadeStep)
{
}

GtkToastPresenter::~GtkToastPresenter()
{
    removeLabel();
}

void GtkToastPresenter::showToast(const std::string& text)
{
    // A new toast replaces the old one at once, and the old fade's callback never runs.
    removeLabel();
    m_label = GRef<GtkWidget>(gtk_label_new(text.c_str()));
    GtkWidget* label = m_label.get();
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 30);
    gtk_widget_add_css_class(label, "webshell-toast");
    gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(label, GTK_ALIGN_END);
    gtk_widget_set_margin_bottom(label, 80);
    // Clicks reach the page below while the toast is up.
    gtk_widget_set_can_target(label, FALSE);
    installStyleOnce(GTK_WIDGET(m_overlay.get()));
    gtk_overlay_add_overlay(m_overlay.get(), label);
    m_timer = g_timeout_add(kVisibleMilliseconds, startFade, this);
}

std::optional<std::string> GtkToastPresenter::visibleTextForTesting() const
{
    if (!m_label)
        return std::nullopt;
    return std::string(gtk_label_get_text(GTK_LABEL(m_label.get())));
}

gboolean GtkToastPresenter::startFade(gpointer data)
{
    auto* self = static_cast<GtkToastPresenter*>(data);
    // The timeout source ends with this call, so its id is cleared before removeLabel could try to
    // remove it again.
    self->m_timer = 0;
    self->m_fade.start(self->m_label.get(), [self] { self->removeLabel(); });
    return G_SOURCE_REMOVE;
}

void GtkToastPresenter::removeLabel()
{
    if (m_timer)
        g_source_remove(m_timer);
    m_timer = 0;
    m_fade.cancel();
    if (!m_label)
        return;
    // The label is taken out of the overlay only while the overlay is still its parent.
    if (gtk_widget_get_parent(m_label.get()) == GTK_WIDGET(m_overlay.get()))
        gtk_overlay_remove_overlay(m_overlay.get(), m_label.get());
    m_label = {};
}

} // namespace webshell
