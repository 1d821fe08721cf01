/*
 * Maps aggregator target names to their services and checks whether each service has its
 * credentials. It also derives the scheme under which each service's application calls back, and
 * names the scheme that opens that application. The callback scheme is built from the credentials
 * and must pass the scheme grammar.
 */
#include "platform/share/share_configuration.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace webshell {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
bool isValidScheme(std::string_view scheme)
{
    // An empty scheme or one that starts with a non-letter is invalid. After that, every character
    // must be allowed.
    if (scheme.empty() || !isAsciiLetter(scheme.front()))
        return false;
    return std::all_of(scheme.begin(), scheme.end(),
        [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.'; });
}

std::optional<std::string> qqCallbackScheme(const std::string& appId)
{
    // Requiring digits only keeps "-" and "+" away from from_chars, and an empty identifier is
    // refused.
    if (appId.empty() || !std::all_of(appId.begin(), appId.end(), isAsciiDigit))
        return std::nullopt;
    std::uint32_t number = 0;
    // The identifier must fit in 32 bits, so "4294967296" gives nothing.
    const auto [end, error] = std::from_chars(appId.data(), appId.data() + appId.size(), number);
    if (error != std::errc() || end != appId.data() + appId.size())
        return std::nullopt;
    // Nine bytes hold eight hexadecimal digits and the terminator. Any 32-bit value fits, so "1"
    // gives "QQ00000001" and "255" gives "QQ000000FF".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(number));
    return "QQ" + std::string(digits);
}

} // namespace

std::optional<ShareService> serviceOfTarget(std::string_view target)
{
    if (target == "wxsession" || target == "wxtimeline")
        return ShareService::WeChat;
    if (target == "qq")
        return ShareService::QQ;
    if (target == "sina")
        return ShareService::Sina;
    return std::nullopt;
}

bool hasCredentials(ShareService service, const ShareConfiguration& configuration)
{
    switch (service) {
    case ShareService::WeChat:
        return !configuration.wechat.appId.empty() && !configuration.wechat.appSecret.empty();
    case ShareService::QQ:
        return !configuration.qq.appId.empty() && !configuration.qq.appKey.empty();
    case ShareService::Sina:
        return !configuration.sina.appKey.empty() && !configuration.sina.appSecret.empty();
    }
    return false;
}

std::optional<std::string> callbackScheme(ShareService service, const ShareConfiguration& configuration)
{
    switch (service) {
    case ShareService::WeChat: {
        const std::string& appId = configuration.wechat.appId;
        // The identifier must start with "wx" and have more after it: "wx" alone is refused, and
        // so is "wx_a" because "_" is not a scheme character.
        if (appId.rfind("wx", 0) != 0 || appId.size() == 2 || !isValidScheme(appId))
            return std::nullopt;
        return appId;
    }
    case ShareService::QQ:
        return qqCallbackScheme(configuration.qq.appId);
    case ShareService::Sina: {
        if (configuration.sina.appKey.empty())
            return std::nullopt;
        // The "wb" prefix supplies a leading letter, so only the key's own characters can fail.
        // For example, "123" gives "wb123".
        std::string scheme = "wb" + configuration.sina.appKey;
        if (!isValidScheme(scheme))
            return std::nullopt;
        return scheme;
    }
    }
    return std::nullopt;
}

std::string_view targetApplicationScheme(ShareService service)
{
    switch (service) {
    case ShareService::WeChat:
        return "weixin";
    case ShareService::QQ:
        return "mqqapi";
    case ShareService::Sina:
        return "sinaweibo";
    }
    return {};
}

} // namespace webshell
