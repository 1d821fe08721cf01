// A photo from the page's request to the page's image: the real binary under
// Xvfb, driven as a user would drive it, against the development backend.

#include "platform/http/base64.h"
#include "platform/json/json.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/images/jpeg_image_codec.h"
#include "tests/support/file_contents.h"
#include "tests/support/shell_on_backend_test.h"
#include "tests/support/stripes_picture.h"
#include "tests/support/test_pages.h"
#include "tools/dev-backend/dev_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace webshell {
namespace {

using devbackend::ReceivedRequest;

constexpr char kUploadPath[] = "/pellimora/index.php/Api/MyInfo/iosUploadImg";

// Runs xdotool; its standard output, or nothing when it failed.
std::optional<std::string> xdotool(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv { "xdotool" };
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GUniqueOutPtr<char> output;
    int status = 0;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
            &output.outPtr(), nullptr, &status, nullptr)
        || !g_spawn_check_wait_status(status, nullptr))
        return std::nullopt;
    std::string text = output.get();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Waits for the shell's window of that title and gives it the keyboard. A
// search fails when a window goes away under it, so it is tried again.
bool focusWindowTitled(const std::string& title)
{
    for (int attempt = 0; attempt < 600; ++attempt) {
        const auto windows = xdotool({ "search", "--onlyvisible", "--name", "^" + title + "$" });
        if (windows && !windows->empty())
            return xdotool({ "windowfocus", "--sync", windows->substr(0, windows->find('\n')) }).has_value();
        g_usleep(100'000);
    }
    return false;
}

// The shell's visible top-level windows.
std::vector<std::string> shellWindows()
{
    std::vector<std::string> windows;
    std::istringstream ids(xdotool({ "search", "--onlyvisible", "--class", "^webshell$" }).value_or(""));
    for (std::string id; std::getline(ids, id);)
        windows.push_back(id);
    return windows;
}

class PhotoUploadOnTheDesktop : public testing::ShellOnBackendTest {
protected:
    // A page that asks the shell for a photo through the handler, and reports
    // the answer as step 0 and the image URL the shell sends back as
    // "sendImageURL".
    void servePage(const std::string& handler)
    {
        testing::serveHomePage(
            backend, testing::stepsPage(Json::array({ Json::array({ handler, "photo please" }) }), { "sendImageURL" }));
    }

    // What the page reported for the step, as JSON.
    OptionalJson reported(const std::string& step)
    {
        return testing::waitForReportedAnswer(backend, step, std::chrono::seconds(60));
    }

    // A picture of three upright stripes, red, green and blue, 30 pixels each.
    std::string writeStripes(const std::string& name)
    {
        const std::string path = sandbox.root() + "/" + name;
        EXPECT_TRUE(testing::writeStripesPicture(path));
        return path;
    }
};

TEST_F(PhotoUploadOnTheDesktop, LibraryPhotoIsCroppedStoredUploadedAndHandedToThePage)
{
    const std::string picture = writeStripes("Photo.PNG");
    servePage("openPicLibrary");
    auto shell = sandbox.launch();
    ASSERT_EQ(reported("0"), Json("photo please"));

    // The user types the picture's path into the file chooser, then takes the
    // square as it is offered.
    ASSERT_TRUE(focusWindowTitled("选择照片"));
    ASSERT_TRUE(xdotool({ "type", "--delay", "20", picture }));
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    ASSERT_TRUE(focusWindowTitled("移动和选取"));
    ASSERT_TRUE(xdotool({ "key", "Return" }));

    const auto upload = backend.waitForRequest(
        [](const ReceivedRequest& r) { return r.path == kUploadPath; }, std::chrono::seconds(60));
    ASSERT_TRUE(upload);

    // The stored file is the square, as JPEG, under the lower-cased extension.
    const std::string documents = sandbox.root() + "/data/webshell/Documents";
    const std::string stored = testing::fileContents(documents + "/temp.png").value_or("");
    ASSERT_EQ(stored.substr(0, 3), "\xFF\xD8\xFF");
    const auto square = JpegImageCodec().decodeImage(stored);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width, 30);
    EXPECT_EQ(square->height, 30);
    EXPECT_GT(square->rgb[15 * 30 * 3 + 15 * 3 + 1], 200);
    EXPECT_LT(square->rgb[15 * 30 * 3 + 15 * 3 + 2], 50);
    EXPECT_EQ(std::filesystem::status(documents + "/temp.png").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The form, to the byte, with the extension's own case.
    const std::string contentType = upload->header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(contentType.substr(0, prefix.size()), prefix);
    const std::string boundary = contentType.substr(prefix.size());
    EXPECT_EQ(boundary.size(), 25u);
    std::string base64;
    appendBase64(base64, stored);
    EXPECT_EQ(upload->method, "POST");
    EXPECT_EQ(upload->body,
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"extension\"\r\n\r\nPNG\r\n--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"img_path\"\r\n\r\n" + base64 + "\r\n--" + boundary
            + "--\r\n");
    EXPECT_EQ(upload->header("Content-Length"), std::to_string(upload->body.size()));

    EXPECT_EQ(reported("sendImageURL"), (Json { { "imageURL", backend.origin() + "/uploads/1.jpg" } }));
    EXPECT_TRUE(shell->waitForLineContaining("page answered: \"shown\""));
    for (const std::string& line : std::vector<std::string> {
             "fileExtension=PNG", "filePath=" + documents + "/temp.png", "imageFileName=temp.png", "fileSize=" }) {
        EXPECT_TRUE(shell->waitForLineContaining(line)) << line;
    }
}

TEST_F(PhotoUploadOnTheDesktop, CameraRequestWithoutACameraShowsTheAlertAndNoPicker)
{
    if (std::filesystem::exists("/dev/video0"))
        GTEST_SKIP() << "this machine has a camera";
    servePage("addCamera");
    auto shell = sandbox.launch();
    ASSERT_EQ(reported("0"), Json("photo please"));

    // The alert is the shell's one window besides its main window; it has no
    // title, and its button closes it.
    std::vector<std::string> windows;
    for (int attempt = 0; attempt < 600 && windows.size() != 2; ++attempt) {
        g_usleep(100'000);
        windows = shellWindows();
    }
    ASSERT_EQ(windows.size(), 2u);
    std::optional<std::string> alert;
    for (const auto& window : windows) {
        const auto title = xdotool({ "getwindowname", window });
        ASSERT_TRUE(title);
        if (title->empty())
            alert = window;
        else
            EXPECT_EQ(*title, "WebShell");
    }
    ASSERT_TRUE(alert);
    ASSERT_TRUE(xdotool({ "windowfocus", "--sync", *alert }));
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    for (int attempt = 0; attempt < 600 && windows.size() != 1; ++attempt) {
        g_usleep(100'000);
        windows = shellWindows();
    }
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_FALSE(backend.waitForRequest(
        [](const ReceivedRequest& r) { return r.path == kUploadPath; }, std::chrono::milliseconds(0)));
}

} // namespace
} // namespace webshell
