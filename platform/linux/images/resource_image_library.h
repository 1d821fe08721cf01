#pragma once

#include "platform/images/image_library.h"

namespace webshell {

// The pictures compiled into the binary from resources/images.
class ResourceImageLibrary final : public ImageLibrary {
public:
    std::optional<Image> imageNamed(const std::string& name) const override;
};

} // namespace webshell
