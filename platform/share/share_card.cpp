/*
 * Turns one share into what a target's application receives and into the URL that opens that
 * application. buildShareCard maps the target name to its service and hands off to the WeChat, QQ
 * or Sina builder. Each builder chooses the card kind from whether the picture goes along, and
 * fills the title and link from the configuration with fallbacks. handOverURL then writes the card
 * as percent-encoded query members in a fixed order, with the callback last.
 */
#include "platform/share/share_card.h"

#include "platform/http/percent_encoding.h"

#include <cstddef>

namespace webshell {

namespace {

// WeChat shows a link card's title on one or two lines.
constexpr std::size_t kWeChatTitleFromTextLength = 40;
// These constants become the cards' pictureMaxSide. handOverURL adds a picture only when that
// value is above 0.
constexpr int kWeChatThumbnailSide = 200;
constexpr int kQQPreviewSide = 512;
constexpr int kFullPicture = 1024;
// QQ puts a title on every news card; this one stands in when the share has
// neither a title nor a text.
constexpr char kQQDefaultTitle[] = "分享";

// The first characters of a UTF-8 text, never cutting one in two.
std::string leadingCharacters(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    std::size_t characters = 0;
    while (end < text.size()) {
        // A byte whose top bits are not 10 starts a character. For "aé" (61 C3 A9) with a count of
        // 1, the loop stops at C3 and returns "a". A count beyond the length returns the whole
        // text.
        const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        // The post-increment breaks at the start of character count+1, so end sits just before it.
        // A count of 0 gives "".
        if (startsCharacter && characters++ == count)
            break;
        ++end;
    }
    return text.substr(0, end);
}

// An empty value gives a card nothing to show, so it counts as none.
std::optional<std::string> nonEmpty(const std::optional<std::string>& value)
{
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

std::string_view kindName(ShareCard::Kind kind)
{
    switch (kind) {
    case ShareCard::Kind::Link:
        return "link";
    case ShareCard::Kind::News:
        return "news";
    case ShareCard::Kind::Post:
        return "post";
    case ShareCard::Kind::Text:
        return "text";
    }
    // Reached only for a value outside the listed kinds, and then gives an empty name.
    return {};
}

ShareCard wechatCard(
    std::string_view target, const ShareConfiguration& configuration, const std::string& text, bool withPicture)
{
    ShareCard card;
    card.target = std::string(target);
    // Unlike QQ, WeChat takes a text card even when the text is empty.
    if (!withPicture) {
        card.kind = ShareCard::Kind::Text;
        card.text = text;
        return card;
    }
    // Any WeChat target other than "wxsession" takes the timeline link. buildShareCard sends only
    // "wxsession" or "wxtimeline" here.
    const auto& link = target == "wxsession" ? configuration.wechatSessionURL : configuration.wechatTimelineURL;
    card.kind = ShareCard::Kind::Link;
    // With no title set, the first 40 characters of the text become the title.
    card.title = nonEmpty(configuration.title).value_or(leadingCharacters(text, kWeChatTitleFromTextLength));
    card.description = text;
    card.link = nonEmpty(link).value_or(configuration.wechat.defaultURL);
    card.pictureMaxSide = kWeChatThumbnailSide;
    return card;
}

ShareCardOutcome qqCard(const ShareConfiguration& configuration, const std::string& text, bool withPicture)
{
    ShareCard card;
    card.target = "qq";
    if (!withPicture) {
        // With no picture and no text there is nothing to send, so QQ refuses the share.
        if (text.empty())
            return ShareCardProblem::EmptyContent;
        card.kind = ShareCard::Kind::Text;
        card.text = text;
        return card;
    }
    // This is checked before qqURL, so a per-share link does not lift the rule.
    if (configuration.qq.defaultURL.empty())
        return ShareCardProblem::MissingQQLink;
    card.kind = ShareCard::Kind::News;
    // The title falls back to the whole text, which is not shortened as it is for WeChat, and then
    // to the default title.
    card.title = nonEmpty(configuration.title).value_or(text.empty() ? kQQDefaultTitle : text);
    card.description = text;
    card.link = nonEmpty(configuration.qqURL).value_or(configuration.qq.defaultURL);
    card.pictureMaxSide = kQQPreviewSide;
    return card;
}

ShareCard sinaCard(const std::string& text, bool withPicture)
{
    ShareCard card;
    card.target = "sina";
    card.kind = withPicture ? ShareCard::Kind::Post : ShareCard::Kind::Text;
    card.text = text;
    // Both Sina kinds carry the text. Only Post asks for a picture.
    card.pictureMaxSide = withPicture ? kFullPicture : 0;
    return card;
}

} // namespace

ShareCardOutcome buildShareCard(std::string_view target, const ShareConfiguration& configuration,
    const std::optional<std::string>& content, bool withPicture)
{
    const auto service = serviceOfTarget(target);
    if (!service)
        return ShareCardProblem::UnknownTarget;
    // Absent content is treated as empty text.
    const std::string text = content.value_or("");
    switch (*service) {
    case ShareService::WeChat:
        return wechatCard(target, configuration, text, withPicture);
    case ShareService::QQ:
        return qqCard(configuration, text, withPicture);
    case ShareService::Sina:
        return sinaCard(text, withPicture);
    }
    // Reached only for a service value outside the listed ones.
    return ShareCardProblem::UnknownTarget;
}

std::string handOverURL(const ShareCard& card, std::string_view applicationScheme,
    const std::optional<std::string>& picturePath, std::string_view callbackURL)
{
    // The URL ends in "?" at first, so add puts no "&" before the first member and puts one before
    // every later member.
    std::string url = std::string(applicationScheme) + "://share?";
    auto add = [&url](std::string_view key, std::string_view value) {
        if (url.back() != '?')
            url += '&';
        url += key;
        url += '=';
        // Only the values are encoded, because the keys are fixed literals.
        url += percentEncode(value);
    };
    add("target", card.target);
    add("kind", kindName(card.kind));
    // Link and News cards carry title, description and link. Post and Text cards carry the text.
    if (card.kind == ShareCard::Kind::Link || card.kind == ShareCard::Kind::News) {
        add("title", card.title);
        add("description", card.description);
        add("link", card.link);
    } else {
        add("text", card.text);
    }
    // Text cards keep a pictureMaxSide of 0, so they never get a picture even when a path is
    // given.
    if (card.pictureMaxSide > 0 && picturePath)
        add("picture", *picturePath);
    add("callback", callbackURL);
    return url;
}

} // namespace webshell
