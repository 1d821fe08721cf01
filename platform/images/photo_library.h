#pragma once

#include <functional>
#include <optional>
#include <string>

namespace webshell {

// Looks up the file name of a photo-library item, answering on the main loop
// with nothing when the item or its name cannot be found.
class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;

    virtual void fileNameForReference(
        const std::string& referenceURL, std::function<void(std::optional<std::string> fileName)> result)
        = 0;
};

} // namespace webshell
