#pragma once

#include "platform/images/image.h"

#include <functional>
#include <optional>
#include <string>

namespace webshell {

class ImagePickerDelegate;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1 };

// What a finished pick reports.
struct ImagePickerMediaInfo {
    // The edited (cropped) picture; absent when the picker produced none.
    std::optional<Image> editedImage;
    // The photo library's reference to the chosen item (library picks only).
    std::optional<std::string> referenceURL;
};

// The camera and photo-library picker, with editing.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;

    virtual bool isSourceTypeAvailable(ImagePickerSourceType sourceType) const = 0;
    virtual void setDelegate(ImagePickerDelegate* delegate) = 0;
    virtual void setAllowsEditing(bool allowsEditing) = 0;
    virtual void setSourceType(ImagePickerSourceType sourceType) = 0;
    virtual ImagePickerSourceType sourceType() const = 0;
    virtual void present() = 0;
    virtual void dismiss() = 0;
};

} // namespace webshell
