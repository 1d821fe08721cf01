// The entry point: it puts the Linux platform together, runs the GTK
// application with AppDelegate as its delegate, and builds the window with
// the single screen, as an interface description would on a phone.

#include "platform/console.h"
#include "platform/launch_settings.h"
#include "platform/linux/glib_main_loop.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/gtk_application_host.h"
#include "platform/linux/gtk_progress_overlay.h"
#include "platform/linux/gtk_screen_view.h"
#include "platform/linux/gtk_window_fader.h"
#include "platform/linux/linux_application.h"
#include "platform/linux/pending_services.h"
#include "platform/linux/proc_device_integrity.h"
#include "platform/notification_center.h"
#include "shell/app_delegate.h"
#include "shell/view_controller.h"

#include <memory>
#include <optional>

namespace webshell {
namespace {

// Reads only the [backend] origin key from a GLib key file. An unreadable file or a missing key
// prints one line naming the path and yields nothing.
std::optional<LaunchSettings> readSettings(const std::string& path)
{
    GUnique<GKeyFile> keyFile(g_key_file_new());
    GUniqueOutPtr<GError> error;
    if (!g_key_file_load_from_file(keyFile.get(), path.c_str(), G_KEY_FILE_NONE, &error.outPtr())) {
        g_printerr("webshell: %s: cannot read the settings file: %s\n", path.c_str(), error->message);
        return std::nullopt;
    }
    GUnique<char> origin(g_key_file_get_string(keyFile.get(), "backend", "origin", nullptr));
    if (!origin) {
        g_printerr("webshell: %s: missing key [backend] origin\n", path.c_str());
        return std::nullopt;
    }
    LaunchSettings settings;
    settings.backendOrigin = origin.get();
    return settings;
}

// Everything the process owns, in the order it is built; it is torn down in
// the reverse order, screen first.
class ShellApplication {
public:
    // Each host callback captures this. The activation callback dereferences m_delegate, so it
    // depends on launch having run.
    int run(int argc, char** argv)
    {
        GtkApplicationHost host({
            [this](const std::string& settingsPath) { return prepare(settingsPath); },
            [this](const HostWindow& window) { launch(window); },
            [this](const std::vector<std::string>& urls) { openURLs(urls); },
            [this] { m_delegate->applicationDidBecomeActive(); },
        });
        const int status = host.run(argc, argv);
        // The screen is destroyed while host, a local here, still exists; the other members go
        // only with this object.
        m_screen.reset();
        return status;
    }

private:
    // Hands the host -1 when the settings were read and 2 when they were not. launch dereferences
    // m_settings unchecked, so it relies on this having succeeded.
    int prepare(const std::string& settingsPath)
    {
        m_settings = readSettings(settingsPath);
        return m_settings ? -1 : 2;
    }

    void launch(const HostWindow& window)
    {
        // The overlay, view, application and window wrappers come before the delegate and screen,
        // which take references to them.
        m_overlay = std::make_unique<GtkProgressOverlay>(window.overlay);
        m_screenView = std::make_unique<GtkScreenView>(
            window.content, Rect { 0, 0, double(window.width), double(window.height) });
        m_application = std::make_unique<LinuxApplication>(G_APPLICATION(window.application));
        m_window = std::make_unique<GtkWindowFader>(window.window);
        m_delegate = std::make_unique<AppDelegate>(*m_application, m_pushService, m_shareAggregator, *m_settings);
        // The window is assigned before didFinishLaunchingWithOptions runs. The screen's getter
        // reads m_delegate->window on each call, so it follows later changes.
        m_delegate->window = m_window.get();
        m_delegate->didFinishLaunchingWithOptions(std::nullopt);

        m_screen = std::make_unique<ViewController>(ViewControllerEnvironment {
            *m_screenView,
            m_httpClient,
            m_credentialStore,
            m_preferences,
            *m_overlay,
            m_notificationCenter,
            m_advertisingIdentifier,
            m_deviceIntegrity,
            *m_application,
            m_alerts,
            m_pushService,
            m_shareAggregator,
            m_documents,
            m_imageCodec,
            m_photoLibrary,
            [] { return std::unique_ptr<ImagePicker>(); },
            [this]() -> Window* { return m_delegate->window; },
            m_settings->backendOrigin,
        });
        // viewDidLoad runs only once the screen is fully built and held by m_screen.
        m_screen->viewDidLoad();
    }

    void openURLs(const std::vector<std::string>& urls)
    {
        // The URL itself stays out of the log: a share target's answer may
        // carry an authorization code.
        for (const auto& url : urls) {
            // Each URL goes to the delegate with empty options and no source. Only YES or NO is
            // logged, one line per URL.
            const bool handled = m_delegate->openURL(url, {}, std::nullopt);
            consoleLog(std::string("incoming URL handled: ") + (handled ? "YES" : "NO"));
        }
    }

    // Empty until prepare reads the settings file.
    std::optional<LaunchSettings> m_settings;
    // Members are built in declaration order and destroyed in reverse, so the main loop outlives
    // every service and screen below it.
    GLibMainLoop m_mainLoop;
    NotificationCenter m_notificationCenter;
    PendingHttpClient m_httpClient;
    PendingCredentialStore m_credentialStore;
    PendingPreferences m_preferences;
    PendingAdvertisingIdentifier m_advertisingIdentifier;
    ProcDeviceIntegrityCheck m_deviceIntegrity;
    PendingAlertPresenter m_alerts;
    PendingPushService m_pushService;
    PendingShareAggregator m_shareAggregator;
    PendingDocumentStore m_documents;
    PendingImageCodec m_imageCodec;
    PendingPhotoLibrary m_photoLibrary;
    // These stay null until launch; m_screen, declared last, is destroyed first.
    std::unique_ptr<LinuxApplication> m_application;
    std::unique_ptr<GtkWindowFader> m_window;
    std::unique_ptr<GtkProgressOverlay> m_overlay;
    std::unique_ptr<GtkScreenView> m_screenView;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<ViewController> m_screen;
};

} // namespace
} // namespace webshell

int main(int argc, char** argv)
{
    // All state lives in this object for the run, and the exit status is the host's.
    webshell::ShellApplication application;
    return application.run(argc, argv);
}
