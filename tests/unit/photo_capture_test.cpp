#include "shell/view_controller.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/form_fields.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::FakeImagePicker;
using testing::formFields;
using testing::TestPlatform;

const Image kEditedImage { 2, 2, std::vector<std::uint8_t>(12, 200) };
const std::string kReference = "file:///home/user/Pictures/IMG_0001.JPG";

class PhotoCapture : public ::testing::Test {
protected:
    void SetUp() override { screen.viewDidLoad(); }

    FakeImagePicker& picker() { return *platform.lastPicker; }
    ImagePickerDelegate& delegate() { return *picker().delegate; }
    void finishPick(std::optional<Image> image, std::optional<std::string> reference = std::nullopt)
    {
        delegate().imagePickerControllerDidFinishPickingMediaWithInfo(
            picker(), { std::move(image), std::move(reference) });
    }
    // Uploads come after the registration request.
    std::vector<testing::FakeHttpSession::Request> uploads()
    {
        auto& requests = platform.session().requests;
        std::vector<testing::FakeHttpSession::Request> posts;
        for (auto& request : requests) {
            if (request.method == "POST")
                posts.push_back(request);
        }
        return posts;
    }

    ConsoleCapture console;
    TestPlatform platform;
    ViewController screen { platform.environment() };
};

TEST_F(PhotoCapture, StartUpMakesOnePickerWithEditing)
{
    ASSERT_NE(platform.lastPicker, nullptr);
    EXPECT_TRUE(picker().allowsEditing);
    EXPECT_NE(picker().delegate, nullptr);
    EXPECT_TRUE(picker().calls.empty());
}

TEST_F(PhotoCapture, UnavailableSourceShowsAnAlertAndPresentsNothing)
{
    struct {
        void (ViewController::*open)();
        bool cameraAvailable;
        bool libraryAvailable;
        const char* message;
    } cases[] = {
        { &ViewController::addCamera, false, true, "你没有摄像头" },
        { &ViewController::openPicLibrary, true, false, "你没有相册" },
    };
    for (const auto& c : cases) {
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        p.lastPicker->cameraAvailable = c.cameraAvailable;
        p.lastPicker->libraryAvailable = c.libraryAvailable;
        p.lastPicker->source = c.cameraAvailable ? ImagePickerSourceType::PhotoLibrary : ImagePickerSourceType::Camera;
        const auto sourceBefore = p.lastPicker->source;

        (s.*c.open)();
        ASSERT_EQ(p.alerts.alerts.size(), 1u) << c.message;
        EXPECT_EQ(p.alerts.alerts[0].title, "Error");
        EXPECT_EQ(p.alerts.alerts[0].message, c.message);
        EXPECT_EQ(p.alerts.alerts[0].cancelButtonTitle, "Drat!");
        EXPECT_TRUE(p.lastPicker->calls.empty()) << c.message;
        EXPECT_EQ(p.lastPicker->source, sourceBefore) << c.message;
    }
}

TEST_F(PhotoCapture, EachRequestOpensTheSourceItAsksFor)
{
    screen.openPicLibrary();
    EXPECT_EQ(picker().source, ImagePickerSourceType::PhotoLibrary);
    screen.addCamera();
    EXPECT_EQ(picker().source, ImagePickerSourceType::Camera);
    screen.openPicLibrary();
    EXPECT_EQ(picker().source, ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker().calls, (std::vector<std::string> { "present", "present", "present" }));
    EXPECT_TRUE(platform.alerts.alerts.empty());
}

TEST_F(PhotoCapture, CameraPictureIsStoredAndUploadedBeforeThePickerGoes)
{
    screen.addCamera();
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
        TestPlatform p;
        ViewController s(p.environment());
        s.viewDidLoad();
        s.openPicLibrary();
        auto& picker = *p.lastPicker;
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
        const auto& request = p.session().requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(formFields(request.body).at("extension"), c.extension) << c.fileName;
    }
}

TEST_F(PhotoCapture, LibraryPickWithoutAFileNameEndsAtDismissal)
{
    screen.openPicLibrary();
    finishPick(kEditedImage, kReference);
    platform.photoLibrary.pending.at(0)(std::nullopt);

    // Without a reference there is nothing to look up.
    finishPick(kEditedImage);

    EXPECT_EQ(picker().calls, (std::vector<std::string> { "present", "dismiss", "dismiss" }));
    EXPECT_EQ(platform.photoLibrary.lookups.size(), 1u);
    EXPECT_TRUE(platform.documents.files.empty());
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(platform.overlay.calls.back(), "show:正在加载。。。");
}

TEST_F(PhotoCapture, CancelOnlyDismisses)
{
    screen.addCamera();
    delegate().imagePickerControllerDidCancel(picker());
    EXPECT_EQ(picker().calls, (std::vector<std::string> { "present", "dismiss" }));
    EXPECT_TRUE(platform.documents.files.empty());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(PhotoCapture, PickWithoutAnEditedPictureUploadsNothing)
{
    screen.addCamera();
    finishPick(std::nullopt);
    EXPECT_TRUE(console.contains("imageFileName=temp.jpg"));
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(platform.overlay.calls.back(), "error:上传图片失败！");
    EXPECT_EQ(picker().calls.back(), "dismiss");
}

} // namespace
} // namespace webshell
