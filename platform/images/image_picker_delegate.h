#pragma once

#include "platform/images/image_picker.h"

namespace webshell {

class ImagePickerDelegate {
public:
    virtual void imagePickerControllerDidCancel(ImagePicker& picker) = 0;
    // The info is handed over, so that the picture can be kept without a copy.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info) = 0;

protected:
    ~ImagePickerDelegate() = default;
};

} // namespace webshell
