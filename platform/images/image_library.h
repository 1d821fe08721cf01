#pragma once

#include "platform/images/image.h"

#include <optional>
#include <string>

namespace webshell {

// The pictures that ship with the application.
class ImageLibrary {
public:
    virtual ~ImageLibrary() = default;

    // The picture of that name, or nothing when the application has none.
    virtual std::optional<Image> imageNamed(const std::string& name) const = 0;
};

} // namespace webshell
