#include "shell/app_delegate.h"

namespace webshell {

AppDelegate::AppDelegate(Application& application, PushService& pushService, ShareAggregator& shareAggregator,
                         LaunchSettings settings)
    : m_application(application)
    , m_pushService(pushService)
    , m_shareAggregator(shareAggregator)
    , m_settings(std::move(settings))
{
}

}  // namespace webshell
