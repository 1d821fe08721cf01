#include "shell/photo_upload.h"

#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/http/base64.h"
#include "platform/http/http_session.h"
#include "platform/http/multipart_form.h"
#include "platform/images/image_codec.h"
#include "platform/images/photo_library.h"
#include "platform/storage/document_store.h"
#include "platform/text/text_case.h"
#include "platform/ui/alert_presenter.h"
#include "platform/ui/progress_overlay.h"
#include "shell/backend.h"

#include <cstdio>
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

constexpr char kUploadingText[] = "上传中";
constexpr char kUploadFailedText[] = "上传图片失败！";
constexpr char kUploadPath[] = "MyInfo/iosUploadImg";

constexpr double kStoredQuality = 1.0;
constexpr double kReducedQuality = 0.3;
// Pictures above this size in kilobytes (of 1000 bytes) are sent re-encoded.
constexpr float kLargestFileSentAsStored = 500.0f;

std::string formatFileSize(float kilobytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "fileSize=%f", static_cast<double>(kilobytes));
    return text;
}

} // namespace

PhotoUpload::PhotoUpload(PhotoSources sources, ProgressOverlay& overlay, WebOrigin backendOrigin, HttpSession& session,
    SendToPage sendToPage)
    : m_sources(std::move(sources))
    , m_overlay(overlay)
    , m_backendOrigin(std::move(backendOrigin))
    , m_session(session)
    , m_sendToPage(std::move(sendToPage))
    , m_picker(m_sources.makeImagePicker())
{
    m_picker->setDelegate(this);
    m_picker->setAllowsEditing(true);
}

void PhotoUpload::addCamera()
{
    openPicker(ImagePickerSourceType::Camera, kNoCameraMessage);
}

void PhotoUpload::openPicLibrary()
{
    openPicker(ImagePickerSourceType::PhotoLibrary, kNoPhotoLibraryMessage);
}

void PhotoUpload::openPicker(ImagePickerSourceType sourceType, const std::string& unavailableMessage)
{
    if (!m_picker->isSourceTypeAvailable(sourceType)) {
        m_sources.alerts.showAlert(kAlertTitle, unavailableMessage, kAlertButton);
        return;
    }
    m_picker->setSourceType(sourceType);
    m_picker->present();
}

void PhotoUpload::imagePickerControllerDidCancel(ImagePicker& picker)
{
    picker.dismiss();
}

void PhotoUpload::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info)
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
        m_sources.photoLibrary.fileNameForReference(*info.referenceURL,
            [this, lifetime = m_lifetime.token(), image = std::move(info.editedImage)](
                std::optional<std::string> fileName) {
                if (lifetime.ownerAlive())
                    libraryLookupDidAnswer(image, fileName);
            });
    }
    picker.dismiss();
}

void PhotoUpload::libraryLookupDidAnswer(const std::optional<Image>& image, const std::optional<std::string>& fileName)
{
    if (!fileName)
        return;
    const std::string extension = pathExtension(*fileName);
    consoleLog("fileExtension=" + formatLogValue(extension));
    saveImage(image, "temp." + lowercased(extension), extension);
}

void PhotoUpload::saveImage(
    const std::optional<Image>& image, const std::string& name, const std::string& fileExtension)
{
    const std::string path = m_sources.documents.documentsDirectory() + "/" + name;
    auto bytes = image ? m_sources.imageCodec.JPEGRepresentation(*image, kStoredQuality) : std::nullopt;
    if (bytes && m_sources.documents.writeAtomically(path, *bytes))
        consoleLog("filePath=" + formatLogValue(path));
    consoleLog("imageFileName=" + formatLogValue(name));

    // The picture just picked goes out from its bytes in memory, whether or
    // not they could be stored: a failed write leaves an earlier picture of
    // the same name on disk, which must not be sent in its place.
    uploadImage(std::move(bytes), fileExtension);
}

void PhotoUpload::uploadImage(std::optional<std::string> bytes, const std::string& imageExtension)
{
    m_overlay.show(std::string(kUploadingText));

    const float kilobytes = static_cast<float>(static_cast<double>(bytes ? bytes->size() : 0) / 1000.0);
    consoleLog(formatFileSize(kilobytes));
    if (bytes && kilobytes > kLargestFileSentAsStored) {
        const auto image = m_sources.imageCodec.decodeImage(*bytes);
        bytes = image ? m_sources.imageCodec.JPEGRepresentation(*image, kReducedQuality) : std::nullopt;
    }
    if (!bytes) {
        m_overlay.showError(kUploadFailedText);
        return;
    }

    // The Base64 text is written straight into the request body, the one
    // large buffer that goes to the HTTP session.
    HttpBody body = multipartFormBody({ MultipartFormField::text("extension", imageExtension),
                                          { "img_path", base64EncodedLength(bytes->size()),
                                              [&bytes](std::string& out) { appendBase64(out, *bytes); } } },
        randomMultipartBoundary());
    bytes.reset();

    m_session.POST(
        backendBaseURL(m_backendOrigin) + kUploadPath, std::move(body),
        [this](const OptionalJson& answer) { uploadDidSucceed(answer); },
        [this](const HttpError& error) { uploadDidFail(error); });
}

void PhotoUpload::uploadDidSucceed(const OptionalJson& answer)
{
    m_overlay.dismiss();
    consoleLog(formatLogValue(describe(answer)));

    OptionalJson imageURL;
    if (const Json* success = findMember(answer, "success"))
        imageURL = *success;
    consoleLog(formatLogValue(consoleText(imageURL)));
    if (imageURL)
        m_sendToPage("sendImageURL", Json { { "imageURL", *imageURL } });
}

void PhotoUpload::uploadDidFail(const HttpError& error)
{
    consoleLog(formatLogValue(error.description));
    m_overlay.showError(kUploadFailedText);
}

} // namespace webshell
