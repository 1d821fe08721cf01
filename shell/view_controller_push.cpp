// The screen's side of the push service: it logs the service's state and,
// once the device has logged in, gives it the user's alias.

#include "platform/console.h"
#include "platform/log_value.h"
#include "platform/preferences.h"
#include "platform/push_service.h"
#include "shell/registration.h"
#include "shell/view_controller.h"

namespace webshell {

namespace {

constexpr char kAliasPrefix[] = "pmr_tag_";

} // namespace

void ViewController::observePushNotifications()
{
    using Handler = void (ViewController::*)(const Notification&);
    const std::pair<const char*, Handler> observations[] = {
        { kPushNetworkDidSetupNotification, &ViewController::networkDidSetup },
        { kPushNetworkDidCloseNotification, &ViewController::networkDidClose },
        { kPushNetworkDidRegisterNotification, &ViewController::networkDidRegister },
        { kPushNetworkDidLoginNotification, &ViewController::networkDidLogin },
        { kPushNetworkDidReceiveMessageNotification, &ViewController::networkDidReceiveMessage },
        { kPushServiceErrorNotification, &ViewController::serviceError },
    };
    // Not a structured binding: clang 14, which builds the fuzz targets,
    // cannot capture one.
    for (const auto& observation : observations) {
        const Handler handler = observation.second;
        m_pushObservers.push_back(m_env.notificationCenter.addObserver(
            observation.first, [this, handler](const Notification& notification) { (this->*handler)(notification); }));
    }
}

void ViewController::stopObservingPushNotifications()
{
    for (const auto token : m_pushObservers)
        m_env.notificationCenter.removeObserver(token);
    m_pushObservers.clear();
}

void ViewController::networkDidSetup(const Notification&)
{
    consoleLog("已连接");
}

void ViewController::networkDidClose(const Notification&)
{
    m_pushLoggedIn = false;
    consoleLog("未连接");
}

void ViewController::networkDidRegister(const Notification& notification)
{
    consoleLog(formatLogValue(consoleText(notification.userInfo)));
    consoleLog("已注册");
}

void ViewController::networkDidLogin(const Notification&)
{
    m_pushLoggedIn = true;
    // Only a text names a user; anything else stored under the key waits,
    // like no user at all, for the next login or registration.
    const OptionalJson user = m_env.preferences.objectForKey(kUserPreferenceKey);
    setPushAlias(user && user->is_string() ? std::optional(user->get<std::string>()) : std::nullopt);
}

void ViewController::registrationDidStoreUserId(const std::string& userId)
{
    // A login that came before the registration answer found no user, or an
    // earlier launch's one: the new user's alias cannot wait for the next
    // login, which may be hours away.
    if (m_pushLoggedIn)
        setPushAlias(userId);
}

void ViewController::setPushAlias(const std::optional<std::string>& userId)
{
    if (!m_env.pushService.registrationID())
        return;
    consoleLog("get RegistrationID");
    if (!userId)
        return;

    m_env.pushService.setAlias(kAliasPrefix + *userId,
        [this, alive = std::weak_ptr<bool>(m_alive)](
            std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias) {
            if (!alive.expired())
                tagsAliasCallback(resultCode, tags, alias);
        });
}

void ViewController::networkDidReceiveMessage(const Notification& notification)
{
    consoleLog("userInfo=" + formatLogValue(consoleText(notification.userInfo)));
}

void ViewController::serviceError(const Notification& notification)
{
    OptionalJson error;
    if (notification.userInfo && notification.userInfo->is_object()) {
        const auto it = notification.userInfo->find("error");
        if (it != notification.userInfo->end())
            error = *it;
    }
    consoleLog(formatLogValue(consoleText(error)));
}

void ViewController::tagsAliasCallback(
    std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias)
{
    const std::string tagsText = tags ? describe(Json(*tags)) : describe(std::nullopt);
    consoleLog("TagsAlias回调:" + std::to_string(resultCode) + ", \ntags: " + formatLogValue(tagsText)
        + ", \nalias: " + formatLogValue(alias) + "\n");
}

} // namespace webshell
