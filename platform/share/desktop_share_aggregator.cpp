/*
 * Shares content by handing it to the target's desktop application through a URL and waiting for
 * that application to answer through the shell's own URL scheme. The setters fill m_configuration,
 * which postShare reads. postShare checks, in order, the target, its credentials, the callback
 * scheme, the installed application, the card and the picture. It then records a PendingShare
 * under a fresh id and launches. handleOpenURL matches an incoming URL against that pending share,
 * shows the result and posts the completion to the main loop. User-facing problems go to alerts or
 * toasts, and configuration problems go to the console only.
 */
#include "platform/share/desktop_share_aggregator.h"

#include "platform/app/console.h"
#include "platform/app/main_loop.h"
#include "platform/share/share_callback.h"
#include "platform/share/share_card.h"
#include "platform/text/text_case.h"
#include "platform/ui/alert_presenter.h"
#include "platform/ui/toast_presenter.h"

namespace webshell {

namespace {

// Codes from the answer URL: success for every target, and cancellation, which only picks the Sina
// toast.
constexpr std::int32_t kSuccessCode = 200;
constexpr std::int32_t kCancelledCode = 5052;

constexpr char kAlertTitle[] = "提示";
constexpr char kConfirmButton[] = "确定";
constexpr char kSucceeded[] = "分享成功";
constexpr char kFailed[] = "分享失败";
constexpr char kCancelled[] = "分享已取消";
constexpr char kWeChatSendFailed[] = "发送失败";
constexpr char kQQFailed[] = "分享到QQ失败";
constexpr char kEmptyContent[] = "分享内容不能为空";

std::string notInstalledMessage(ShareService service)
{
    switch (service) {
    case ShareService::WeChat:
        return "没有安装微信";
    case ShareService::QQ:
        return "没有安装QQ";
    case ShareService::Sina:
        return "没有安装微博";
    }
    // Reached only for a value outside the enumerators, giving an empty message.
    return {};
}

std::string serviceName(ShareService service)
{
    switch (service) {
    case ShareService::WeChat:
        return "微信";
    case ShareService::QQ:
        return "QQ";
    case ShareService::Sina:
        return "新浪微博";
    }
    return {};
}

} // namespace

DesktopShareAggregator::DesktopShareAggregator(
    std::unique_ptr<ShareLauncher> launcher, AlertPresenter& alerts, ToastPresenter& toasts, MainLoop& mainLoop)
    : m_launcher(std::move(launcher))
    , m_alerts(alerts)
    , m_toasts(toasts)
    , m_mainLoop(mainLoop)
{
}

DesktopShareAggregator::~DesktopShareAggregator() = default;

void DesktopShareAggregator::setAppKey(const std::string&)
{
    // The key only identifies the installation to a hosted aggregator; a
    // desktop hands each share to the target's application directly.
}

// Replaces the whole entry, so the last call wins.
void DesktopShareAggregator::setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url)
{
    m_configuration.wechat = { appId, appSecret, url };
}

void DesktopShareAggregator::setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url)
{
    m_configuration.qq = { appId, appKey, url };
}

void DesktopShareAggregator::openNewSinaSSOWithAppKey(
    const std::string& appKey, const std::string& secret, const std::string& redirectURL)
{
    m_configuration.sina = { appKey, secret, redirectURL };
}

void DesktopShareAggregator::hideNotInstallPlatforms(const std::vector<std::string>&)
{
    // The aggregator shows no share menu of its own, so there is nothing to
    // hide; a target whose application is missing is told at share time.
}

void DesktopShareAggregator::setShareTitle(const std::optional<std::string>& title)
{
    m_configuration.title = title;
}

void DesktopShareAggregator::setWechatSessionURL(const std::optional<std::string>& url)
{
    m_configuration.wechatSessionURL = url;
}

void DesktopShareAggregator::setWechatTimelineURL(const std::optional<std::string>& url)
{
    m_configuration.wechatTimelineURL = url;
}

void DesktopShareAggregator::setQQURL(const std::optional<std::string>& url)
{
    m_configuration.qqURL = url;
}

