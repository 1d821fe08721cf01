#pragma once

#include "platform/images/image_codec.h"

namespace webshell {

// JPEG on libjpeg-turbo; pictures in other formats are decoded by GdkPixbuf.
class JpegImageCodec final : public ImageCodec {
public:
    std::optional<std::string> JPEGRepresentation(const Image& image, double quality) const override;
    std::optional<Image> decodeImage(const std::string& bytes) const override;
};

} // namespace webshell
