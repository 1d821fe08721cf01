#pragma once

#include "platform/app/lifetime_guard.h"
#include "platform/app/main_loop.h"
#include "platform/app/notification_center.h"
#include "platform/linux/push/mqtt_connection.h"
#include "platform/linux/push/registration_store.h"
#include "platform/push/push_payload.h"
#include "platform/push/push_service.h"

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webshell {

// The push service on an MQTT 5 broker (PROTOCOL.md). Its network work runs
// on a thread of its own; everything it reports, and all of its state, lives
// on the main loop, where all of its operations must be called.
class MqttPushService final : public PushService {
public:
    struct Options {
        std::string brokerHost;
        int brokerPort = 1883;
        // The application's data folder ($XDG_DATA_HOME/webshell), where
        // push-registration.json keeps the registration across launches.
        std::string dataDirectory;
        // Shows pushes on the desktop; none are shown when null.
        GApplication* application = nullptr;
        std::chrono::milliseconds aliasTimeout = std::chrono::seconds(20);
        std::chrono::milliseconds firstRetryDelay = std::chrono::seconds(1);
        std::chrono::milliseconds maximumRetryDelay = std::chrono::seconds(30);
    };

    MqttPushService(MainLoop& mainLoop, NotificationCenter& notificationCenter, Options options);
    ~MqttPushService() override;

    MqttPushService(const MqttPushService&) = delete;
    MqttPushService& operator=(const MqttPushService&) = delete;

    // Receives every push that arrives over the connection, after it has been
    // shown, as the platform hands a received notification to the
    // application delegate.
    void setRemoteNotificationHandler(std::function<void(const Json& payload)> handler);

    void setup(const OptionalJson& launchOptions, const std::string& appKey, const std::string& channel,
        bool apsForProduction) override;
    void registerForRemoteNotificationTypes(unsigned types) override;
    void registerDeviceToken(const std::vector<std::uint8_t>& deviceToken) override;
    void handleRemoteNotification(const Json& payload) override;
    void resetBadge() override;
    std::optional<std::string> registrationID() const override;
    void setAlias(const std::string& alias, AliasCallback callback) override;

private:
    struct AliasRequest {
        std::string alias;
        AliasCallback callback;
        std::optional<int> messageId;
    };

    void connected(int reasonCode);
    void disconnected();
    void published(int messageId, int reasonCode);
    void subscribed(int messageId, const std::vector<int>& grantedQoS);
    void received(const std::string& topic, const std::string& payload);

    void logIn();
    // The device's own topics, then those of its confirmed alias.
    std::vector<std::string> inboundTopics() const;
    std::vector<std::string> followedTopics() const;
    std::vector<std::string> aliasTopics(const std::string& alias) const;
    void finishAliasRequest(std::uint64_t requestId, std::int32_t resultCode);
    void sendReports();
    void postNotification(const char* name, OptionalJson userInfo = std::nullopt);
    void postError(const std::string& error);
    std::string deviceTopic(const char* leaf) const;

    MainLoop& m_mainLoop;
    NotificationCenter& m_notificationCenter;
    const Options m_options;
    std::function<void(const Json&)> m_remoteNotificationHandler;

    bool m_started = false;
    // A rejected key leaves the service idle for the rest of the process.
    bool m_idle = false;
    std::string m_appKey;
    std::string m_channel;
    bool m_production = false;
    unsigned m_notificationTypes = 0;
    std::optional<RegistrationStore> m_store;
    PushRegistration m_registration;

    // The state of the current connection.
    bool m_connected = false;
    bool m_loggedIn = false;
    std::optional<int> m_registrationMessageId;
    std::optional<int> m_loginMessageId;
    // The alias the broker last confirmed, whose topics the device follows.
    std::optional<std::string> m_alias;

    std::map<std::uint64_t, AliasRequest> m_aliasRequests;
    std::uint64_t m_nextAliasRequest = 1;

    // Reports that wait for the next login.
    std::optional<std::string> m_deviceToken;
    bool m_deviceTokenSent = false;
    bool m_badgeResetPending = false;
    std::vector<Json> m_receivedReports;
    std::optional<Json> m_launchNotification;
    bool m_firstNotificationHandedOver = false;

    // Timers on the main loop reach the service only while this exists.
    LifetimeGuard m_lifetime;
    // Last, so that it goes first: no network event outlives the service.
    std::unique_ptr<MqttConnection> m_connection;
};

} // namespace webshell
