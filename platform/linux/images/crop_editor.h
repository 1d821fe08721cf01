#pragma once

#include "platform/images/image.h"
#include "platform/linux/glib_ref.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace webshell {

// The square crop of a picture: centred at first, moved by dragging, with a
// button that confirms it and one that cancels.
class CropEditor {
public:
    // Nothing when the photo cannot be drawn: a side longer than cairo takes,
    // or no memory for its surface.
    static std::unique_ptr<CropEditor> create(
        Image photo, std::function<void(Image square)> onConfirm, std::function<void()> onCancel);
    ~CropEditor();

    CropEditor(const CropEditor&) = delete;
    CropEditor& operator=(const CropEditor&) = delete;

    GtkWidget* widget() const { return m_root.get(); }
    // The confirm button, which has the focus.
    GtkWidget* confirmButton() const { return m_confirmButton; }

    // The square as it stands: its side is the photo's shorter side.
    Image croppedImage() const;

private:
    using SurfacePtr = CUnique<cairo_surface_t, cairo_surface_destroy>;
    struct Placement {
        double scale;
        double x;
        double y;
    };

    static SurfacePtr surfaceFromImage(const Image& image);
    CropEditor(
        Image photo, SurfacePtr surface, std::function<void(Image square)> onConfirm, std::function<void()> onCancel);
    static void draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer editor);
    static void didBeginDrag(GtkGestureDrag*, double, double, CropEditor* editor);
    static void didUpdateDrag(GtkGestureDrag*, double offsetX, double offsetY, CropEditor* editor);
    static void didClickConfirm(GtkButton*, CropEditor* editor);
    static void didClickCancel(GtkButton*, CropEditor* editor);
    Placement placement() const;

    Image m_photo;
    int m_side;
    // The square's top-left corner in photo pixels.
    int m_cropX;
    int m_cropY;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    SurfacePtr m_surface;

    std::function<void(Image)> m_onConfirm;
    std::function<void()> m_onCancel;

    GRef<GtkWidget> m_root;
    GtkWidget* m_area = nullptr;
    GtkWidget* m_confirmButton = nullptr;
    ScopedSignal m_dragBegun;
    ScopedSignal m_dragUpdated;
    ScopedSignal m_confirmClicked;
    ScopedSignal m_cancelClicked;
};

} // namespace webshell
