#pragma once

#include <string>

namespace webshell {

// The installation's settings, read from its settings file. None of them is
// ever logged.
struct LaunchSettings {
    // Scheme, host and port of the backend, e.g. "http://127.0.0.1:8080".
    std::string backendOrigin;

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
