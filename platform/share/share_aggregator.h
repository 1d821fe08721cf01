#pragma once

#include "platform/images/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webshell {

// The social-share aggregator: one per process, WeChat, QQ and Sina Weibo
// behind it.
class ShareAggregator {
public:
    struct ShareResult {
        std::int32_t responseCode = 0;
    };
    using Completion = std::function<void(const ShareResult&)>;

    virtual ~ShareAggregator() = default;

    virtual void setAppKey(const std::string& appKey) = 0;
    virtual void setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url) = 0;
    virtual void setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url) = 0;
    virtual void openNewSinaSSOWithAppKey(
        const std::string& appKey, const std::string& secret, const std::string& redirectURL)
        = 0;
    virtual void hideNotInstallPlatforms(const std::vector<std::string>& targets) = 0;

    // Nothing clears the value.
    virtual void setShareTitle(const std::optional<std::string>& title) = 0;
    virtual void setWechatSessionURL(const std::optional<std::string>& url) = 0;
    virtual void setWechatTimelineURL(const std::optional<std::string>& url) = 0;
    virtual void setQQURL(const std::optional<std::string>& url) = 0;

    // Returns once the share has been handed over; the completion runs later
    // on the main loop, or never. Only the latest completion waits.
    virtual void postShare(const std::vector<std::string>& targets, const std::optional<std::string>& content,
        const std::optional<Image>& image, Completion completion)
        = 0;

    // Hands an incoming URL to the target whose application was opened last;
    // yes when it was that target's answer. Anything else gets no and leaves
    // the share waiting for its answer.
    virtual bool handleOpenURL(const std::string& url) = 0;
};

} // namespace webshell
