#pragma once

#include "platform/http/web_origin.h"

#include <string>

namespace webshell {

// Where the settings file keeps the backend's origin, as messages name it.
inline constexpr char kBackendOriginSetting[] = "[backend] origin";

// The installation's settings, read from its settings file and handed at
// launch to the parts that keep them (the push service, the share aggregator,
// the screen); nothing else holds them after launch. None of them is ever
// logged, except the backend's origin, which is no secret.
struct LaunchSettings {
    // Scheme, host and port of the backend, e.g. http://127.0.0.1:8080.
    WebOrigin backendOrigin;

    struct Push {
        std::string appKey;
        std::string brokerHost;
        int brokerPort = 1883;
    } push;

    struct Share {
        std::string appKey;
        std::string wechatAppId;
        std::string wechatAppSecret;
        std::string defaultShareLink;
        std::string qqAppId;
        std::string qqAppKey;
        std::string sinaAppKey;
        std::string sinaAppSecret;
        std::string sinaRedirectURL;
    } share;
};

} // namespace webshell
