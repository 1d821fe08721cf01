#pragma once

#include "platform/image.h"

#include <functional>
#include <optional>
#include <string>

namespace webshell {

class ImagePicker;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1 };

// What a finished pick reports.
struct ImagePickerMediaInfo {
    // The edited (cropped) picture; absent when the picker produced none.
    std::optional<Image> editedImage;
    // The photo library's reference to the chosen item (library picks only).
    std::optional<std::string> referenceURL;
};

class ImagePickerDelegate {
public:
    virtual void imagePickerControllerDidCancel(ImagePicker& picker) = 0;
    // The info is handed over, so that the picture can be kept without a copy.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info) = 0;

protected:
    ~ImagePickerDelegate() = default;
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
