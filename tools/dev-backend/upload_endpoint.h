#pragma once

#include "tools/dev-backend/dev_backend.h"

#include <map>
#include <optional>
#include <string>

namespace webshell::devbackend {

// The text fields of a multipart/form-data body, by the boundary named in the
// content type; nothing when the body is not such a form.
std::optional<std::map<std::string, std::string>> parseMultipartForm(
    const std::string& contentType, const std::string& body);

// The image upload: a multipart form whose field `img_path` is the Base64
// text of a JPEG and whose field `extension` names the picture's extension.
// It keeps each image, serves it under /uploads/, and answers its URL as
// {"success": "<URL>"}; a malformed form gets status 400.
void addUploadEndpoint(DevBackend& backend);

} // namespace webshell::devbackend
