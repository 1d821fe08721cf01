/*
 * Implements the image upload on a DevBackend. The POST handler parses the multipart form with
 * libsoup, requires the fields img_path and extension, decodes img_path as strict Base64, checks
 * the JPEG start bytes, keeps the bytes in an ImageStore and answers the image's URL on the
 * backend's origin. A prefix handler under /uploads/ serves kept images by name. Both handlers
 * capture the same ImageStore through a shared_ptr; errors become a JSON object with an `error`
 * reason.
 */
#include "tools/dev-backend/upload_endpoint.h"

#include "platform/linux/glib_ref.h"

#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace webshell::devbackend {

namespace {

constexpr char kUploadsPath[] = "/uploads/";

class ImageStore {
public:
    // The name under which the image is served.
    std::string keep(std::string jpeg)
    {
        std::lock_guard lock(m_mutex);
        m_images.push_back(std::move(jpeg));
        // Names are 1-based positions taken after the push, so the first image is "1.jpg"; images
        // are never removed, so a name keeps pointing at the same bytes.
        return std::to_string(m_images.size()) + ".jpg";
    }
    std::optional<std::string> image(const std::string& name) const
    {
        std::lock_guard lock(m_mutex);
        // Only the exact generated form matches: "01.jpg" or "1.JPG" find nothing.
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            if (name == std::to_string(i + 1) + ".jpg")
                return m_images[i];
        }
        return std::nullopt;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_images;
};

Answer failure(int status, const std::string& reason)
{
    return Answer { status, "application/json", nlohmann::json { { "error", reason } }.dump() };
}

// Standard padded Base64 in one line, nothing else.
std::optional<std::string> decodeBase64(const std::string& text)
{
    // Padded Base64 always comes in groups of four characters.
    if (text.empty() || text.size() % 4)
        return std::nullopt;
    const auto padding = text.find('=');
    // The first character outside the alphabet must be the first '=' (or both are npos when there
    // is none), and only one or two '=' may end the text: "QQ==" passes, while "QQ=A", "Q===" or
    // an embedded line break are refused.
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") != padding
        || (padding != std::string::npos
            && (text.size() - padding > 2 || text.find_first_not_of('=', padding) != std::string::npos)))
        return std::nullopt;
    gsize length = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &length);
    std::string decoded(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    return decoded;
}

} // namespace

std::optional<std::map<std::string, std::string>> parseMultipartForm(
    const std::string& contentType, const std::string& body)
{
    // libsoup's own reader, so that what the shell writes is checked by a
    // standard parser and not by a mirror of the writer.
    CUnique<SoupMessageHeaders, soup_message_headers_unref> headers(
        soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST));
    // The content type carries the boundary the parser splits the body by.
    soup_message_headers_replace(headers.get(), "Content-Type", contentType.c_str());
    GUnique<GBytes> bytes(g_bytes_new(body.data(), body.size()));
    CUnique<SoupMultipart, soup_multipart_free> multipart(soup_multipart_new_from_message(headers.get(), bytes.get()));
    // libsoup returns null when the content type is not multipart or the body cannot be split.
    if (!multipart)
        return std::nullopt;

    std::map<std::string, std::string> fields;
    for (int index = 0; index < soup_multipart_get_length(multipart.get()); ++index) {
        SoupMessageHeaders* partHeaders = nullptr;
        GBytes* partBody = nullptr;
        if (!soup_multipart_get_part(multipart.get(), index, &partHeaders, &partBody))
            return std::nullopt;
        GUniqueOutPtr<char> disposition;
        GUniqueOutPtr<GHashTable> parameters;
        // Every part must be form-data with a name, and a repeated name rejects the whole form
        // rather than keeping either value.
        if (!soup_message_headers_get_content_disposition(partHeaders, &disposition.outPtr(), &parameters.outPtr())
            || g_ascii_strcasecmp(disposition.get(), "form-data") != 0)
            return std::nullopt;
        const auto* name = static_cast<const char*>(g_hash_table_lookup(parameters.get(), "name"));
        if (!name || fields.contains(name))
            return std::nullopt;
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(partBody, &size));
        // An empty part may give no data pointer, so the empty literal stands in before the size
        // is applied.
        fields.emplace(name, std::string(data ? data : "", size));
    }
    return fields;
}

void addUploadEndpoint(DevBackend& backend)
{
    auto images = std::make_shared<ImageStore>();
    const std::string origin = backend.origin();
    backend.addHandler(std::string(kApiPath) + "MyInfo/iosUploadImg", [images, origin](const ReceivedRequest& request) {
        // Only POST is taken; anything else gets 405.
        if (request.method != "POST")
            return failure(405, "POST a multipart form");
        const auto fields = parseMultipartForm(request.header("Content-Type").value_or(""), request.body);
        if (!fields)
            return failure(400, "not a multipart form");
        const auto imagePath = fields->find("img_path");
        // The extension field must be present, but its value is not checked.
        if (imagePath == fields->end() || !fields->contains("extension"))
            return failure(400, "the fields img_path and extension are required");
        auto jpeg = decodeBase64(imagePath->second);
        if (!jpeg)
            return failure(400, "img_path is not Base64");
        // rfind at position 0 is a prefix test for the JPEG start-of-image marker FF D8 FF.
        if (jpeg->rfind("\xFF\xD8\xFF", 0) != 0)
            return failure(400, "img_path is not a JPEG");
        const std::string url = origin + kUploadsPath + images->keep(std::move(*jpeg));
        return Answer { 200, "application/json", nlohmann::json { { "success", url } }.dump() };
    });
    backend.addPrefixHandler(kUploadsPath, [images](const ReceivedRequest& request) {
        // sizeof counts the terminating NUL, so subtracting one strips exactly the nine characters
        // of "/uploads/", leaving a name such as "1.jpg".
        const auto image = images->image(request.path.substr(sizeof kUploadsPath - 1));
        if (!image)
            return Answer { 404, "text/plain", "no such image" };
        return Answer { 200, "image/jpeg", *image };
    });
}

} // namespace webshell::devbackend
