#include "shell/view_controller.h"

#include "platform/app/advertising_identifier.h"
#include "platform/app/console.h"
#include "platform/app/device_integrity_check.h"
#include "platform/app/log_value.h"
#include "platform/app/uuid.h"
#include "platform/http/http_session.h"
#include "platform/storage/credential_store.h"
#include "platform/storage/preferences.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/screen_view.h"
#include "shell/backend.h"
#include "shell/bridge/page_bridge.h"
#include "shell/page_answer_log.h"
#include "shell/registration.h"

#include <chrono>

namespace webshell {

namespace {

constexpr char kLoadingText[] = "正在加载。。。";
constexpr double kStatusBarHeight = 20;

} // namespace

ViewController::ViewController(ViewControllerEnvironment environment)
    : m_env(std::move(environment))
    , m_sharing(m_env.shareAggregator, m_env.imageLibrary)
    , m_quit(m_env.application, m_env.window)
    , m_push(m_env.notificationCenter, m_env.pushService, m_env.preferences)
{
}

ViewController::~ViewController() = default;

void ViewController::viewDidLoad()
{
    m_push.observePushNotifications();
    m_env.overlay.show(std::string(kLoadingText));
    setupManager();
    setupImagePicker();

    // The view's size is read once, here; nothing changes the frame later.
    const Rect viewFrame = m_env.view.frame();
    _webView
        = m_env.view.createWebView(Rect { 0, kStatusBarHeight, viewFrame.width, viewFrame.height - kStatusBarHeight });
    _webView->setDelegate(this);
    _webView->setScalesPageToFit(true);
    _webView->setBounces(false);
    m_env.view.addSubview(*_webView);

    // Without its own identifier the device would register as "(null)" and
    // share that account with every other such device: it stays
    // unregistered, as after a failed registration.
    if (const auto deviceIdentifier = deviceIdentifierStep())
        sendRegistrationRequest(*deviceIdentifier);
    else
        m_env.overlay.dismiss();

    // From here on the web view's events reach the screen through the bridge,
    // which answers its own signal URLs itself.
    _bridge = std::make_unique<PageBridge>(*_webView, m_env.backendOrigin);
    _bridge->setWebViewDelegate(this);
    sendJailBreakFlag();
    registerPageHandlers();
}

void ViewController::didReceiveMemoryWarning()
{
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

void ViewController::networkDidSetup(const Notification& notification)
{
    m_push.networkDidSetup(notification);
}

void ViewController::networkDidClose(const Notification& notification)
{
    m_push.networkDidClose(notification);
}

void ViewController::networkDidRegister(const Notification& notification)
{
    m_push.networkDidRegister(notification);
}

void ViewController::networkDidLogin(const Notification& notification)
{
    m_push.networkDidLogin(notification);
}

void ViewController::networkDidReceiveMessage(const Notification& notification)
{
    m_push.networkDidReceiveMessage(notification);
}

void ViewController::serviceError(const Notification& notification)
{
    m_push.serviceError(notification);
}

void ViewController::tagsAliasCallback(
    std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias)
{
    m_push.tagsAliasCallback(resultCode, tags, alias);
}

void ViewController::sendJailBreakFlag()
{
    // The bridge holds the message until the first page loads the bridge, so
    // it is the first one that page receives. The flag is a text, never a
    // number or a boolean.
    const std::string flag = m_env.deviceIntegrity.isCompromised() ? "1" : "0";
    _bridge->callHandler("isJailBreak", Json { { "flag", flag } }, logPageAnswer);
}

bool ViewController::shouldStartLoad(const NavigationRequest&)
{
    return true;
}

void ViewController::didStartLoad()
{
    m_env.overlay.show();
}

void ViewController::didFinishLoad()
{
    m_env.overlay.dismiss();
}

void ViewController::didFailLoad(const std::string&)
{
    m_env.overlay.dismiss();
}

void ViewController::setupManager()
{
    _manager = m_env.httpClient.createSession();
    _manager->setTimeoutInterval(std::chrono::seconds(300));
    _manager->setAcceptableContentTypes({ "application/json", "text/json", "text/plain", "text/html" });
}

std::string ViewController::getUUID()
{
    return createUUIDString();
}

void ViewController::saveUUID()
{
    m_env.credentialStore.write(getUUID(), kDeviceIdentifierService, kDeviceIdentifierAccount);
}

std::optional<std::string> ViewController::getIDFA()
{
    return m_env.advertisingIdentifier.identifier();
}

std::optional<std::string> ViewController::deviceIdentifierStep()
{
    auto& store = m_env.credentialStore;
    // Only a store that says it has no item gets a new identifier: a store
    // that cannot be read (locked, unreachable) may hold one, and it must
    // never be replaced.
    const auto first = store.read(kDeviceIdentifierService, kDeviceIdentifierAccount);
    if (first.status == CredentialStore::ReadStatus::NotFound) {
        saveUUID();
    } else if (first.status != CredentialStore::ReadStatus::Found) {
        consoleLog("device not registered: the credential store cannot be read, and may hold its identifier");
        return std::nullopt;
    }

    const auto second = store.read(kDeviceIdentifierService, kDeviceIdentifierAccount);
    if (second.status != CredentialStore::ReadStatus::Found) {
        consoleLog("device not registered: the credential store keeps no device identifier");
        return std::nullopt;
    }
    consoleLog("UUID=" + formatLogValue(second.value));
    return second.value;
}

void ViewController::sendRegistrationRequest(const std::string& deviceIdentifier)
{
    const std::string url = registrationURL(backendBaseURL(m_env.backendOrigin), deviceIdentifier, getIDFA());
    _manager->GET(
        url, [this](const OptionalJson& answer) { registrationDidSucceed(answer); },
        [this](const HttpError& error) { registrationDidFail(error); });
}

void ViewController::registrationDidSucceed(const OptionalJson& answer)
{
    m_env.overlay.dismiss();
    consoleLog("infoDic=" + formatLogValue(describe(answer)));
    if (!registrationStatusIsOne(answer))
        return;

    // A user id has to be a text to name a page and an alias; any other
    // value is treated like an answer that registered nothing.
    const Json* result = findMember(answer, "result");
    if (!result || !result->is_string()) {
        consoleLog("registration answer without a user id: " + formatLogValue(describe(answer)));
        return;
    }
    const std::string userId = result->get<std::string>();
    const std::string url = homePageURL(backendBaseURL(m_env.backendOrigin), userId);
    m_env.preferences.setObject(userId, kUserPreferenceKey);
    _webView->loadURL(url);
    consoleLog("pmr_tag_" + formatLogValue(userId));
    m_push.registrationDidStoreUserId(userId);
}

void ViewController::registrationDidFail(const HttpError& error)
{
    m_env.overlay.dismiss();
    // The web view stays empty, so this line is all that tells why. The
    // error names the status, the content type or the transport failure,
    // never the answer's body.
    consoleLog("registration failed: " + formatLogValue(error.description));
}

} // namespace webshell
