#pragma once

// Services whose Linux implementations are under way. Each answers "not
// available" and does nothing; each goes away when its implementation lands.

#include "platform/share_aggregator.h"

namespace webshell {

class PendingShareAggregator final : public ShareAggregator {
public:
    void setAppKey(const std::string&) override { }
    void setWXAppId(const std::string&, const std::string&, const std::string&) override { }
    void setQQWithAppId(const std::string&, const std::string&, const std::string&) override { }
    void openNewSinaSSOWithAppKey(const std::string&, const std::string&, const std::string&) override { }
    void hideNotInstallPlatforms(const std::vector<std::string>&) override { }
    void setShareTitle(const std::optional<std::string>&) override { }
    void setWechatSessionURL(const std::optional<std::string>&) override { }
    void setWechatTimelineURL(const std::optional<std::string>&) override { }
    void setQQURL(const std::optional<std::string>&) override { }
    void postShare(const std::vector<std::string>&, const std::optional<std::string>&, const std::optional<Image>&,
        Completion) override
    {
    }
    bool handleOpenURL(const std::string&) override { return false; }
};

} // namespace webshell
