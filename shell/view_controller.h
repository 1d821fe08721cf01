#pragma once

#include "platform/http/web_origin.h"
#include "platform/images/image.h"
#include "platform/ui/web_view_delegate.h"
#include "shell/device_registration.h"
#include "shell/page_handlers.h"
#include "shell/photo_upload.h"
#include "shell/push_state_observer.h"
#include "shell/quit_sequence.h"
#include "shell/sharing.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace webshell {

class Application;
class DeviceIntegrityCheck;
class HttpClient;
class HttpSession;
class ImageLibrary;
class NotificationCenter;
class PageBridge;
class ProgressOverlay;
class PushService;
class ScreenView;
class ShareAggregator;
class WebView;
class Window;

// Everything of the platform that the screen and its parts talk to, grouped
// by the part that uses it. Not owned.
struct ViewControllerEnvironment {
    ScreenView& view;
    HttpClient& httpClient;
    // Shared by the loading, page loads and uploads.
    ProgressOverlay& overlay;
    DeviceIntegrityCheck& deviceIntegrity;
    Application& application;
    WebOrigin backendOrigin;
    // Device identity and registration; the preferences also give the push
    // alias its user.
    DeviceIdentityStores identity;
    PhotoSources photos;
    NotificationCenter& notificationCenter;
    PushService& pushService;
    ShareAggregator& shareAggregator;
    ImageLibrary& imageLibrary;
    // The application delegate's window, read by the quit sequence.
    std::function<Window*()> window;
};

// The single screen: it owns the web view, the page bridge and the HTTP
// session for the life of the application, and joins the parts that do the
// work: registration, photos and upload, sharing, the push state and the quit
// sequence. Their entry points below serve once viewDidLoad has run.
class ViewController final : private WebViewDelegate, private DeviceRegistrationDelegate {
public:
    explicit ViewController(ViewControllerEnvironment environment);
    ~ViewController();

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    void viewDidLoad();
    void didReceiveMemoryWarning();

    // Device identity and registration.
    std::string getUUID();
    void saveUUID();
    std::optional<std::string> getIDFA();

    // Photo capture, saving and upload.
    void addCamera();
    void openPicLibrary();
    void saveImage(const std::optional<Image>& image, const std::string& name, const std::string& fileExtension);
    // Uploads the picture's JPEG bytes; none shows the upload's failure.
    void uploadImage(std::optional<std::string> bytes, const std::string& imageExtension);

    void copyString(const std::string& text);
    void UMShareWithMode(const std::string& target, const std::optional<std::string>& title,
        const std::optional<std::string>& URL, const std::optional<std::string>& content);
    void exitApplication();

    PageBridge* bridgeForTesting() const { return m_bridge.get(); }

private:
    // Steps of viewDidLoad: the HTTP session, and the photo part with its
    // picker.
    void setupManager();
    void setupImagePicker();

    // WebViewDelegate: the web view's events, forwarded by the page bridge.
    bool shouldStartLoad(const NavigationRequest& request) override;
    void didStartLoad() override;
    void didFinishLoad() override;
    void didFailLoad(const std::string& error) override;

    // DeviceRegistrationDelegate: the registration's outcome.
    void registrationDidEnd() override;
    void registrationDidFindHomePage(const std::string& url) override;
    void registrationDidStoreUserId(const std::string& userId) override;

    void sendJailBreakFlag();
    void sendToPage(const std::string& handlerName, const Json& data);

    ViewControllerEnvironment m_env;
    Sharing m_sharing;
    QuitSequence m_quit;
    PushStateObserver m_push;

    // Declared in this order so that they are released in the reverse one:
    // the session first, so that no answer reaches a part that is gone, and
    // the bridge before the web view it serves.
    std::unique_ptr<WebView> m_webView;
    std::unique_ptr<PageBridge> m_bridge;
    std::optional<PageHandlers> m_pageHandlers;
    std::optional<PhotoUpload> m_photos;
    std::optional<DeviceRegistration> m_registration;
    std::unique_ptr<HttpSession> m_manager;
};

} // namespace webshell
