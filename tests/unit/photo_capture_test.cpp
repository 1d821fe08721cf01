#include "platform/images/image_picker_delegate.h"
#include "platform/images/photo_library.h"
#include "shell/photo_upload.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/photo_doubles.h"
#include "tests/support/form_fields.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeImagePicker;
using testing::formFields;
using testing::PhotoDoubles;

const Image kEditedImage { 2, 2, std::vector<std::uint8_t>(12, 200) };
const std::string kReference = "file:///home/user/Pictures/IMG_0001.JPG";

class PhotoCapture : public ::testing::Test {
protected:
    FakeImagePicker& picker() { return *platform.picker; }
    ImagePickerDelegate& delegate() { return *picker().delegate; }
    void finishPick(std::optional<Image> image, std::optional<std::string> reference = std::nullopt)
    {
        delegate().imagePickerControllerDidFinishPickingMediaWithInfo(
            picker(), { std::move(image), std::move(reference) });
    }
    const std::vector<testing::FakeHttpSession::Request>& uploads() { return platform.session.requests; }

    ConsoleCapture console;
    PhotoDoubles platform;
    PhotoUpload photos { platform.make() };
};

TEST_F(PhotoCapture, MakesOnePickerWithEditing)
{
    ASSERT_NE(platform.picker, nullptr);
    EXPECT_TRUE(picker().allowsEditing);
    EXPECT_NE(picker().delegate, nullptr);
    EXPECT_TRUE(picker().calls.empty());
}

TEST_F(PhotoCapture, UnavailableSourceShowsAnAlertAndPresentsNothing)
{
    struct {
        void (PhotoUpload::*open)();
        bool cameraAvailable;
        bool libraryAvailable;
        const char* message;
    } cases[] = {
        { &PhotoUpload::addCamera, false, true, "你没有摄像头" },
        { &PhotoUpload::openPicLibrary, true, false, "你没有相册" },
    };
    for (const auto& c : cases) {
        PhotoDoubles p;
        PhotoUpload s = p.make();
        p.picker->cameraAvailable = c.cameraAvailable;
        p.picker->libraryAvailable = c.libraryAvailable;
        p.picker->source = c.cameraAvailable ? ImagePickerSourceType::PhotoLibrary : ImagePickerSourceType::Camera;
        const auto sourceBefore = p.picker->source;

        (s.*c.open)();
        ASSERT_EQ(p.alerts.alerts.size(), 1u) << c.message;
        EXPECT_EQ(p.alerts.alerts[0].title, "Error");
        EXPECT_EQ(p.alerts.alerts[0].message, c.message);
        EXPECT_EQ(p.alerts.alerts[0].cancelButtonTitle, "Drat!");
        EXPECT_TRUE(p.picker->calls.empty()) << c.message;
        EXPECT_EQ(p.picker->source, sourceBefore) << c.message;
    }
}

TEST_F(PhotoCapture, EachRequestOpensTheSourceItAsksFor)
{
    photos.openPicLibrary();
    EXPECT_EQ(picker().source, ImagePickerSourceType::PhotoLibrary);
    photos.addCamera();
    EXPECT_EQ(picker().source, ImagePickerSourceType::Camera);
    photos.openPicLibrary();
    EXPECT_EQ(picker().source, ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker().calls, (std::vector<std::string> { "present", "present", "present" }));
    EXPECT_TRUE(platform.alerts.alerts.empty());
}

TEST_F(PhotoCapture, CameraPictureIsStoredAndUploadedBeforeThePickerGoes)
{
    photos.addCamera();
    bool storedAndSentAtDismissal = false;
    picker().onDismiss = [&] {
        storedAndSentAtDismissal = platform.documents.files.count("/documents/temp.jpg") && uploads().size() == 1;
    };
    finishPick(kEditedImage);

    EXPECT_TRUE(storedAndSentAtDismissal);
    EXPECT_EQ(picker().calls.back(), "dismiss");
    EXPECT_EQ(platform.documents.files.at("/documents/temp.jpg"), "JPEG(2x2@1.000000)");
    EXPECT_TRUE(console.contains("imageFileName=temp.jpg"));
    EXPECT_EQ(formFields(uploads().at(0).body).at("extension"), "jpg");
}

TEST_F(PhotoCapture, LibraryPictureIsNamedAfterItsFileOnceTheLibraryAnswers)
{
    struct {
        const char* fileName;
        const char* storedName;
        const char* extension;
    } cases[] = {
        { "IMG_0001.JPG", "temp.jpg", "JPG" },
        { "x.PNG", "temp.png", "PNG" },
        { "no full stop", "temp.", "" },
        { "archive.tar.Gz", "temp.gz", "Gz" },
        { "Φωτο.ÄΣ", "temp.äς", "ÄΣ" },
        // A name that looks like a path names no folder.
        { "photo./../evil", "temp.", "" },
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        PhotoDoubles p;
        PhotoUpload s = p.make();
        s.openPicLibrary();
        auto& picker = *p.picker;
        picker.onDismiss = [&] { EXPECT_TRUE(p.documents.files.empty()) << c.fileName; };
        picker.delegate->imagePickerControllerDidFinishPickingMediaWithInfo(picker, { kEditedImage, kReference });
        EXPECT_EQ(picker.calls.back(), "dismiss");
        ASSERT_EQ(p.photoLibrary.lookups, std::vector<std::string> { kReference });

        p.photoLibrary.pending.at(0)(std::string(c.fileName));
        EXPECT_TRUE(capture.contains(std::string("fileExtension=") + c.extension)) << c.fileName;
        EXPECT_EQ(p.documents.files,
            (std::map<std::string, std::string> {
                { std::string("/documents/") + c.storedName, "JPEG(2x2@1.000000)" } }))
            << c.fileName;
        ASSERT_EQ(p.session.requests.size(), 1u) << c.fileName;
        const auto& request = p.session.requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(formFields(request.body).at("extension"), c.extension) << c.fileName;
    }
}

TEST_F(PhotoCapture, LibraryPickWithoutAFileNameEndsAtDismissal)
{
    photos.openPicLibrary();
    finishPick(kEditedImage, kReference);
    platform.photoLibrary.pending.at(0)(std::nullopt);

    // Without a reference there is nothing to look up.
    finishPick(kEditedImage);

    EXPECT_EQ(picker().calls, (std::vector<std::string> { "present", "dismiss", "dismiss" }));
    EXPECT_EQ(platform.photoLibrary.lookups.size(), 1u);
    EXPECT_TRUE(platform.documents.files.empty());
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(platform.overlay.calls.empty());
}

TEST_F(PhotoCapture, LibraryAnswerAfterThePartIsGoneDoesNothing)
{
    {
        PhotoUpload leaving { platform.make() };
        leaving.openPicLibrary();
        finishPick(kEditedImage, kReference);
    }
    platform.photoLibrary.pending.at(0)(std::string("IMG_0001.JPG"));

    EXPECT_TRUE(platform.documents.files.empty());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(PhotoCapture, CancelOnlyDismisses)
{
    photos.addCamera();
    delegate().imagePickerControllerDidCancel(picker());
    EXPECT_EQ(picker().calls, (std::vector<std::string> { "present", "dismiss" }));
    EXPECT_TRUE(platform.documents.files.empty());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(PhotoCapture, PickWithoutAnEditedPictureUploadsNothing)
{
    photos.addCamera();
    finishPick(std::nullopt);
    EXPECT_TRUE(console.contains("imageFileName=temp.jpg"));
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
    EXPECT_EQ(picker().calls.back(), "dismiss");
}

} // namespace
} // namespace webshell
