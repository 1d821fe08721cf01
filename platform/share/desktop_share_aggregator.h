/*
 * The desktop form of the share aggregator, built from an owned launcher and the alert, toast and
 * main-loop objects it is given. The configuration setters fill one ShareConfiguration, and
 * postShare reads it for each share. The optional m_pending holds at most one waiting share with
 * its completion. handleOpenURL is meant to answer that share.
 */
#pragma once

#include "platform/share/share_aggregator.h"
#include "platform/share/share_configuration.h"
#include "platform/share/share_launcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace webshell {

// Only references to these types are held, so declaring them is enough here.
class AlertPresenter;
class MainLoop;
class ToastPresenter;

// The share aggregator on a desktop: it opens the target's application with
// the share and waits for that application to call the shell back.
class DesktopShareAggregator final : public ShareAggregator {
public:
    // Takes ownership of the launcher. The presenters and the main loop are kept by reference, so
    // each of them must outlive the aggregator.
    DesktopShareAggregator(
        std::unique_ptr<ShareLauncher> launcher, AlertPresenter& alerts, ToastPresenter& toasts, MainLoop& mainLoop);
    ~DesktopShareAggregator() override;

    // Copying is disabled: the launcher is owned uniquely, and a copy would share the pending
    // completion.
    DesktopShareAggregator(const DesktopShareAggregator&) = delete;
    DesktopShareAggregator& operator=(const DesktopShareAggregator&) = delete;

    void setAppKey(const std::string& appKey) override;
    void setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url) override;
    void setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url) override;
    void openNewSinaSSOWithAppKey(
        const std::string& appKey, const std::string& secret, const std::string& redirectURL) override;
    void hideNotInstallPlatforms(const std::vector<std::string>& targets) override;

    void setShareTitle(const std::optional<std::string>& title) override;
    void setWechatSessionURL(const std::optional<std::string>& url) override;
    void setWechatTimelineURL(const std::optional<std::string>& url) override;
    void setQQURL(const std::optional<std::string>& url) override;

    void postShare(const std::vector<std::string>& targets, const std::optional<std::string>& content,
        const std::optional<Image>& image, Completion completion) override;

    bool handleOpenURL(const std::string& url) override;

private:
    // The share whose target's application was opened last.
    struct PendingShare {
        // Defaults to 0, the same value that m_lastShareId starts from.
        std::uint64_t id = 0;
        ShareService service = ShareService::QQ;
        std::string callbackScheme;
        Completion completion;
    };

    void showHandOverFailure(ShareService service);
    void showResult(ShareService service, std::int32_t code);
    void showAlert(const std::string& message);

    std::unique_ptr<ShareLauncher> m_launcher;
    AlertPresenter& m_alerts;
    ToastPresenter& m_toasts;
    MainLoop& m_mainLoop;
    // Gathers what the setters pass. The interface says nothing clears the per-share title and
    // links.
    ShareConfiguration m_configuration;
    // An optional, so no more than one share waits at a time. This matches the interface's rule
    // that only the latest completion waits.
    std::optional<PendingShare> m_pending;
    std::uint64_t m_lastShareId = 0;
};

} // namespace webshell
