/*
 * Turns the page's share request, a JSON object written as text, into one share through the
 * aggregator. The request's type picks the target, and its title, url and content go through as
 * optional texts. The same URL is set for every platform that takes one. The result is only
 * logged, and only response code 200 is logged as a success.
 */
#include "shell/sharing.h"

#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/images/image_library.h"
#include "platform/share/share_aggregator.h"
#include "shell/page_json.h"

namespace webshell {

namespace {

constexpr char kSharePictureName[] = "1024-102429";
constexpr std::int32_t kShareSentCode = 200;

// The aggregator's name of the target that the page's `type` chooses.
std::string shareTarget(const Json* type)
{
    if (type && type->is_string()) {
        const auto& value = type->get_ref<const std::string&>();
        if (value == "UMShareToWechatSession")
            return "wxsession";
        if (value == "UMShareToWechatTimeline")
            return "wxtimeline";
        if (value == "UMShareToSina")
            return "sina";
    }
    // A missing type, a type that is not text, and any unlisted name all fall back to qq.
    return "qq";
}

std::optional<std::string> textMember(const OptionalJson& object, const char* name)
{
    const Json* value = findMember(object, name);
    // A member that exists but is not text is treated as if it were absent.
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

Sharing::Sharing(ShareAggregator& aggregator, ImageLibrary& imageLibrary)
    : m_aggregator(aggregator)
    , m_imageLibrary(imageLibrary)
{
}

void Sharing::shareWithRequestData(const OptionalJson& data)
{
    const OptionalJson request = readJSONText(data);
    consoleLog("收到的数据" + formatLogValue(describe(request)));
    UMShareWithMode(shareTarget(findMember(request, "type")), textMember(request, "title"), textMember(request, "url"),
        textMember(request, "content"));
}

void Sharing::UMShareWithMode(const std::string& target, const std::optional<std::string>& title,
    const std::optional<std::string>& URL, const std::optional<std::string>& content)
{
    ShareAggregator& aggregator = m_aggregator;
    // Every setter is called on each share with the new values, absent ones included.
    aggregator.setShareTitle(title);
    aggregator.setWechatSessionURL(URL);
    aggregator.setWechatTimelineURL(URL);
    aggregator.setQQURL(URL);
    // The target list always has exactly one entry, and the picture is the same for every share.
    aggregator.postShare({ target }, content, m_imageLibrary.imageNamed(kSharePictureName),
        [](const ShareAggregator::ShareResult& result) {
            if (result.responseCode == kShareSentCode)
                consoleLog("分享成功！");
        });
}

} // namespace webshell
