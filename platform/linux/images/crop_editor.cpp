/*
 * Lets the user move a square over a photo and returns that square as a new Image. create first
 * turns the photo into a cairo surface and gives no editor when that fails. The constructor then
 * centres a square whose side is the photo's shorter side. draw fits the photo into the area
 * through placement() and dims everything but the square. Drags move the square in photo pixels,
 * clamped to the photo, and confirm copies the square out with croppedImage.
 */
#include "platform/linux/images/crop_editor.h"

#include "platform/linux/images/button_row.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace webshell {

namespace {

constexpr char kConfirmLabel[] = "选取";

} // namespace

// The picture as a cairo surface, for drawing it scaled; nothing when cairo
// cannot make one, for then it hands back a surface without pixels.
CropEditor::SurfacePtr CropEditor::surfaceFromImage(const Image& image)
{
    // RGB24 keeps each pixel as a native-endian 32-bit word, and cairo ignores its top byte.
    // Writing whole words therefore gives the right byte order on any machine. For example, red
    // 0x12, green 0x34 and blue 0x56 become 0xFF123456.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo requires a flush before its pixels are written directly and mark_dirty after.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* in = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x, in += 3)
            row[x] = 0xFF000000u | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::unique_ptr<CropEditor> CropEditor::create(
    Image photo, std::function<void(Image square)> onConfirm, std::function<void()> onCancel)
{
    SurfacePtr surface = surfaceFromImage(photo);
    if (!surface)
        return nullptr;
    return std::unique_ptr<CropEditor>(
        new CropEditor(std::move(photo), std::move(surface), std::move(onConfirm), std::move(onCancel)));
}

// Relies on m_photo being declared before m_side and the crop fields. For example, a 640×480 photo
// gives side 480, m_cropX 80 and m_cropY 0.
CropEditor::CropEditor(
    Image photo, SurfacePtr surface, std::function<void(Image square)> onConfirm, std::function<void()> onCancel)
    : m_photo(std::move(photo))
    , m_side(std::min(m_photo.width, m_photo.height))
    , m_cropX((m_photo.width - m_side) / 2)
    , m_cropY((m_photo.height - m_side) / 2)
    , m_surface(std::move(surface))
    , m_onConfirm(std::move(onConfirm))
    , m_onCancel(std::move(onCancel))
{
    m_root = GRef<GtkWidget>(gtk_box_new(GTK_ORIENTATION_VERTICAL, 8));
    m_area = gtk_drawing_area_new();
    gtk_widget_set_vexpand(m_area, TRUE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(m_area), draw, this, nullptr);
    gtk_box_append(GTK_BOX(m_root.get()), m_area);

    GtkGesture* drag = gtk_gesture_drag_new();
    m_dragBegun = ScopedSignal(drag, g_signal_connect(drag, "drag-begin", G_CALLBACK(didBeginDrag), this));
    m_dragUpdated = ScopedSignal(drag, g_signal_connect(drag, "drag-update", G_CALLBACK(didUpdateDrag), this));
    gtk_widget_add_controller(m_area, GTK_EVENT_CONTROLLER(drag));

    const ButtonRow buttons = appendButtonRow(GTK_BOX(m_root.get()), kConfirmLabel);
    m_confirmButton = buttons.action;
    m_confirmClicked = ScopedSignal(
        m_confirmButton, g_signal_connect(m_confirmButton, "clicked", G_CALLBACK(didClickConfirm), this));
    m_cancelClicked
        = ScopedSignal(buttons.cancel, g_signal_connect(buttons.cancel, "clicked", G_CALLBACK(didClickCancel), this));
}

CropEditor::~CropEditor()
{
    // Clears the draw function so that a later redraw of the area never reaches the freed editor.
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(m_area), nullptr, nullptr, nullptr);
}

