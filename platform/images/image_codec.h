#pragma once

#include "platform/images/image.h"

#include <optional>
#include <string>

namespace webshell {

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // JPEG bytes at a quality from 0.0 (smallest) to 1.0 (best).
    virtual std::optional<std::string> JPEGRepresentation(const Image& image, double quality) const = 0;
    // Decodes a picture in any supported format from its bytes.
    virtual std::optional<Image> decodeImage(const std::string& bytes) const = 0;
};

} // namespace webshell
