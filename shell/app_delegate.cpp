/*
 * Configures the push service and the share aggregator once, from the settings held since
 * construction, and passes the platform's later events on to them. The launch consumes the
 * settings, so a second launch call does nothing and still returns true. Opened URLs go to the
 * aggregator, while device tokens and notifications go to the push service. Becoming active also
 * clears the application's icon badge.
 */
#include "shell/app_delegate.h"

#include "platform/app/application.h"
#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/push/push_service.h"
#include "platform/share/share_aggregator.h"

namespace webshell {

namespace {

constexpr char kPushChannel[] = "Publish channel";
constexpr bool kPushForProduction = true;
// Badge, sound and alert.
constexpr unsigned kNotificationTypes = 1 | 2 | 4;

} // namespace

AppDelegate::AppDelegate(
    Application& application, PushService& pushService, ShareAggregator& shareAggregator, LaunchSettings settings)
    : m_application(application)
    , m_pushService(pushService)
    , m_shareAggregator(shareAggregator)
    , m_launchSettings(std::move(settings))
{
}

bool AppDelegate::didFinishLaunchingWithOptions(const OptionalJson& launchOptions)
{
    // The platform launches once per process.
    if (!m_launchSettings)
        return true;
    // Moved out and then reset, so the delegate keeps no copy and any later launch stops at the
    // guard above.
    const LaunchSettings settings = std::move(*m_launchSettings);
    m_launchSettings.reset();

    const auto& share = settings.share;
    m_pushService.setup(launchOptions, settings.push.appKey, kPushChannel, kPushForProduction);
    m_pushService.registerForRemoteNotificationTypes(kNotificationTypes);
    m_shareAggregator.setAppKey(share.appKey);
    m_shareAggregator.setWXAppId(share.wechatAppId, share.wechatAppSecret, share.defaultShareLink);
    m_shareAggregator.setQQWithAppId(share.qqAppId, share.qqAppKey, share.defaultShareLink);
    m_shareAggregator.openNewSinaSSOWithAppKey(share.sinaAppKey, share.sinaAppSecret, share.sinaRedirectURL);
    m_shareAggregator.hideNotInstallPlatforms({ "qq", "sina", "wxsession", "wxtimeline" });
    return true;
}

bool AppDelegate::openURL(const std::string& url, const std::string&, const OptionalJson&)
{
    // The aggregator's answer becomes the platform's answer on whether the URL was handled.
    return m_shareAggregator.handleOpenURL(url);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& deviceToken)
{
    m_pushService.registerDeviceToken(deviceToken);
}

void AppDelegate::didReceiveRemoteNotification(const Json& userInfo)
{
    m_pushService.handleRemoteNotification(userInfo);
    consoleLog("11111111111");
}

void AppDelegate::didReceiveRemoteNotification(
    const Json& userInfo, const std::function<void(FetchResult)>& completionHandler)
{
    m_pushService.handleRemoteNotification(userInfo);
    // Reports new data every time, whatever the push service made of the notification.
    completionHandler(FetchResult::NewData);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& errorDescription)
{
    consoleLog("did Fail To Register For Remote Notifications With Error: " + formatLogValue(errorDescription));
}

void AppDelegate::applicationDidBecomeActive()
{
    // The badge is cleared both on the application and through the push service.
    m_application.setApplicationIconBadgeNumber(0);
    m_pushService.resetBadge();
}

} // namespace webshell
