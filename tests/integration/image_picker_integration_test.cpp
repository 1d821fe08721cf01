/*
 * Drives GtkImagePicker end to end on a real display: a test video source or a PNG file goes
 * through the camera window or the file chooser into the crop editor, and RecordingDelegate
 * collects the cancel or the picked media that the picker reports. Keyboard and mouse input comes
 * from xdotool subprocesses while the GLib main loop keeps turning, and the windows are found by
 * type or title as they map. Each test gets a presented parent window, a FinalizationWatch and a
 * temporary folder for its pictures, and each picker that is presented is given its delegate
 * first. Further cases try the crop editor alone, the alert presenter and camera availability.
 */
#include "platform/images/image_picker_delegate.h"
#include "platform/images/photo_library.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/images/crop_editor.h"
#include "platform/linux/images/gio_photo_library.h"
#include "platform/linux/images/gtk_image_picker.h"
#include "platform/linux/ui/gtk_alert_presenter.h"
#include "tests/integration/png_file.h"
#include "tests/integration/x11_window.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"
#include "tests/support/stripes_picture.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace webshell {
namespace {

using testing::IntegrationEnvironment;
using testing::runMainLoopUntil;

// Runs xdotool as a user's keyboard and mouse, turning the main loop meanwhile
// so that the windows answer.
bool xdotool(std::vector<std::string> arguments)
{
    // argv[0] names the program; the other pointers point into `arguments`, which outlives the
    // subprocess call.
    std::vector<const char*> argv { "xdotool" };
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    // g_subprocess_newv needs a null-terminated argument vector.
    argv.push_back(nullptr);
    GUniqueOutPtr<GError> error;
    auto process = adoptGRef(g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, &error.outPtr()));
    // A program that cannot be started leaves a null process, with the GError filled in, and
    // counts as a failure.
    if (!process)
        return false;
    bool done = false;
    // The wait is asynchronous so the main loop keeps turning while xdotool runs; the callback
    // only raises the flag passed as its user data.
    g_subprocess_wait_async(
        process.get(), nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
        &done);
    // True only when xdotool ended within runMainLoopUntil's time and exited successfully.
    return runMainLoopUntil([&] { return done; }) && g_subprocess_get_successful(process.get());
}

std::string xid(GtkWidget* window)
{
    // xdotool takes the window as its X11 id in text form.
    return testing::x11WindowId(window);
}

// Gives the window the keyboard, as a click on it would.
bool focus(GtkWidget* window)
{
    // A window has no X window to focus until it is mapped; --sync makes xdotool return only once
    // the focus has moved.
    return runMainLoopUntil([&] { return gtk_widget_get_mapped(window); })
        && xdotool({ "windowfocus", "--sync", xid(window) });
}

// The first mapped top-level window of the type, other than the parent.
GtkWidget* toplevelOfType(GType type)
{
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        // g_list_model_get_item gives a new reference, which adoptGRef releases at the end of each
        // turn of the loop.
        auto window = adoptGRef(GTK_WIDGET(g_list_model_get_item(toplevels, i)));
        // The parent is a plain GtkWindow and fails the type check. Windows that are not mapped,
        // still opening or already closing, are passed over.
        if (G_TYPE_CHECK_INSTANCE_TYPE(window.get(), type) && gtk_widget_get_mapped(window.get()))
            return window.get();
    }
    return nullptr;
}

bool titled(GtkWindow* window, const char* title)
{
    // A null window or an unmapped one counts as untitled, so a wait may begin before the picker
    // has made its window; g_strcmp0 also accepts a null title.
    return window && gtk_widget_get_mapped(GTK_WIDGET(window)) && !g_strcmp0(gtk_window_get_title(window), title);
}

// Counts cancels and keeps the media of the last finished pick. Both callbacks dismiss the picker,
// so the tests can then expect the picker's window to be null.
class RecordingDelegate final : public ImagePickerDelegate {
public:
    void imagePickerControllerDidCancel(ImagePicker& picker) override
    {
        ++cancels;
        picker.dismiss();
    }
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info) override
    {
        finished = std::move(info);
        picker.dismiss();
    }

    int cancels = 0;
    std::optional<ImagePickerMediaInfo> finished;
};

std::array<std::uint8_t, 3> pixel(const Image& image, int x, int y)
{
    // Rows of `width` pixels at 3 bytes each, with no padding. For example, (120, 120) in a
    // 240-wide image starts at (120 × 240 + 120) × 3 = 86760.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return { image.rgb[at], image.rgb[at + 1], image.rgb[at + 2] };
}

class ImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(gtk_init_check());
        // The parent is held by reference for the whole test and destroyed in TearDown, where
        // FinalizationWatch can then see it finalized.
        parent = GRef<GtkWidget>(gtk_window_new());
        gone.watch(parent.get());
        gtk_window_set_default_size(GTK_WINDOW(parent.get()), 400, 300);
        gtk_window_present(GTK_WINDOW(parent.get()));
    }
    void TearDown() override { gtk_window_destroy(GTK_WINDOW(parent.get())); }

    // A picture of three upright stripes, red, green and blue, 30 pixels each.
    std::string writeStripes(const char* name)
    {
        const std::string path = folder / name;
        EXPECT_TRUE(testing::writeStripesPicture(path));
        return path;
    }
    // Chooses the file in the file chooser by typing its path, which opens the
    // chooser's location entry, as a user may.
    void chooseInFileChooser(const std::string& path)
    {
        GtkWidget* chooser = nullptr;
        // The chooser can take several turns of the main loop to map; the assignment inside the
        // lambda keeps the window that ended the wait.
        ASSERT_TRUE(runMainLoopUntil([&] { return (chooser = toplevelOfType(GTK_TYPE_FILE_CHOOSER_DIALOG)); }));
        ASSERT_TRUE(focus(chooser));
        // The 20 ms between keys lets the location entry take each character as it is typed.
        ASSERT_TRUE(xdotool({ "type", "--delay", "20", path }));
        ASSERT_TRUE(xdotool({ "key", "Return" }));
    }
    // Picks the file and waits for the crop editor to show it.
    bool openInCropEditor(GtkImagePicker& picker, const std::string& path)
    {
        picker.present();
        chooseInFileChooser(path);
        // A failed ASSERT inside chooseInFileChooser only returns from that helper, so
        // HasFatalFailure stops the caller from going on to wait for the crop editor's title.
        return !HasFatalFailure() && runMainLoopUntil([&] { return titled(picker.windowForTesting(), "移动和选取"); });
    }
    // Takes the square as it stands, with Return in the focused crop editor,
    // and waits for the picker's answer.
    bool confirmCrop()
    {
        // Return takes the square as it stands only if the crop editor has the focus, which the
        // caller must make sure of.
        return xdotool({ "key", "Return" }) && runMainLoopUntil([&] { return delegate.finished.has_value(); });
    }

    // First, so that it looks once the parent is gone.
    testing::FinalizationWatch gone;
    GRef<GtkWidget> parent;
    RecordingDelegate delegate;
    testing::TemporaryDirectory folder;
};

TEST_F(ImagePickerTest, CameraPictureIsTakenAndCroppedToItsCentre)
{
    // A solid green test source of 320 by 240 stands in for the camera.
    GtkImagePicker picker(GTK_WINDOW(parent.get()), "videotestsrc pattern=solid-color foreground-color=0xff00ff00");
    picker.setDelegate(&delegate);
    picker.setAllowsEditing(true);
    // With a test pipeline in place of a device, the camera counts as available.
    ASSERT_TRUE(picker.isSourceTypeAvailable(ImagePickerSourceType::Camera));
    picker.setSourceType(ImagePickerSourceType::Camera);
    picker.present();

    // The wait is for the camera window, found by its title.
    ASSERT_TRUE(runMainLoopUntil([&] { return titled(picker.windowForTesting(), "拍照"); }));
    GtkWidget* window = GTK_WIDGET(picker.windowForTesting());
    // The shutter opens, and takes the focus, once the first frame is on
    // screen; until then the focus is on the cancel button, which a key sent
    // too early, as on a busy machine, would press.
    ASSERT_TRUE(runMainLoopUntil([&] {
        GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(window));
        return GTK_IS_BUTTON(focused) && !g_strcmp0(gtk_button_get_label(GTK_BUTTON(focused)), "拍照")
            && gtk_widget_get_sensitive(focused);
    }));
    // Until then the keyboard would not reach the window, and xdotool's Return would go elsewhere.
    ASSERT_TRUE(focus(window));
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    // After the shot, the same picker window shows the crop editor's title.
    ASSERT_TRUE(runMainLoopUntil([&] { return titled(picker.windowForTesting(), "移动和选取"); }));
    ASSERT_TRUE(confirmCrop());

    ASSERT_TRUE(delegate.finished->editedImage);
    const Image& square = *delegate.finished->editedImage;
    // The square's side is the frame's shorter side: a 320 by 240 frame gives 240 by 240.
    EXPECT_EQ(square.width, 240);
    EXPECT_EQ(square.height, 240);
    const auto middle = pixel(square, 120, 120);
    // Bounds rather than exact values: the middle pixel must have little red and much green.
    EXPECT_LT(middle[0], 40);
    EXPECT_GT(middle[1], 200);
    // A camera picture has no file behind it, so there is no reference URL.
    EXPECT_FALSE(delegate.finished->referenceURL);
    // The delegate's dismiss has closed the picker's window.
    EXPECT_EQ(picker.windowForTesting(), nullptr);
}