void DesktopShareAggregator::postShare(const std::vector<std::string>& targets,
    const std::optional<std::string>& content, const std::optional<Image>& image, Completion completion)
{
    // Only the latest share waits for its answer, whether or not it gets as
    // far as the target's application.
    m_pending.reset();

    // Anything other than exactly one known target is only logged. The completion is dropped, and
    // the earlier pending share is already gone.
    const auto service = targets.size() == 1 ? serviceOfTarget(targets.front()) : std::nullopt;
    if (!service) {
        consoleLog("分享：没有这个分享平台的配置");
        return;
    }
    const std::string& target = targets.front();

    if (!hasCredentials(*service, m_configuration)) {
        consoleLog("分享：没有设置" + serviceName(*service) + "的应用标识");
        return;
    }
    const auto scheme = callbackScheme(*service, m_configuration);
    // The callback scheme must be one the shell itself handles, or the answer could never come
    // back. QQ treats a missing scheme as a missing application, while the other targets only log
    // it.
    if (!scheme || !m_launcher->isOwnScheme(*scheme)) {
        if (*service == ShareService::QQ) {
            showAlert(notInstalledMessage(*service));
            return;
        }
        consoleLog("分享：本应用没有登记" + serviceName(*service) + "的回调协议");
        return;
    }
    const std::string applicationScheme(targetApplicationScheme(*service));
    // The target application's own scheme must have a handler; otherwise the user is told the
    // application is not installed.
    if (!m_launcher->isSchemeHandled(applicationScheme)) {
        showAlert(notInstalledMessage(*service));
        return;
    }

    // A card with empty content alerts the user; the other problem, a missing default QQ link, is
    // only logged.
    const ShareCardOutcome outcome = buildShareCard(target, m_configuration, content, image.has_value());
    if (const auto* problem = std::get_if<ShareCardProblem>(&outcome)) {
        if (*problem == ShareCardProblem::EmptyContent)
            showAlert(kEmptyContent);
        else
            consoleLog("分享：没有设置QQ的默认分享链接");
        return;
    }
    const ShareCard& card = std::get<ShareCard>(outcome);

    std::optional<std::string> picturePath;
    // A positive pictureMaxSide means the card carries a picture, which is stored as a PNG named
    // after the target. If that fails, the hand-over failure is shown and nothing is left pending.
    if (card.pictureMaxSide > 0) {
        picturePath = m_launcher->storePicture(*image, card.pictureMaxSide, "share-" + target + ".png");
        if (!picturePath) {
            consoleLog("分享：无法保存分享图片");
            showHandOverFailure(*service);
            return;
        }
    }

    // Ids keep a late launch report from clearing a newer share. Example: share 1 launches, share
    // 2 is posted, then launch 1 fails; m_pending->id is 2, so share 2 keeps waiting, though the
    // failure message still shows.
    const std::uint64_t shareId = ++m_lastShareId;
    m_pending = PendingShare { shareId, *service, *scheme, std::move(completion) };
    const ShareService launchedService = *service;
    m_launcher->launch(handOverURL(card, applicationScheme, picturePath, *scheme + "://share"),
        [this, shareId, launchedService](bool launched) {
            // A successful launch leaves the share pending until its answer URL arrives.
            if (launched)
                return;
            if (m_pending && m_pending->id == shareId)
                m_pending.reset();
            showHandOverFailure(launchedService);
        });
}

bool DesktopShareAggregator::handleOpenURL(const std::string& url)
{
    // Any local program can open a URL with the shell, so only the waiting
    // share's own answer ends the wait; anything else leaves it waiting for
    // that answer.
    const auto answer = parseShareCallbackURL(url);
    // The scheme is compared ignoring ASCII case. Returning false leaves the URL to other
    // handlers.
    if (!m_pending || !answer || !equalsIgnoringASCIICase(answer->scheme, m_pending->callbackScheme))
        return false;
    // Cleared before anything else runs, so a repeated answer URL is refused.
    PendingShare pending = std::move(*m_pending);
    m_pending.reset();

    showResult(pending.service, answer->code);
    if (pending.completion) {
        // The completion runs later on the main loop, not inside handleOpenURL.
        m_mainLoop.post(
            [completion = std::move(pending.completion), code = answer->code] { completion(ShareResult { code }); });
    }
    return true;
}

void DesktopShareAggregator::showHandOverFailure(ShareService service)
{
    // WeChat and Sina get a toast, while QQ gets a modal alert.
    switch (service) {
    case ShareService::WeChat:
        m_toasts.showToast(kWeChatSendFailed);
        return;
    case ShareService::QQ:
        showAlert(kQQFailed);
        return;
    case ShareService::Sina:
        m_toasts.showToast(kFailed);
        return;
    }
}

void DesktopShareAggregator::showResult(ShareService service, std::int32_t code)
{
    // Success gets a toast for every target; other codes are shown only for Sina, as cancelled or
    // failed, and are silent for the rest.
    if (code == kSuccessCode) {
        m_toasts.showToast(kSucceeded);
        return;
    }
    if (service == ShareService::Sina)
        m_toasts.showToast(code == kCancelledCode ? kCancelled : kFailed);
}

void DesktopShareAggregator::showAlert(const std::string& message)
{
    m_alerts.showAlert(kAlertTitle, message, kConfirmButton);
}

} // namespace webshell
