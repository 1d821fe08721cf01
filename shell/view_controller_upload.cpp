#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/http/base64.h"
#include "platform/http/http_session.h"
#include "platform/http/multipart_form.h"
#include "platform/images/image_codec.h"
#include "platform/storage/document_store.h"
#include "platform/ui/progress_overlay.h"
#include "shell/backend.h"
#include "shell/bridge/page_bridge.h"
#include "shell/page_answer_log.h"
#include "shell/view_controller.h"

#include <cstdio>

namespace webshell {

namespace {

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

void ViewController::saveImage(
    const std::optional<Image>& image, const std::string& name, const std::string& fileExtension)
{
    const std::string path = m_env.documents.documentsDirectory() + "/" + name;
    auto bytes = image ? m_env.imageCodec.JPEGRepresentation(*image, kStoredQuality) : std::nullopt;
    if (bytes && m_env.documents.writeAtomically(path, *bytes))
        consoleLog("filePath=" + formatLogValue(path));
    consoleLog("imageFileName=" + formatLogValue(name));

    // The picture just picked goes out from its bytes in memory, whether or
    // not they could be stored: a failed write leaves an earlier picture of
    // the same name on disk, which must not be sent in its place.
    uploadImage(std::move(bytes), fileExtension);
}

void ViewController::uploadImage(std::optional<std::string> bytes, const std::string& imageExtension)
{
    m_env.overlay.show(std::string(kUploadingText));

    const float kilobytes = static_cast<float>(static_cast<double>(bytes ? bytes->size() : 0) / 1000.0);
    consoleLog(formatFileSize(kilobytes));
    if (bytes && kilobytes > kLargestFileSentAsStored) {
        const auto image = m_env.imageCodec.decodeImage(*bytes);
        bytes = image ? m_env.imageCodec.JPEGRepresentation(*image, kReducedQuality) : std::nullopt;
    }
    if (!bytes) {
        m_env.overlay.showError(kUploadFailedText);
        return;
    }

    // The Base64 text is written straight into the request body, the one
    // large buffer that goes to the HTTP session.
    HttpBody body = multipartFormBody({ MultipartFormField::text("extension", imageExtension),
                                          { "img_path", base64EncodedLength(bytes->size()),
                                              [&bytes](std::string& out) { appendBase64(out, *bytes); } } },
        randomMultipartBoundary());
    bytes.reset();

    _manager->POST(
        backendBaseURL(m_env.backendOrigin) + kUploadPath, std::move(body),
        [this](const OptionalJson& answer) { uploadDidSucceed(answer); },
        [this](const HttpError& error) { uploadDidFail(error); });
}

void ViewController::uploadDidSucceed(const OptionalJson& answer)
{
    m_env.overlay.dismiss();
    consoleLog(formatLogValue(describe(answer)));

    OptionalJson imageURL;
    if (const Json* success = findMember(answer, "success"))
        imageURL = *success;
    consoleLog(formatLogValue(consoleText(imageURL)));
    if (imageURL)
        _bridge->callHandler("sendImageURL", Json { { "imageURL", *imageURL } }, logPageAnswer);
}

void ViewController::uploadDidFail(const HttpError& error)
{
    consoleLog(formatLogValue(error.description));
    m_env.overlay.showError(kUploadFailedText);
}

} // namespace webshell
