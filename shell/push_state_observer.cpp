/*
 * Listens to the push service's notifications through the notification center, logs each one, and
 * gives the service an alias built from the stored user id once the connection has logged in.
 * observePushNotifications registers one closure per notification and keeps each token, and the
 * destructor removes them all, so the closures that capture this are taken off before it goes. The
 * login flag is set on login and cleared on close, and it decides whether a user id stored later
 * by registration is sent at once. Alias answers arrive later and are logged only while the
 * lifetime guard reports its owner alive.
 */
#include "shell/push_state_observer.h"

#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/push/push_service.h"
#include "platform/storage/preferences.h"
#include "shell/registration.h"

namespace webshell {

namespace {

// Put before the user id to make the alias, so user 42 becomes pmr_tag_42.
constexpr char kAliasPrefix[] = "pmr_tag_";

} // namespace

PushStateObserver::PushStateObserver(
    NotificationCenter& notificationCenter, PushService& pushService, Preferences& preferences)
    : m_notificationCenter(notificationCenter)
    , m_pushService(pushService)
    , m_preferences(preferences)
{
}

PushStateObserver::~PushStateObserver()
{
    // Unsubscribing here keeps the notification center from calling closures that point at a
    // destroyed observer.
    stopObservingPushNotifications();
}

void PushStateObserver::observePushNotifications()
{
    using Handler = void (PushStateObserver::*)(const Notification&);
    // Each notification name is paired with the member that handles it, so adding a row both
    // subscribes to it and dispatches it.
    const std::pair<const char*, Handler> observations[] = {
        { kPushNetworkDidSetupNotification, &PushStateObserver::networkDidSetup },
        { kPushNetworkDidCloseNotification, &PushStateObserver::networkDidClose },
        { kPushNetworkDidRegisterNotification, &PushStateObserver::networkDidRegister },
        { kPushNetworkDidLoginNotification, &PushStateObserver::networkDidLogin },
        { kPushNetworkDidReceiveMessageNotification, &PushStateObserver::networkDidReceiveMessage },
        { kPushServiceErrorNotification, &PushStateObserver::serviceError },
    };
    // Not a structured binding: clang 14, which builds the fuzz targets,
    // cannot capture one.
    for (const auto& observation : observations) {
        // The member pointer is copied into a local so that each closure holds its own handler
        // rather than a reference into this array, which ends when the call returns.
        const Handler handler = observation.second;
        m_pushObservers.push_back(m_notificationCenter.addObserver(
            observation.first, [this, handler](const Notification& notification) { (this->*handler)(notification); }));
    }
}

void PushStateObserver::stopObservingPushNotifications()
{
    // A second call does nothing, because the list is cleared after the first.
    for (const auto token : m_pushObservers)
        m_notificationCenter.removeObserver(token);
    m_pushObservers.clear();
}

void PushStateObserver::networkDidSetup(const Notification&)
{
    consoleLog("已连接");
}

void PushStateObserver::networkDidClose(const Notification&)
{
    // A user id stored after the close waits for the next login instead of being sent to a closed
    // connection.
    m_pushLoggedIn = false;
    consoleLog("未连接");
}

void PushStateObserver::networkDidRegister(const Notification& notification)
{
    consoleLog(formatLogValue(consoleText(notification.userInfo)));
    consoleLog("已注册");
}

void PushStateObserver::networkDidLogin(const Notification&)
{
    m_pushLoggedIn = true;
    // Only a text names a user; anything else stored under the key waits,
    // like no user at all, for the next login or registration.
    const OptionalJson user = m_preferences.objectForKey(kUserPreferenceKey);
    // A stored "42" gives the alias pmr_tag_42. A stored number gives nullopt, so only the
    // registration id check and its log run.
    setPushAlias(user && user->is_string() ? std::optional(user->get<std::string>()) : std::nullopt);
}

void PushStateObserver::registrationDidStoreUserId(const std::string& userId)
{
    // A login that came before the registration answer found no user, or an
    // earlier launch's one: the new user's alias cannot wait for the next
    // login, which may be hours away.
    if (m_pushLoggedIn)
        setPushAlias(userId);
}

void PushStateObserver::setPushAlias(const std::optional<std::string>& userId)
{
    // Without a registration id nothing is logged or set, even when there is a user.
    if (!m_pushService.registrationID())
        return;
    consoleLog("get RegistrationID");
    if (!userId)
        return;

    m_pushService.setAlias(kAliasPrefix + *userId,
        [this, lifetime = m_lifetime.token()](
            std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias) {
            // If the observer has been destroyed by the time the push service answers, the result
            // is dropped.
            if (lifetime.ownerAlive())
                tagsAliasCallback(resultCode, tags, alias);
        });
}

void PushStateObserver::networkDidReceiveMessage(const Notification& notification)
{
    consoleLog("userInfo=" + formatLogValue(consoleText(notification.userInfo)));
}

void PushStateObserver::serviceError(const Notification& notification)
{
    OptionalJson error;
    if (const Json* member = findMember(notification.userInfo, "error"))
        error = *member;
    consoleLog(formatLogValue(consoleText(error)));
}

void PushStateObserver::tagsAliasCallback(
    std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias)
{
    // With no tag set, the log shows describe's text for an absent value.
    const std::string tagsText = tags ? describe(Json(*tags)) : describe(std::nullopt);
    consoleLog("TagsAlias回调:" + std::to_string(resultCode) + ", \ntags: " + formatLogValue(tagsText)
        + ", \nalias: " + formatLogValue(alias) + "\n");
}

} // namespace webshell