TEST_F(ImagePickerTest, LibraryPictureIsChosenCroppedAndNamed)
{
    // An upper-case extension, to check that the file name comes back exactly as it was written.
    const std::string path = writeStripes("Stripes.PNG");
    GtkImagePicker picker(GTK_WINDOW(parent.get()));
    picker.setDelegate(&delegate);
    picker.setAllowsEditing(true);
    picker.setSourceType(ImagePickerSourceType::PhotoLibrary);
    ASSERT_TRUE(openInCropEditor(picker, path));
    ASSERT_TRUE(confirmCrop());

    // The square is the centre of the picture: the green stripe.
    ASSERT_TRUE(delegate.finished->editedImage);
    const Image& square = *delegate.finished->editedImage;
    // A 30-pixel square centred in a picture three stripes wide, 90 pixels, starts at x = 30 and
    // so covers only the green stripe; both corners are checked.
    EXPECT_EQ(square.width, 30);
    EXPECT_EQ(square.height, 30);
    EXPECT_EQ(pixel(square, 0, 0), (std::array<std::uint8_t, 3> { 0, 255, 0 }));
    EXPECT_EQ(pixel(square, 29, 29), (std::array<std::uint8_t, 3> { 0, 255, 0 }));

    GUnique<char> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    // The reference is the file's URI as GLib builds it from the path.
    ASSERT_EQ(delegate.finished->referenceURL, std::string(uri.get()));
    GioPhotoLibrary library;
    // The outer optional stays empty until the callback runs; the inner one is the name, which may
    // be absent.
    std::optional<std::optional<std::string>> fileName;
    library.fileNameForReference(
        *delegate.finished->referenceURL, [&](std::optional<std::string> name) { fileName = name; });
    ASSERT_TRUE(runMainLoopUntil([&] { return fileName.has_value(); }));
    EXPECT_EQ(*fileName, "Stripes.PNG");
}

TEST_F(ImagePickerTest, CropSquareFollowsADrag)
{
    const std::string path = writeStripes("stripes.png");
    GtkImagePicker picker(GTK_WINDOW(parent.get()));
    picker.setDelegate(&delegate);
    picker.setAllowsEditing(true);
    ASSERT_TRUE(openInCropEditor(picker, path));
    // The crop editor's X id, so that xdotool's mouse coordinates are taken relative to that
    // window.
    const std::string window = xid(GTK_WIDGET(picker.windowForTesting()));

    // The chooser's completion popup holds the pointer until the next click,
    // which a user makes into the editor before dragging.
    ASSERT_TRUE(xdotool({ "mousemove", "--window", window, "360", "250", "sleep", "0.2", "mousedown", "1", "sleep",
        "0.2", "mouseup", "1" }));
    // Drag from the middle far to the right, at a hand's pace: the square
    // stops at the edge.
    ASSERT_TRUE(xdotool({ "mousemove", "--window", window, "360", "250", "sleep", "0.2", "mousedown", "1", "sleep",
        "0.2", "mousemove", "--window", window, "400", "250", "sleep", "0.2", "mousemove", "--window", window, "700",
        "250", "sleep", "0.2", "mouseup", "1" }));
    // Return has to reach the crop editor, so it is given the focus again after the drag.
    ASSERT_TRUE(focus(GTK_WIDGET(picker.windowForTesting())));
    ASSERT_TRUE(confirmCrop());

    ASSERT_TRUE(delegate.finished->editedImage);
    // The square stopped at the right edge, x = 60 to 89, the blue stripe, so its pixel (15, 15)
    // is pure blue.
    EXPECT_EQ(pixel(*delegate.finished->editedImage, 15, 15), (std::array<std::uint8_t, 3> { 0, 0, 255 }));
}

TEST_F(ImagePickerTest, CancelAnywhereReportsACancel)
{
    GtkImagePicker picker(GTK_WINDOW(parent.get()));
    picker.setDelegate(&delegate);
    picker.setAllowsEditing(true);

    // In the file chooser.
    picker.present();
    GtkWidget* chooser = nullptr;
    ASSERT_TRUE(runMainLoopUntil([&] { return (chooser = toplevelOfType(GTK_TYPE_FILE_CHOOSER_DIALOG)); }));
    ASSERT_TRUE(focus(chooser));
    // Escape in the chooser ends the pick, and the delegate hears one cancel.
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(runMainLoopUntil([&] { return delegate.cancels == 1; }));

    // In the crop editor, by closing its window.
    ASSERT_TRUE(openInCropEditor(picker, writeStripes("stripes.png")));
    // Closing the crop editor's window is the second cancel.
    gtk_window_close(picker.windowForTesting());
    ASSERT_TRUE(runMainLoopUntil([&] { return delegate.cancels == 2; }));
    EXPECT_EQ(picker.windowForTesting(), nullptr);
    // No pick finished in either case.
    EXPECT_FALSE(delegate.finished);
}

