// The entry point: it puts the Linux platform together, runs the GTK
// application with AppDelegate as its delegate, and builds the window with
// the single screen, as an interface description would on a phone.

#include "platform/app/clock.h"
#include "platform/app/console.h"
#include "platform/app/launch_settings.h"
#include "platform/app/notification_center.h"
#include "platform/app/window.h"
#include "platform/linux/app/application_folders.h"
#include "platform/linux/app/glib_main_loop.h"
#include "platform/linux/app/gtk_application_host.h"
#include "platform/linux/app/linux_application.h"
#include "platform/linux/app/machine_advertising_identifier.h"
#include "platform/linux/app/proc_device_integrity.h"
#include "platform/linux/app/settings_file.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/http/soup_http_client.h"
#include "platform/linux/images/gio_photo_library.h"
#include "platform/linux/images/gtk_image_picker.h"
#include "platform/linux/images/jpeg_image_codec.h"
#include "platform/linux/images/resource_image_library.h"
#include "platform/linux/push/mqtt_push_service.h"
#include "platform/linux/share/gio_share_launcher.h"
#include "platform/linux/storage/file_document_store.h"
#include "platform/linux/storage/file_preferences.h"
#include "platform/linux/storage/secret_credential_store.h"
#include "platform/linux/ui/gtk_alert_presenter.h"
#include "platform/linux/ui/gtk_progress_overlay.h"
#include "platform/linux/ui/gtk_screen_view.h"
#include "platform/linux/ui/gtk_toast_presenter.h"
#include "platform/linux/ui/gtk_window_fader.h"
#include "platform/share/desktop_share_aggregator.h"
#include "shell/app_delegate.h"
#include "shell/registration.h"
#include "shell/view_controller.h"

#include <memory>
#include <optional>

namespace webshell {
namespace {

// The scale of the display the window opens on, for the User-Agent.
double displayScale()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return 1;
    GListModel* monitors = gdk_display_get_monitors(display);
    GRef<GdkMonitor> monitor = adoptGRef(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
    return monitor ? gdk_monitor_get_scale_factor(monitor.get()) : 1;
}

// Everything the process owns. Members are built in the order the platform
// builds them on a phone and torn down in the reverse order, screen first.
class ShellApplication {
public:
    int run(int argc, char** argv)
    {
        GtkApplicationHost host({
            [this](const std::string& settingsPath) { return prepare(settingsPath); },
            [this](const HostWindow& window) { launch(window); },
            [this](const std::vector<std::string>& urls) { openURLs(urls); },
            [this] { m_delegate->applicationDidBecomeActive(); },
        });
        const int status = host.run(argc, argv);
        // The page's quit request ends the main loop; the members are torn
        // down from here on, the screen and its bridge first, and the
        // process exits with the status that the request asked for.
        m_screen.reset();
        if (m_application && m_application->requestedExitStatus())
            return *m_application->requestedExitStatus();
        return status;
    }

private:
    int prepare(const std::string& settingsPath)
    {
        SettingsFileResult result = readSettingsFile(settingsPath);
        if (!result.settings) {
            g_printerr("%s\n", result.error.c_str());
            return 2;
        }
        m_settings = std::move(result.settings);
        // Before anything, WebKit above all, uses them.
        for (const std::string& folder : applicationFolders().all()) {
            if (const auto problem = preparePrivateFolder(folder)) {
                g_printerr("%s\n", problem->c_str());
                return 2;
            }
        }
        return -1;
    }

