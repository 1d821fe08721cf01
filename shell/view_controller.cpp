/*
 * Builds the single screen in viewDidLoad and passes each public entry point, web view event and
 * registration event on to the part that handles it. viewDidLoad's order matters. The HTTP session
 * must exist before the registration and photo parts that keep a reference to it. The web view
 * must exist before the bridge that wraps it, and the bridge before the jailbreak flag and the
 * page handlers that use it. The loading overlay is shown at the start and hidden when
 * registration ends or a page finishes or fails to load. Messages reach the page only through
 * sendToPage, and their answers go to logPageAnswer.
 */
#include "shell/view_controller.h"

#include "platform/app/application.h"
#include "platform/app/device_integrity_check.h"
#include "platform/http/http_client.h"
#include "platform/http/http_session.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/screen_view.h"
#include "shell/bridge/page_bridge.h"
#include "shell/page_answer_log.h"

#include <chrono>

namespace webshell {

namespace {

constexpr char kLoadingText[] = "正在加载。。。";
constexpr double kStatusBarHeight = 20;

} // namespace

// The parts are built from m_env, which is declared before them and so has already been moved in.
ViewController::ViewController(ViewControllerEnvironment environment)
    : m_env(std::move(environment))
    , m_sharing(m_env.shareAggregator, m_env.imageLibrary)
    , m_quit(m_env.application, m_env.window)
    , m_push(m_env.notificationCenter, m_env.pushService, m_env.identity.preferences)
{
}

ViewController::~ViewController() = default;

void ViewController::viewDidLoad()
{
    m_push.observePushNotifications();
    m_env.overlay.show(std::string(kLoadingText));
    setupManager();
    DeviceRegistrationDelegate& registrationDelegate = *this;
    // Registration needs the session from setupManager, so the two calls cannot swap places.
    m_registration.emplace(m_env.identity, m_env.backendOrigin, *m_manager, registrationDelegate);
    setupImagePicker();

    // The view's size is read once, here; nothing changes the frame later.
    const Rect viewFrame = m_env.view.frame();
    // The web view sits below the status bar. For example, a 320×480 view gives a frame at y 20
    // that is 320×460.
    m_webView
        = m_env.view.createWebView(Rect { 0, kStatusBarHeight, viewFrame.width, viewFrame.height - kStatusBarHeight });
    m_webView->setDelegate(this);
    m_webView->setScalesPageToFit(true);
    m_webView->setBounces(false);
    m_env.view.addSubview(*m_webView);

    // Registration starts after the web view exists, because finding the home page loads that page
    // into it.
    m_registration->registerDevice();

    // From here on the web view's events reach the screen through the bridge,
    // which answers its own signal URLs itself.
    m_bridge = std::make_unique<PageBridge>(*m_webView, m_env.backendOrigin);
    m_bridge->setWebViewDelegate(this);
    // sendToPage goes through m_bridge, so the flag can only be sent once the bridge has been
    // made.
    sendJailBreakFlag();
    // The page handlers take the photo part, which setupImagePicker created above.
    m_pageHandlers.emplace(m_env.application, *m_photos, m_sharing, m_quit);
    m_pageHandlers->registerOn(*m_bridge);
}

void ViewController::didReceiveMemoryWarning()
{
}

void ViewController::setupManager()
{
    m_manager = m_env.httpClient.createSession();
    // A 300-second timeout, and JSON, plain text and HTML answers are all accepted.
    m_manager->setTimeoutInterval(std::chrono::seconds(300));
    m_manager->setAcceptableContentTypes({ "application/json", "text/json", "text/plain", "text/html" });
}

std::string ViewController::getUUID()
{
    return m_registration->getUUID();
}

void ViewController::saveUUID()
{
    m_registration->saveUUID();
}

std::optional<std::string> ViewController::getIDFA()
{
    return m_registration->getIDFA();
}

void ViewController::setupImagePicker()
{
    // The closure captures this and reaches the bridge. m_photos is declared after m_bridge, so it
    // is destroyed first.
    m_photos.emplace(m_env.photos, m_env.overlay, m_env.backendOrigin, *m_manager,
        [this](const std::string& handlerName, const Json& data) { sendToPage(handlerName, data); });
}

void ViewController::addCamera()
{
    m_photos->addCamera();
}

void ViewController::openPicLibrary()
{
    m_photos->openPicLibrary();
}

void ViewController::saveImage(
    const std::optional<Image>& image, const std::string& name, const std::string& fileExtension)
{
    m_photos->saveImage(image, name, fileExtension);
}

void ViewController::uploadImage(std::optional<std::string> bytes, const std::string& imageExtension)
{
    m_photos->uploadImage(std::move(bytes), imageExtension);
}

void ViewController::copyString(const std::string& text)
{
    m_env.application.setPasteboardString(text);
}

void ViewController::UMShareWithMode(const std::string& target, const std::optional<std::string>& title,
    const std::optional<std::string>& URL, const std::optional<std::string>& content)
{
    m_sharing.UMShareWithMode(target, title, URL, content);
}

void ViewController::exitApplication()
{
    m_quit.exitApplication();
}

void ViewController::sendJailBreakFlag()
{
    // The bridge holds the message until the first page loads the bridge, so
    // it is the first one that page receives. The flag is a text, never a
    // number or a boolean.
    const std::string flag = m_env.deviceIntegrity.isCompromised() ? "1" : "0";
    sendToPage("isJailBreak", Json { { "flag", flag } });
}

void ViewController::sendToPage(const std::string& handlerName, const Json& data)
{
    // The bridge exists only once viewDidLoad has made it, so this must not be called earlier.
    m_bridge->callHandler(handlerName, data, logPageAnswer);
}

bool ViewController::shouldStartLoad(const NavigationRequest&)
{
    // Every load that the bridge passes on is allowed.
    return true;
}

void ViewController::didStartLoad()
{
    // Page loads show the overlay without the loading text.
    m_env.overlay.show();
}

void ViewController::didFinishLoad()
{
    m_env.overlay.dismiss();
}

void ViewController::didFailLoad(const std::string&)
{
    // A failed load also hides the overlay, so it does not stay on screen.
    m_env.overlay.dismiss();
}

void ViewController::registrationDidEnd()
{
    // This hides the overlay shown with the loading text in viewDidLoad, whatever the
    // registration's outcome.
    m_env.overlay.dismiss();
}

void ViewController::registrationDidFindHomePage(const std::string& url)
{
    m_webView->loadURL(url);
}

void ViewController::registrationDidStoreUserId(const std::string& userId)
{
    // The push part sends the alias at once only if its connection is logged in.
    m_push.registrationDidStoreUserId(userId);
}

} // namespace webshell