TEST_F(ImagePickerTest, PictureTooWideToDrawIsOfferedReduced)
{
    const std::string path = folder / "wide.png";
    // 40000 by 2 pixels, too wide for the crop editor to draw as it is.
    ASSERT_TRUE(testing::writeWhitePNG(path, 40000, 2));
    GtkImagePicker picker(GTK_WINDOW(parent.get()));
    picker.setDelegate(&delegate);
    picker.setAllowsEditing(true);
    ASSERT_TRUE(openInCropEditor(picker, path));
    ASSERT_TRUE(confirmCrop());
    ASSERT_TRUE(delegate.finished->editedImage);
    // The square taken from the reduced picture is 1 by 1.
    EXPECT_EQ(delegate.finished->editedImage->width, 1);
    EXPECT_EQ(delegate.finished->editedImage->height, 1);
}

TEST_F(ImagePickerTest, PictureThatCannotBeHeldIsReportedAndCancelled)
{
    struct {
        const char* name;
        std::function<bool(const std::string& path)> write;
    } cases[] = {
        { "not a picture",
            [](const std::string& path) { return g_file_set_contents(path.c_str(), "not a picture", -1, nullptr); } },
        { "400 MP in a few kilobytes",
            [](const std::string& path) { return testing::writeWhitePNG(path, 20000, 20000); } },
    };
    for (const auto& c : cases) {
        // Every case writes over the same file.
        const std::string path = folder / "picture.png";
        ASSERT_TRUE(c.write(path)) << c.name;
        // A new delegate and picker for each case, so each case's count of cancels starts at zero.
        RecordingDelegate recorder;
        GtkImagePicker picker(GTK_WINDOW(parent.get()));
        picker.setDelegate(&recorder);
        picker.setAllowsEditing(true);
        picker.present();
        chooseInFileChooser(path);

        // The picker reports the cancel and then shows an alert.
        ASSERT_TRUE(runMainLoopUntil([&] { return recorder.cancels == 1; })) << c.name;
        GtkWidget* alert = nullptr;
        ASSERT_TRUE(runMainLoopUntil([&] { return (alert = toplevelOfType(GTK_TYPE_MESSAGE_DIALOG)); })) << c.name;
        EXPECT_FALSE(recorder.finished) << c.name;
        EXPECT_EQ(picker.windowForTesting(), nullptr) << c.name;
        // The alert is destroyed so that the next case's search for a message dialog cannot find
        // this one.
        gtk_window_destroy(GTK_WINDOW(alert));
    }
}

TEST_F(ImagePickerTest, EditorRefusesAPictureItCannotDraw)
{
    bool called = false;
    // 40000 × 2 × 3 = 240000 bytes of white. create refuses the picture by returning null and
    // calls neither of its callbacks.
    auto editor = CropEditor::create(
        Image { 40000, 2, std::vector<std::uint8_t>(40000 * 2 * 3, 255) }, [&](Image) { called = true; },
        [&] { called = true; });
    EXPECT_EQ(editor, nullptr);
    EXPECT_FALSE(called);
}

TEST_F(ImagePickerTest, AlertShowsItsTextsAndClosesOnItsButton)
{
    GtkAlertPresenter alerts(GTK_WINDOW(parent.get()));
    // The alert's title, its message and the text of its one button.
    alerts.showAlert("Error", "你没有摄像头", "Drat!");
    GtkWidget* alert = nullptr;
    ASSERT_TRUE(runMainLoopUntil([&] { return (alert = toplevelOfType(GTK_TYPE_MESSAGE_DIALOG)); }));
    GUniqueOutPtr<char> title;
    GUniqueOutPtr<char> message;
    g_object_get(alert, "text", &title.outPtr(), "secondary-text", &message.outPtr(), nullptr);
    EXPECT_STREQ(title.get(), "Error");
    EXPECT_STREQ(message.get(), "你没有摄像头");
    // The alert is modal and set on the parent that the presenter was given.
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(alert)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), GTK_WINDOW(parent.get()));

    ASSERT_TRUE(focus(alert));
    // Return presses the alert's button, which closes it.
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    EXPECT_TRUE(runMainLoopUntil([&] { return !toplevelOfType(GTK_TYPE_MESSAGE_DIALOG); }));
}

TEST_F(ImagePickerTest, CameraIsUnavailableWithoutAVideoSource)
{
    // On a machine with a video device the camera would be available, so the case cannot be
    // checked there.
    if (std::filesystem::exists("/dev/video0"))
        GTEST_SKIP() << "this machine has a camera";
    GtkImagePicker picker(GTK_WINDOW(parent.get()));
    EXPECT_FALSE(picker.isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(picker.isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
}

} // namespace
} // namespace webshell
