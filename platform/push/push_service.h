#pragma once

#include "platform/json/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace webshell {

// Names of the push service's state notifications, posted on the
// application's notification centre.
inline constexpr char kPushNetworkDidSetupNotification[] = "PushNetworkDidSetupNotification";
inline constexpr char kPushNetworkDidCloseNotification[] = "PushNetworkDidCloseNotification";
inline constexpr char kPushNetworkDidRegisterNotification[] = "PushNetworkDidRegisterNotification";
inline constexpr char kPushNetworkDidLoginNotification[] = "PushNetworkDidLoginNotification";
inline constexpr char kPushNetworkDidReceiveMessageNotification[] = "PushNetworkDidReceiveMessageNotification";
inline constexpr char kPushServiceErrorNotification[] = "PushServiceErrorNotification";

// The launch-options member that carries the push the application was
// started from.
inline constexpr char kLaunchOptionsRemoteNotificationKey[] = "remoteNotification";

// The push-notification service client: one per process.
class PushService {
public:
    // Result code, tags (always absent here) and the alias as sent.
    using AliasCallback = std::function<void(
        std::int32_t resultCode, const std::optional<std::set<std::string>>& tags, const std::string& alias)>;

    virtual ~PushService() = default;

    // Only the first start in a process counts.
    virtual void setup(
        const OptionalJson& launchOptions, const std::string& appKey, const std::string& channel, bool apsForProduction)
        = 0;
    virtual void registerForRemoteNotificationTypes(unsigned types) = 0;
    virtual void registerDeviceToken(const std::vector<std::uint8_t>& deviceToken) = 0;
    virtual void handleRemoteNotification(const Json& payload) = 0;
    virtual void resetBadge() = 0;
    // The empty text before the device's first registration.
    virtual std::optional<std::string> registrationID() const = 0;
    // The callback runs on the main loop, at most once per request.
    virtual void setAlias(const std::string& alias, AliasCallback callback) = 0;
};

} // namespace webshell
