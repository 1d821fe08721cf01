#pragma once

#include "platform/app/notification_center.h"
#include "platform/app/window.h"
#include "platform/http/http_client.h"
#include "platform/images/image_picker.h"
#include "platform/images/image_picker_delegate.h"
#include "platform/images/photo_library.h"
#include "platform/json/json.h"
#include "platform/ui/web_view.h"
#include "platform/ui/web_view_delegate.h"
#include "shell/push_state_observer.h"
#include "shell/quit_sequence.h"
#include "shell/sharing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace webshell {

class AdvertisingIdentifier;
class AlertPresenter;
class Application;
class CredentialStore;
class DeviceIntegrityCheck;
class DocumentStore;
struct HttpError;
class HttpClient;
class HttpSession;
class ImageCodec;
class ImageLibrary;
class PageBridge;
class Preferences;
class ProgressOverlay;
class PushService;
class ScreenView;
class ShareAggregator;
class Window;

// Everything of the platform that the screen talks to. Not owned.
struct ViewControllerEnvironment {
    ScreenView& view;
    HttpClient& httpClient;
    CredentialStore& credentialStore;
    Preferences& preferences;
    ProgressOverlay& overlay;
    NotificationCenter& notificationCenter;
    AdvertisingIdentifier& advertisingIdentifier;
    DeviceIntegrityCheck& deviceIntegrity;
    Application& application;
    AlertPresenter& alerts;
    PushService& pushService;
    ShareAggregator& shareAggregator;
    DocumentStore& documents;
    ImageCodec& imageCodec;
    PhotoLibrary& photoLibrary;
    std::function<std::unique_ptr<ImagePicker>()> makeImagePicker;
    // The application delegate's window, read by the quit sequence.
    std::function<Window*()> window;
    WebOrigin backendOrigin;
    ImageLibrary& imageLibrary;
};

// The single screen: it owns the web view, the page bridge, the image picker
// and the HTTP session for the life of the application.
class ViewController final : private WebViewDelegate, private ImagePickerDelegate {
public:
    explicit ViewController(ViewControllerEnvironment environment);
    ~ViewController();

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    void viewDidLoad();
    void didReceiveMemoryWarning();

    // Device identity and registration.
    void setupManager();
    std::string getUUID();
    void saveUUID();
    std::optional<std::string> getIDFA();

    // Photo capture, saving and upload.
    void setupImagePicker();
    void addCamera();
    void openPicLibrary();
    void saveImage(const std::optional<Image>& image, const std::string& name, const std::string& fileExtension);
    // Uploads the picture's JPEG bytes; none shows the upload's failure.
    void uploadImage(std::optional<std::string> bytes, const std::string& imageExtension);

    void copyString(const std::string& text);
    void UMShareWithMode(const std::string& target, const std::optional<std::string>& title,
        const std::optional<std::string>& URL, const std::optional<std::string>& content);
    void exitApplication();

    // Push state.
    void networkDidSetup(const Notification& notification);
    void networkDidClose(const Notification& notification);
    void networkDidRegister(const Notification& notification);
    void networkDidLogin(const Notification& notification);
    void networkDidReceiveMessage(const Notification& notification);
    void serviceError(const Notification& notification);
    void tagsAliasCallback(
        std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias);

    WebView* webViewForTesting() const { return _webView.get(); }
    PageBridge* bridgeForTesting() const { return _bridge.get(); }

private:
    // WebViewDelegate: the web view's events, forwarded by the page bridge.
    bool shouldStartLoad(const NavigationRequest& request) override;
    void didStartLoad() override;
    void didFinishLoad() override;
    void didFailLoad(const std::string& error) override;

    // ImagePickerDelegate: the end of a pick.
    void imagePickerControllerDidCancel(ImagePicker& picker) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, ImagePickerMediaInfo info) override;

    std::optional<std::string> deviceIdentifierStep();
    void sendRegistrationRequest(const std::string& deviceIdentifier);
    void registrationDidSucceed(const OptionalJson& answer);
    void registrationDidFail(const HttpError& error);
    void sendJailBreakFlag();
    void registerPageHandlers();
    void openPicker(ImagePickerSourceType sourceType, const std::string& unavailableMessage);
    void libraryLookupDidAnswer(const std::optional<Image>& image, const std::optional<std::string>& fileName);
    void uploadDidSucceed(const OptionalJson& answer);
    void uploadDidFail(const HttpError& error);

    ViewControllerEnvironment m_env;
    Sharing m_sharing;
    QuitSequence m_quit;
    PushStateObserver m_push;

    // Declared in this order so that they are released in the reverse one.
    std::unique_ptr<WebView> _webView;
    std::unique_ptr<PageBridge> _bridge;
    std::unique_ptr<ImagePicker> _picker;
    std::unique_ptr<HttpSession> _manager;
};

} // namespace webshell
