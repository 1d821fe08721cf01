#pragma once

#include "platform/app/launch_settings.h"
#include "platform/app/window.h"
#include "platform/json/json.h"

#include <cstdint>
#include <functional>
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

    AppDelegate(
        Application& application, PushService& pushService, ShareAggregator& shareAggregator, LaunchSettings settings);

    // Set by the platform when it has built the window; not owned.
    Window* window = nullptr;

    bool didFinishLaunchingWithOptions(const OptionalJson& launchOptions);
    bool openURL(const std::string& url, const std::string& sourceApplication, const OptionalJson& annotation);
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& deviceToken);
    void didReceiveRemoteNotification(const Json& userInfo);
    void didReceiveRemoteNotification(const Json& userInfo, const std::function<void(FetchResult)>& completionHandler);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription);
    void applicationDidBecomeActive();

private:
    Application& m_application;
    PushService& m_pushService;
    ShareAggregator& m_shareAggregator;
    LaunchSettings m_settings;
};

} // namespace webshell
