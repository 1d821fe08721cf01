#pragma once

#include "platform/json/json.h"

#include <optional>
#include <string>

namespace webshell {

class ImageLibrary;
class ShareAggregator;

// Shares what the page asks to share, with the application's share picture,
// through the share aggregator.
class Sharing final {
public:
    Sharing(ShareAggregator& aggregator, ImageLibrary& imageLibrary);

    // The "UMShareWithMode" handler's work once it has answered the page.
    void shareWithRequestData(const OptionalJson& data);
    void UMShareWithMode(const std::string& target, const std::optional<std::string>& title,
        const std::optional<std::string>& URL, const std::optional<std::string>& content);

private:
    ShareAggregator& m_aggregator;
    ImageLibrary& m_imageLibrary;
};

} // namespace webshell
