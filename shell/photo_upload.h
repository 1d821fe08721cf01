#pragma once

#include "platform/app/lifetime_guard.h"
#include "platform/http/web_origin.h"
#include "platform/images/image.h"
#include "platform/images/image_picker.h"
#include "platform/images/image_picker_delegate.h"
#include "platform/json/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace webshell {

class AlertPresenter;
class DocumentStore;
struct HttpError;
class HttpSession;
class ImageCodec;
class PhotoLibrary;
class ProgressOverlay;

// Where pictures come from and where they are kept. Not owned.
struct PhotoSources {
    std::function<std::unique_ptr<ImagePicker>()> makeImagePicker;
    PhotoLibrary& photoLibrary;
    // Tells that the camera or the photo library is not there.
    AlertPresenter& alerts;
    DocumentStore& documents;
    ImageCodec& imageCodec;
};

// Sends the page a message of the shell's own.
using SendToPage = std::function<void(const std::string& handlerName, const Json& data)>;

// Takes a photo with the camera or picks one from the photo library, stores
// it in the documents folder and uploads it; the uploaded picture's URL goes
// to the page. Its one image picker is made with it.
class PhotoUpload final : private ImagePickerDelegate {
public:
    PhotoUpload(PhotoSources sources, ProgressOverlay& overlay, WebOrigin backendOrigin, HttpSession& session,
        SendToPage sendToPage);

    PhotoUpload(const PhotoUpload&) = delete;
    PhotoUpload& operator=(const PhotoUpload&) = delete;

    void addCamera();
    void openPicLibrary();
    void saveImage(const std::optional<Image>& image, const std::string& name, const std::string& fileExtension);
    // Uploads the picture's JPEG bytes; none shows the upload's failure.
    void uploadImage(std::optional<std::string> bytes, const std::string& imageExtension);

private:
    // ImagePickerDelegate: the end of a pick.
    void imagePickerControllerDidCancel(ImagePicker& picker) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info) override;

    void openPicker(ImagePickerSourceType sourceType, const std::string& unavailableMessage);
    void libraryLookupDidAnswer(const std::optional<Image>& image, const std::optional<std::string>& fileName);
    void uploadDidSucceed(const OptionalJson& answer);
    void uploadDidFail(const HttpError& error);

    PhotoSources m_sources;
    ProgressOverlay& m_overlay;
    WebOrigin m_backendOrigin;
    HttpSession& m_session;
    SendToPage m_sendToPage;
    std::unique_ptr<ImagePicker> m_picker;
    // The photo library outlives the screen; its answers reach this only
    // while it exists.
    LifetimeGuard m_lifetime;
};

} // namespace webshell