// Each row starts at ((m_cropY + y) × width + m_cropX) × 3. For a 640×480 photo with m_cropX 80,
// row 0 starts at byte 240 and copies 1440 bytes.
Image CropEditor::croppedImage() const
{
    Image square { m_side, m_side, std::vector<std::uint8_t>(static_cast<std::size_t>(m_side) * m_side * 3) };
    const std::size_t rowBytes = static_cast<std::size_t>(m_side) * 3;
    for (int y = 0; y < m_side; ++y) {
        const std::size_t from = (static_cast<std::size_t>(m_cropY + y) * m_photo.width + m_cropX) * 3;
        std::memcpy(square.rgb.data() + y * rowBytes, m_photo.rgb.data() + from, rowBytes);
    }
    return square;
}

// Fits the whole photo and centres it. For example, an area of 800×500 and a photo of 640×480 give
// scale min(1.25, 1.0417) = 1.0417, an x offset of (800 − 666.7) / 2 = 66.7 and a y offset of 0.
CropEditor::Placement CropEditor::placement() const
{
    const double width = gtk_widget_get_width(m_area);
    const double height = gtk_widget_get_height(m_area);
    const double scale = std::min(width / m_photo.width, height / m_photo.height);
    return { scale, (width - m_photo.width * scale) / 2, (height - m_photo.height * scale) / 2 };
}

void CropEditor::draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data)
{
    const auto* editor = static_cast<const CropEditor*>(data);
    const Placement place = editor->placement();
    // An area with no size yet gives scale 0, and nothing is drawn.
    if (place.scale <= 0)
        return;

    cairo_save(cr);
    cairo_translate(cr, place.x, place.y);
    cairo_scale(cr, place.scale, place.scale);
    cairo_set_source_surface(cr, editor->m_surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);

    // Dim everything outside the square, then outline it.
    const double x = place.x + editor->m_cropX * place.scale;
    const double y = place.y + editor->m_cropY * place.scale;
    const double side = editor->m_side * place.scale;
    // Even-odd filling of both rectangles paints only the part outside the square.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, place.x, place.y, editor->m_photo.width * place.scale, editor->m_photo.height * place.scale);
    cairo_rectangle(cr, x, y, side, side);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    // The half-pixel offset puts the 1-pixel line on whole pixels, and the inset keeps it inside
    // the square.
    cairo_rectangle(cr, x + 0.5, y + 0.5, side - 1, side - 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// GTK gives drag-update offsets from where the drag began, so the start position is recorded once
// here.
void CropEditor::didBeginDrag(GtkGestureDrag*, double, double, CropEditor* editor)
{
    editor->m_dragStartX = editor->m_cropX;
    editor->m_dragStartY = editor->m_cropY;
}

void CropEditor::didUpdateDrag(GtkGestureDrag*, double offsetX, double offsetY, CropEditor* editor)
{
    const double scale = editor->placement().scale;
    if (scale <= 0)
        return;
    // Widget pixels become photo pixels by dividing by the scale, and the result is clamped to
    // 0..limit. For example, scale 0.5 and an offset of 30 move 60 photo pixels, so a start of 80
    // becomes 140 when the limit is 160. A square photo has limit 0 and cannot move.
    const auto moved = [scale](int start, double offset, int limit) {
        return std::clamp(start + static_cast<int>(std::lround(offset / scale)), 0, limit);
    };
    editor->m_cropX = moved(editor->m_dragStartX, offsetX, editor->m_photo.width - editor->m_side);
    editor->m_cropY = moved(editor->m_dragStartY, offsetY, editor->m_photo.height - editor->m_side);
    gtk_widget_queue_draw(editor->m_area);
}

void CropEditor::didClickConfirm(GtkButton*, CropEditor* editor)
{
    // The callback may destroy this editor, so it is called from a copy.
    auto onConfirm = editor->m_onConfirm;
    onConfirm(editor->croppedImage());
}

void CropEditor::didClickCancel(GtkButton*, CropEditor* editor)
{
    auto onCancel = editor->m_onCancel;
    onCancel();
}

} // namespace webshell
