/*
 * Runs one picking session on GTK. In the library case, a native file chooser filtered to pixbuf
 * formats picks a file, which is loaded and whose URI is kept. In the camera case, a CameraView is
 * shown in a modal window. The photo then either ends the session at once, when editing is off, or
 * moves into a CropEditor in the same window. Outcomes go to the delegate, and without a delegate
 * the picker dismisses itself. present calls dismiss first, so only one session exists at a time.
 */
#include "platform/linux/images/gtk_image_picker.h"

#include "platform/images/photo_library.h"

#include "platform/linux/images/button_row.h"
#include "platform/linux/images/picture_file.h"

namespace webshell {

namespace {

constexpr char kLibraryTitle[] = "选择照片";
constexpr char kLibraryAccept[] = "打开";
constexpr char kCameraTitle[] = "拍照";
constexpr char kEditorTitle[] = "移动和选取";
constexpr char kUnreadableTitle[] = "Error";
constexpr char kUnreadableMessage[] = "无法打开这张照片";
constexpr char kUnreadableButton[] = "Drat!";
constexpr int kWindowWidth = 720;
constexpr int kWindowHeight = 600;

} // namespace

GtkImagePicker::GtkImagePicker(GtkWindow* parent, std::string cameraSource)
    : m_parent(parent)
    , m_cameraSource(std::move(cameraSource))
    , m_alerts(parent)
{
}

GtkImagePicker::~GtkImagePicker()
{
    dismiss();
}

bool GtkImagePicker::isSourceTypeAvailable(ImagePickerSourceType sourceType) const
{
    // The library is always available, while the camera depends on the source description.
    return sourceType == ImagePickerSourceType::PhotoLibrary || CameraView::isAvailable(m_cameraSource);
}

void GtkImagePicker::present()
{
    dismiss();
    if (m_sourceType == ImagePickerSourceType::PhotoLibrary)
        presentLibrary();
    else
        presentCamera();
}

void GtkImagePicker::dismiss()
{
    closeChooser();
    m_closeRequest.reset();
    if (m_window)
        gtk_window_destroy(GTK_WINDOW(m_window.get()));
    m_window = {};
    m_camera.reset();
    m_editor.reset();
    // Cleared so that a later camera session reports no stale URI.
    m_referenceURL.reset();
}

void GtkImagePicker::closeChooser()
{
    // The response handler is dropped before the dialog is destroyed.
    m_chooserResponse.reset();
    if (m_chooser)
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(m_chooser.get()));
    m_chooser = {};
}

void GtkImagePicker::presentLibrary()
{
    m_chooser = adoptGRef(gtk_file_chooser_native_new(
        kLibraryTitle, m_parent, GTK_FILE_CHOOSER_ACTION_OPEN, kLibraryAccept, kCancelLabel));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(m_chooser.get()), TRUE);
    auto filter = adoptGRef(gtk_file_filter_new());
    gtk_file_filter_add_pixbuf_formats(filter.get());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(m_chooser.get()), filter.get());
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(m_chooser.get()), filter.get());
    m_chooserResponse = ScopedSignal(
        m_chooser.get(), g_signal_connect(m_chooser.get(), "response", G_CALLBACK(didRespondToChooser), this));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(m_chooser.get()));
}

void GtkImagePicker::didRespondToChooser(GtkNativeDialog* chooser, int response, GtkImagePicker* picker)
{
    // Only an accept yields a file; any other response cancels.
    auto file = response == GTK_RESPONSE_ACCEPT ? adoptGRef(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)))
                                                : GRef<GFile>();
    // The chooser has done its part; only the editor stays on screen.
    picker->closeChooser();
    if (!file) {
        picker->cancel();
        return;
    }
    picker->libraryDidChoose(file.get());
}

void GtkImagePicker::libraryDidChoose(GFile* file)
{
    auto picture = loadPicture(file);
    if (!picture) {
        // An alert is shown and the session is cancelled.
        reportUnreadablePicture();
        return;
    }
    GUnique<char> uri(g_file_get_uri(file));
    // Set only for library picks; camera photos leave it unset.
    m_referenceURL = uri.get();
    photoDidArrive(std::move(*picture));
}

void GtkImagePicker::presentCamera()
{
    // The callbacks capture this and may dismiss the picker, which destroys the camera. CameraView
    // calls them from copies for that reason.
    m_camera = std::make_unique<CameraView>(
        m_cameraSource, [this](Image photo) { photoDidArrive(std::move(photo)); }, [this] { cancel(); });
    openWindow(m_camera->widget(), m_camera->takeButton());
    gtk_window_set_title(GTK_WINDOW(m_window.get()), kCameraTitle);
}

void GtkImagePicker::photoDidArrive(Image photo)
{
    // Without editing, the result carries no image, only the reference URL, and the photo is
    // dropped.
    if (!m_allowsEditing) {
        finish(std::nullopt);
        return;
    }
    m_editor = CropEditor::create(
        std::move(photo), [this](Image square) { finish(std::move(square)); }, [this] { cancel(); });
    // create gives nothing when the photo cannot be drawn.
    if (!m_editor) {
        reportUnreadablePicture();
        return;
    }
    openWindow(m_editor->widget(), m_editor->confirmButton());
    gtk_window_set_title(GTK_WINDOW(m_window.get()), kEditorTitle);
    // The camera is done once its photo is in the editor.
    m_camera.reset();
}

void GtkImagePicker::openWindow(GtkWidget* content, GtkWidget* focus)
{
    // One window serves a whole session; set_child swaps the camera for the editor.
    if (!m_window) {
        m_window = GRef<GtkWidget>(gtk_window_new());
        GtkWindow* window = GTK_WINDOW(m_window.get());
        gtk_window_set_transient_for(window, m_parent);
        gtk_window_set_modal(window, TRUE);
        gtk_window_set_default_size(window, kWindowWidth, kWindowHeight);
        m_closeRequest
            = ScopedSignal(window, g_signal_connect(window, "close-request", G_CALLBACK(didRequestClose), this));
    }
    gtk_window_set_child(GTK_WINDOW(m_window.get()), content);
    gtk_window_present(GTK_WINDOW(m_window.get()));
    gtk_widget_grab_focus(focus);
}

gboolean GtkImagePicker::didRequestClose(GtkWindow*, GtkImagePicker* picker)
{
    picker->cancel();
    // The window goes when the delegate dismisses the picker.
    return TRUE;
}

void GtkImagePicker::reportUnreadablePicture()
{
    m_alerts.showAlert(kUnreadableTitle, kUnreadableMessage, kUnreadableButton);
    cancel();
}

void GtkImagePicker::finish(std::optional<Image> editedImage)
{
    if (!m_delegate) {
        dismiss();
        return;
    }
    // Closing the picker is left to the delegate.
    m_delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, { std::move(editedImage), m_referenceURL });
}

void GtkImagePicker::cancel()
{
    if (!m_delegate) {
        dismiss();
        return;
    }
    m_delegate->imagePickerControllerDidCancel(*this);
}

} // namespace webshell
