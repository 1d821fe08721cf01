#pragma once

#include "platform/app/launch_settings.h"
#include "platform/app/window.h"
#include "platform/json/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webshell {

class Application;
class PushService;
class ShareAggregator;
class Window;

// The application delegate: configures the outside services at launch and
// passes the platform's events on to them.
class AppDelegate {
public:
    enum class FetchResult { NewData = 0, NoData = 1, Failed = 2 };

    // The launch hands the settings to the push service and the aggregator,
    // which keep them; the delegate keeps no copy after it.
    AppDelegate(
        Application& application, PushService& pushService, ShareAggregator& shareAggregator, LaunchSettings settings);

    // Set by the platform when it has built the window; not owned.
    Window* window = nullptr;

    bool didFinishLaunchingWithOptions(const OptionalJson& launchOptions);
    bool openURL(const std::string& url, const std::string& sourceApplication, const OptionalJson& annotation);
    // No caller on Linux: registration for remote notifications would hand the push service's device token here.
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& deviceToken);
    void didReceiveRemoteNotification(const Json& userInfo);
    // No caller on Linux: a notification arriving while the application runs, with a completion to call when handled.
    void didReceiveRemoteNotification(const Json& userInfo, const std::function<void(FetchResult)>& completionHandler);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription);
    void applicationDidBecomeActive();

private:
    Application& m_application;
    PushService& m_pushService;
    ShareAggregator& m_shareAggregator;
    // Held from construction until the launch hands them on.
    std::optional<LaunchSettings> m_launchSettings;
};

} // namespace webshell
