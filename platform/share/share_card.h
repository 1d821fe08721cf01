#pragma once

#include "platform/share/share_configuration.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace webshell {

// What one target's application receives for one share.
struct ShareCard {
    enum class Kind {
        // WeChat: title, description, link and a thumbnail.
        Link,
        // QQ: title, description, link and a preview image.
        News,
        // Sina Weibo: the text and the picture.
        Post,
        // Any target without the picture: the text alone.
        Text,
    };

    std::string target;
    Kind kind = Kind::Text;
    std::string title;
    std::string description;
    std::string link;
    std::string text;
    // The longest side of the picture handed over; 0 when there is none.
    int pictureMaxSide = 0;

    bool operator==(const ShareCard&) const = default;
};

// Why a share cannot be handed over at all.
enum class ShareCardProblem {
    // The name is none of the aggregator's targets.
    UnknownTarget,
    // QQ takes no share without a picture and without a text.
    EmptyContent,
    // QQ takes no picture share when no default link was given at launch.
    MissingQQLink,
};

using ShareCardOutcome = std::variant<ShareCard, ShareCardProblem>;

// Builds the card for the target (an aggregator target name) from the configuration's title and links, the text, and
// whether the share picture goes with it.
ShareCardOutcome buildShareCard(std::string_view target, const ShareConfiguration& configuration,
    const std::optional<std::string>& content, bool withPicture);

// The URL that opens the target's application with the card; see README.md
// beside this file.
std::string handOverURL(const ShareCard& card, std::string_view applicationScheme,
    const std::optional<std::string>& picturePath, std::string_view callbackURL);

} // namespace webshell
