#pragma once

#include "platform/http/web_origin.h"
#include "shell/photo_upload.h"
#include "tests/support/doubles/fake_http.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/fake_storage.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webshell::testing {

// The platform parts of photo capture and upload, and a record of what it
// sends the page.
struct PhotoDoubles {
    static inline const WebOrigin kOrigin { "http", "backend.test", 8080 };
    static constexpr char kUploadURL[] = "http://backend.test:8080/pellimora/index.php/Api/MyInfo/iosUploadImg";

    FakePhotoLibrary photoLibrary;
    FakeAlertPresenter alerts;
    FakeDocumentStore documents;
    FakeImageCodec imageCodec;
    FakeProgressOverlay overlay;
    FakeHttpSession session;
    FakeImagePicker* picker = nullptr;
    std::vector<std::pair<std::string, Json>> sentToPage;

    // Real parts a caller may put in place of the doubles.
    DocumentStore* documentsInUse = &documents;
    ImageCodec* imageCodecInUse = &imageCodec;
    HttpSession* sessionInUse = &session;

    PhotoUpload make()
    {
        return PhotoUpload(
            PhotoSources {
                fakeImagePickers(picker),
                photoLibrary,
                alerts,
                *documentsInUse,
                *imageCodecInUse,
            },
            overlay, kOrigin, *sessionInUse,
            [this](const std::string& handlerName, const Json& data) { sentToPage.emplace_back(handlerName, data); });
    }
};

} // namespace webshell::testing
