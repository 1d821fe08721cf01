#pragma once

#include "platform/image_picker.h"
#include "platform/linux/camera_view.h"
#include "platform/linux/crop_editor.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/gtk_alert_presenter.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

namespace webshell {

// The picker as a modal window over the application's window: the library is
// the desktop's file chooser (through the portal where there is one), the
// camera a live picture taken with a button; editing is a square crop.
// The picture's reference is its file's URI.
class GtkImagePicker final : public ImagePicker {
public:
    // The parent window is not owned and must outlive the picker.
    // cameraSource is a GStreamer source description that stands in for the
    // camera (for example "videotestsrc"); empty for the first camera found.
    explicit GtkImagePicker(GtkWindow* parent, std::string cameraSource = {});
    ~GtkImagePicker() override;

    GtkImagePicker(const GtkImagePicker&) = delete;
    GtkImagePicker& operator=(const GtkImagePicker&) = delete;

    bool isSourceTypeAvailable(ImagePickerSourceType sourceType) const override;
    void setDelegate(ImagePickerDelegate* delegate) override { m_delegate = delegate; }
    void setAllowsEditing(bool allowsEditing) override { m_allowsEditing = allowsEditing; }
    void setSourceType(ImagePickerSourceType sourceType) override { m_sourceType = sourceType; }
    ImagePickerSourceType sourceType() const override { return m_sourceType; }
    void present() override;
    void dismiss() override;

    // The picker's own window while the camera or the editor is shown.
    GtkWindow* windowForTesting() const { return GTK_WINDOW(m_window.get()); }

private:
    static void didRespondToChooser(GtkNativeDialog* chooser, int response, GtkImagePicker* picker);
    static gboolean didRequestClose(GtkWindow*, GtkImagePicker* picker);
    void closeChooser();
    void presentLibrary();
    void presentCamera();
    void openWindow(GtkWidget* content, GtkWidget* focus);
    void libraryDidChoose(GFile* file);
    void photoDidArrive(Image photo);
    // Shows that the picture cannot be used, and ends the pick as a cancel.
    void reportUnreadablePicture();
    void finish(std::optional<Image> editedImage);
    void cancel();

    GtkWindow* m_parent;
    std::string m_cameraSource;
    ImagePickerDelegate* m_delegate = nullptr;
    bool m_allowsEditing = false;
    ImagePickerSourceType m_sourceType = ImagePickerSourceType::PhotoLibrary;

    GRef<GtkFileChooserNative> m_chooser;
    ScopedSignal m_chooserResponse;
    GRef<GtkWidget> m_window;
    ScopedSignal m_closeRequest;
    std::unique_ptr<CameraView> m_camera;
    std::unique_ptr<CropEditor> m_editor;
    std::optional<std::string> m_referenceURL;
    GtkAlertPresenter m_alerts;
};

} // namespace webshell
