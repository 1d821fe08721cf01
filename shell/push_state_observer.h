#pragma once

#include "platform/app/lifetime_guard.h"
#include "platform/app/notification_center.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace webshell {

class Preferences;
class PushService;

// The screen's side of the push service: it logs the service's state and,
// once the device has logged in, gives it the user's alias.
class PushStateObserver final {
public:
    PushStateObserver(NotificationCenter& notificationCenter, PushService& pushService, Preferences& preferences);
    ~PushStateObserver();

    PushStateObserver(const PushStateObserver&) = delete;
    PushStateObserver& operator=(const PushStateObserver&) = delete;

    void observePushNotifications();

    void networkDidSetup(const Notification& notification);
    void networkDidClose(const Notification& notification);
    void networkDidRegister(const Notification& notification);
    void networkDidLogin(const Notification& notification);
    void networkDidReceiveMessage(const Notification& notification);
    void serviceError(const Notification& notification);
    void tagsAliasCallback(
        std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias);

    // A registration has stored a user id.
    void registrationDidStoreUserId(const std::string& userId);

private:
    void stopObservingPushNotifications();
    // Gives the push service the user's alias, when it has a registration id
    // and there is a user.
    void setPushAlias(const std::optional<std::string>& userId);

    NotificationCenter& m_notificationCenter;
    PushService& m_pushService;
    Preferences& m_preferences;
    std::vector<NotificationCenter::ObserverToken> m_pushObservers;
    // Between a login and the close of that connection: the push service
    // takes an alias only then.
    bool m_pushLoggedIn = false;
    // Alias results come from the push service, which outlives the screen;
    // they reach this only while it exists.
    LifetimeGuard m_lifetime;
};

} // namespace webshell
