#include "tools/dev-backend/upload_endpoint.h"

#include <glib.h>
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
        return std::to_string(m_images.size()) + ".jpg";
    }
    std::optional<std::string> image(const std::string& name) const
    {
        std::lock_guard lock(m_mutex);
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

std::optional<std::string> boundaryOf(const std::string& contentType)
{
    const std::string marker = "boundary=";
    if (contentType.rfind("multipart/form-data;", 0) != 0)
        return std::nullopt;
    const auto at = contentType.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    std::string boundary = contentType.substr(at + marker.size());
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty() || boundary.size() > 70)
        return std::nullopt;
    return boundary;
}

// Standard padded Base64 in one line, nothing else.
std::optional<std::string> decodeBase64(const std::string& text)
{
    if (text.empty() || text.size() % 4)
        return std::nullopt;
    const auto padding = text.find('=');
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
    const auto boundary = boundaryOf(contentType);
    if (!boundary)
        return std::nullopt;
    const std::string delimiter = "--" + *boundary;
    const std::string disposition = "content-disposition: form-data; name=\"";

    std::map<std::string, std::string> fields;
    if (body.compare(0, delimiter.size() + 2, delimiter + "\r\n") != 0)
        return std::nullopt;
    std::size_t position = delimiter.size() + 2;
    for (;;) {
        const auto headersEnd = body.find("\r\n\r\n", position);
        const auto next = body.find("\r\n" + delimiter, position);
        if (headersEnd == std::string::npos || next == std::string::npos || headersEnd > next)
            return std::nullopt;

        std::optional<std::string> name;
        std::size_t line = position;
        while (line < headersEnd + 2) {
            const auto lineEnd = body.find("\r\n", line);
            std::string header = body.substr(line, lineEnd - line);
            std::string lower = header;
            for (char& c : lower)
                c = g_ascii_tolower(c);
            if (lower.rfind(disposition, 0) == 0) {
                const auto nameEnd = header.find('"', disposition.size());
                if (nameEnd == std::string::npos)
                    return std::nullopt;
                name = header.substr(disposition.size(), nameEnd - disposition.size());
            }
            line = lineEnd + 2;
        }
        if (!name || fields.contains(*name))
            return std::nullopt;
        fields[*name] = body.substr(headersEnd + 4, next - headersEnd - 4);

        position = next + 2 + delimiter.size();
        if (body.compare(position, std::string::npos, "--\r\n") == 0)
            return fields;
        if (body.compare(position, 2, "\r\n") != 0)
            return std::nullopt;
        position += 2;
    }
}

void addUploadEndpoint(DevBackend& backend)
{
    auto images = std::make_shared<ImageStore>();
    const std::string origin = backend.origin();
    backend.addHandler(std::string(kApiPath) + "MyInfo/iosUploadImg", [images, origin](const ReceivedRequest& request) {
        if (request.method != "POST")
            return failure(405, "POST a multipart form");
        const auto fields = parseMultipartForm(request.header("Content-Type").value_or(""), request.body);
        if (!fields)
            return failure(400, "not a multipart form");
        const auto imagePath = fields->find("img_path");
        if (imagePath == fields->end() || !fields->contains("extension"))
            return failure(400, "the fields img_path and extension are required");
        auto jpeg = decodeBase64(imagePath->second);
        if (!jpeg)
            return failure(400, "img_path is not Base64");
        if (jpeg->rfind("\xFF\xD8\xFF", 0) != 0)
            return failure(400, "img_path is not a JPEG");
        const std::string url = origin + kUploadsPath + images->keep(std::move(*jpeg));
        return Answer { 200, "application/json", nlohmann::json { { "success", url } }.dump() };
    });
    backend.addPrefixHandler(kUploadsPath, [images](const ReceivedRequest& request) {
        const auto image = images->image(request.path.substr(sizeof kUploadsPath - 1));
        if (!image)
            return Answer { 404, "text/plain", "no such image" };
        return Answer { 200, "image/jpeg", *image };
    });
}

} // namespace webshell::devbackend