    void launch(const HostWindow& window)
    {
        // The Secret Service's session, key exchange and search take tens of
        // milliseconds that the reads of the device identifier, on the way to
        // the home page, would wait for; made while the web view starts its
        // web process, they are ready by then. Here the screen is sure to be
        // built, so no early way out starts it for nothing.
        m_credentialStore.readAhead(kDeviceIdentifierService, kDeviceIdentifierAccount);
        m_application = std::make_unique<LinuxApplication>(G_APPLICATION(window.application));
        m_window = std::make_unique<GtkWindowFader>(window.window, m_mainLoop, m_clock);
        m_pushService = std::make_unique<MqttPushService>(m_mainLoop, m_notificationCenter,
            MqttPushService::Options {
                m_settings->push.brokerHost,
                m_settings->push.brokerPort,
                applicationFolders().data,
                G_APPLICATION(window.application),
            });
        m_pushService->setRemoteNotificationHandler(
            [this](const Json& payload) { m_delegate->didReceiveRemoteNotification(payload); });

        m_alerts = std::make_unique<GtkAlertPresenter>(window.window);
        m_toasts = std::make_unique<GtkToastPresenter>(window.overlay);
        m_shareAggregator = std::make_unique<DesktopShareAggregator>(
            std::make_unique<GioShareLauncher>(std::string(GtkApplicationHost::kApplicationId) + ".desktop"), *m_alerts,
            *m_toasts, m_mainLoop);
        m_delegate = std::make_unique<AppDelegate>(*m_application, *m_pushService, *m_shareAggregator, *m_settings);
        m_delegate->window = m_window.get();
        m_delegate->didFinishLaunchingWithOptions(std::nullopt);

        m_httpClient = std::make_unique<SoupHttpClient>(displayScale());
        m_overlay = std::make_unique<GtkProgressOverlay>(window.overlay);
        m_screenView = std::make_unique<GtkScreenView>(
            window.content, Rect { 0, 0, double(window.width), double(window.height) });
        m_screen = std::make_unique<ViewController>(ViewControllerEnvironment {
            *m_screenView,
            *m_httpClient,
            *m_overlay,
            m_deviceIntegrity,
            *m_application,
            m_settings->backendOrigin,
            DeviceIdentityStores { m_credentialStore, m_advertisingIdentifier, m_preferences },
            PhotoSources {
                [parent = window.window] { return std::make_unique<GtkImagePicker>(parent); },
                m_photoLibrary,
                *m_alerts,
                m_documents,
                m_imageCodec,
            },
            m_notificationCenter,
            *m_pushService,
            *m_shareAggregator,
            m_imageLibrary,
            [this]() -> Window* { return m_delegate->window; },
        });
        m_screen->viewDidLoad();
        // Each setting now lives in the one part that uses it.
        m_settings.reset();
    }

    void openURLs(const std::vector<std::string>& urls)
    {
        // The URL itself stays out of the log: a share target's answer may
        // carry an authorization code.
        for (const auto& url : urls) {
            const bool handled = m_delegate->openURL(url, {}, std::nullopt);
            consoleLog(std::string("incoming URL handled: ") + (handled ? "YES" : "NO"));
        }
    }

    std::optional<LaunchSettings> m_settings;
    GLibMainLoop m_mainLoop;
    SteadyClock m_clock;
    NotificationCenter m_notificationCenter;
    SecretCredentialStore m_credentialStore;
    FilePreferences m_preferences;
    MachineAdvertisingIdentifier m_advertisingIdentifier;
    ProcDeviceIntegrityCheck m_deviceIntegrity;
    FileDocumentStore m_documents;
    JpegImageCodec m_imageCodec;
    GioPhotoLibrary m_photoLibrary;
    ResourceImageLibrary m_imageLibrary;
    std::unique_ptr<LinuxApplication> m_application;
    std::unique_ptr<GtkWindowFader> m_window;
    std::unique_ptr<MqttPushService> m_pushService;
    std::unique_ptr<GtkAlertPresenter> m_alerts;
    std::unique_ptr<GtkToastPresenter> m_toasts;
    std::unique_ptr<DesktopShareAggregator> m_shareAggregator;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<SoupHttpClient> m_httpClient;
    std::unique_ptr<GtkProgressOverlay> m_overlay;
    std::unique_ptr<GtkScreenView> m_screenView;
    std::unique_ptr<ViewController> m_screen;
};

} // namespace
} // namespace webshell

int main(int argc, char** argv)
{
    webshell::ShellApplication application;
    return application.run(argc, argv);
}
