#include "platform/alert.h"
#include "platform/console.h"
#include "platform/log_value.h"
#include "platform/text_case.h"
#include "shell/view_controller.h"

#include <utility>

namespace webshell {

namespace {

constexpr char kAlertTitle[] = "Error";
constexpr char kNoCameraMessage[] = "你没有摄像头";
constexpr char kNoPhotoLibraryMessage[] = "你没有相册";
constexpr char kAlertButton[] = "Drat!";

constexpr char kCameraFileName[] = "temp.jpg";
constexpr char kCameraFileExtension[] = "jpg";

// The text after the last full stop of the name's last path component, so
// that a name from the photo library can never lead the picture's path out of
// the documents folder.
std::string pathExtension(const std::string& fileName)
{
    const std::string lastComponent = fileName.substr(fileName.find_last_of('/') + 1);
    const auto stop = lastComponent.rfind('.');
    return stop == std::string::npos ? std::string() : lastComponent.substr(stop + 1);
}

} // namespace

void ViewController::setupImagePicker()
{
    _picker = m_env.makeImagePicker();
    _picker->setDelegate(this);
    _picker->setAllowsEditing(true);
}

void ViewController::addCamera()
{
    openPicker(ImagePickerSourceType::Camera, kNoCameraMessage);
}

void ViewController::openPicLibrary()
{
    openPicker(ImagePickerSourceType::PhotoLibrary, kNoPhotoLibraryMessage);
}

void ViewController::openPicker(ImagePickerSourceType sourceType, const std::string& unavailableMessage)
{
    if (!_picker->isSourceTypeAvailable(sourceType)) {
        m_env.alerts.showAlert(kAlertTitle, unavailableMessage, kAlertButton);
        return;
    }
    _picker->setSourceType(sourceType);
    _picker->present();
}

void ViewController::imagePickerControllerDidCancel(ImagePicker& picker)
{
    picker.dismiss();
}

void ViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info)
{
    if (picker.sourceType() != ImagePickerSourceType::PhotoLibrary) {
        // The picker stays on screen until the picture is stored and its
        // upload has started.
        saveImage(info.editedImage, kCameraFileName, kCameraFileExtension);
        picker.dismiss();
        return;
    }

    // A library picture is named after its file, which the photo library
    // tells later; the picker goes away at once.
    if (info.referenceURL) {
        m_env.photoLibrary.fileNameForReference(
            *info.referenceURL, [this, image = std::move(info.editedImage)](std::optional<std::string> fileName) {
                libraryLookupDidAnswer(image, fileName);
            });
    }
    picker.dismiss();
}

void ViewController::libraryLookupDidAnswer(
    const std::optional<Image>& image, const std::optional<std::string>& fileName)
{
    if (!fileName)
        return;
    const std::string extension = pathExtension(*fileName);
    consoleLog("fileExtension=" + formatLogValue(extension));
    saveImage(image, "temp." + lowercased(extension), extension);
}

} // namespace webshell
