/*
 * Shows a centred box over the window holding either a turning spinner or an error icon, with an
 * optional label. show and showError both go through present, which first cancels any pending
 * error timer and fade. showError then starts a timer; when it ends, a fade begins, and the fade
 * ends in dismiss. The spinner redraws on every frame through a tick callback that exists only
 * while progress is shown.
 */
#include "platform/linux/ui/gtk_progress_overlay.h"

#include <algorithm>

namespace webshell {

namespace {

constexpr guint kFadeStepMilliseconds = 30;
constexpr double kFadeStep = 0.1;
constexpr int kSpinnerSize = 48;
constexpr double kSpinnerLineWidth = 4;
constexpr gint64 kSpinnerTurnMicroseconds = G_USEC_PER_SEC;

// The indefinite progress: an arc a quarter of a circle long that turns,
// drawn in the overlay's text colour. GTK's own spinner draws the icon
// theme's SVG image, and the SVG renderer it loads for that costs the
// process about 7 MiB of memory.
void drawSpinner(GtkDrawingArea* area, cairo_t* cairo, int width, int height, gpointer)
{
    GdkRGBA color;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(area)), &color);
    G_GNUC_END_IGNORE_DEPRECATIONS
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(area));
    const gint64 now = clock ? gdk_frame_clock_get_frame_time(clock) : 0;
    // The frame time in microseconds, taken modulo one second, sets where the arc starts. At
    // 2,250,000 µs the remainder 250,000 is a quarter turn, so the arc runs from π/2 to π. Before
    // the widget has a frame clock, the arc starts at 0.
    const double start = 2 * G_PI * static_cast<double>(now % kSpinnerTurnMicroseconds) / kSpinnerTurnMicroseconds;
    // Half the line width is kept inside the area: in 48 by 48 the radius is 22, and the stroke
    // reaches 24 from the centre.
    const double radius = (std::min(width, height) - kSpinnerLineWidth) / 2;
    cairo_set_line_width(cairo, kSpinnerLineWidth);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    gdk_cairo_set_source_rgba(cairo, &color);
    cairo_arc(cairo, width / 2.0, height / 2.0, radius, start, start + G_PI / 2);
    cairo_stroke(cairo);
}

gboolean spinnerTick(GtkWidget* spinner, GdkFrameClock*, gpointer)
{
    gtk_widget_queue_draw(spinner);
    // The callback keeps redrawing each frame until stopSpinning removes it.
    return G_SOURCE_CONTINUE;
}

} // namespace

GtkProgressOverlay::GtkProgressOverlay(GtkOverlay* overlay)
    : m_box(gtk_box_new(GTK_ORIENTATION_VERTICAL, 12))
    , m_fade(kFadeStepMilliseconds, kFadeStep)
{
    GtkWidget* box = m_box.get();
    gtk_widget_add_css_class(box, "osd");
    gtk_widget_add_css_class(box, "webshell-progress");
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_can_target(box, FALSE);
    // The box stays hidden until show or showError.
    gtk_widget_set_visible(box, FALSE);

    GRef<GtkCssProvider> css = adoptGRef(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), ".webshell-progress { padding: 24px; border-radius: 12px; }", -1);
    // The padding and rounded corners apply by class name across the whole display.
    gtk_style_context_add_provider_for_display(
        gtk_widget_get_display(box), GTK_STYLE_PROVIDER(css.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    m_spinner = gtk_drawing_area_new();
    gtk_widget_set_size_request(m_spinner, kSpinnerSize, kSpinnerSize);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(m_spinner), drawSpinner, nullptr, nullptr);
    m_icon = gtk_image_new_from_icon_name("dialog-error-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(m_icon), 48);
    m_label = gtk_label_new(nullptr);
    gtk_label_set_wrap(GTK_LABEL(m_label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(m_label), 24);
    gtk_label_set_justify(GTK_LABEL(m_label), GTK_JUSTIFY_CENTER);
    gtk_box_append(GTK_BOX(box), m_spinner);
    gtk_box_append(GTK_BOX(box), m_icon);
    gtk_box_append(GTK_BOX(box), m_label);

    gtk_overlay_add_overlay(overlay, box);
}

GtkProgressOverlay::~GtkProgressOverlay()
{
    cancelTimers();
}

void GtkProgressOverlay::show(const std::optional<std::string>& text)
{
    present(false, text);
}

void GtkProgressOverlay::showError(const std::string& text)
{
    present(true, text);
    const auto duration = errorDisplayDuration(text);
    // The timer starts after present, because present's cancelTimers would otherwise cancel it at
    // once.
    m_errorTimer = g_timeout_add(static_cast<guint>(duration.count()), errorTimeElapsed, this);
}

void GtkProgressOverlay::dismiss()
{
    cancelTimers();
    stopSpinning();
    gtk_widget_set_visible(m_box.get(), FALSE);
}

std::string GtkProgressOverlay::stateForTesting() const
{
    if (!gtk_widget_get_visible(m_box.get()))
        return {};
    // For example, an error with the text "No network" reads "error:No network", and progress
    // without text reads "progress".
    std::string state = gtk_widget_get_visible(m_icon) ? "error" : "progress";
    const char* text = gtk_label_get_text(GTK_LABEL(m_label));
    if (text && *text)
        state += std::string(":") + text;
    return state;
}

void GtkProgressOverlay::present(bool error, const std::optional<std::string>& text)
{
    // The latest call decides: whatever an earlier error was waiting for
    // no longer applies.
    cancelTimers();
    gtk_widget_set_opacity(m_box.get(), 1.0);
    gtk_widget_set_visible(m_spinner, !error);
    gtk_widget_set_visible(m_icon, error);
    // Only one tick callback is added however often show is called, and an error removes it.
    if (error)
        stopSpinning();
    else if (!m_spinnerTick)
        m_spinnerTick = gtk_widget_add_tick_callback(m_spinner, spinnerTick, nullptr, nullptr);
    gtk_label_set_text(GTK_LABEL(m_label), text.value_or("").c_str());
    // The label hides for no text or empty text, leaving only the spinner or icon.
    gtk_widget_set_visible(m_label, text && !text->empty());
    gtk_widget_set_visible(m_box.get(), TRUE);
}

void GtkProgressOverlay::stopSpinning()
{
    if (m_spinnerTick)
        gtk_widget_remove_tick_callback(m_spinner, m_spinnerTick);
    // The id is reset so the next progress display adds a new callback.
    m_spinnerTick = 0;
}

void GtkProgressOverlay::cancelTimers()
{
    if (m_errorTimer)
        g_source_remove(m_errorTimer);
    m_errorTimer = 0;
    m_fade.cancel();
}

gboolean GtkProgressOverlay::errorTimeElapsed(gpointer data)
{
    auto* self = static_cast<GtkProgressOverlay*>(data);
    // The id is cleared first because returning G_SOURCE_REMOVE removes the source. Otherwise
    // cancelTimers would later remove an id that is already gone.
    self->m_errorTimer = 0;
    self->m_fade.start(self->m_box.get(), [self] { self->dismiss(); });
    return G_SOURCE_REMOVE;
}

} // namespace webshell
