#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// The three services behind the aggregator; WeChat serves two targets.
enum class ShareService { WeChat, QQ, Sina };

// The service of an aggregator target name ("wxsession", "wxtimeline", "qq",
// "sina"); nothing for any other name.
std::optional<ShareService> serviceOfTarget(std::string_view target);

// What the aggregator uses of what it has been told: the credentials from
// launch and the values of the latest share. An empty credential was never
// given.
struct ShareConfiguration {
    struct {
        std::string appId;
        std::string appSecret;
        std::string defaultURL;
    } wechat;
    struct {
        std::string appId;
        std::string appKey;
        std::string defaultURL;
    } qq;
    struct {
        std::string appKey;
        std::string appSecret;
        std::string redirectURL;
    } sina;

    std::optional<std::string> title;
    std::optional<std::string> wechatSessionURL;
    std::optional<std::string> wechatTimelineURL;
    std::optional<std::string> qqURL;
};

// Whether the service has the credentials it needs to take a share.
bool hasCredentials(ShareService service, const ShareConfiguration& configuration);

// The scheme under which the service's application calls the shell back: the
// WeChat identifier itself (it begins with "wx"), "QQ" and the QQ identifier
// as eight upper-case hexadecimal digits, "wb" and the Sina Weibo key. Nothing
// when the credentials give no valid scheme.
std::optional<std::string> callbackScheme(ShareService service, const ShareConfiguration& configuration);

// The scheme under which the service's own application is opened.
std::string_view targetApplicationScheme(ShareService service);

} // namespace webshell
