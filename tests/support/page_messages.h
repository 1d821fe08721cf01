#pragma once

#include "platform/json/json.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/script_literal.h"

#include <string>
#include <string_view>
#include <vector>

namespace webshell::testing {

inline constexpr std::string_view kDeliveryPrefix = "ShellBridge._handleMessageFromNative('";
inline constexpr std::string_view kDeliverySuffix = "');";

// The messages that these evaluated scripts deliver to the page, in order.
inline std::vector<Json> deliveredMessages(const std::vector<std::string>& evaluatedScripts)
{
    std::vector<Json> messages;
    for (const std::string& script : evaluatedScripts) {
        if (!script.starts_with(kDeliveryPrefix) || !script.ends_with(kDeliverySuffix))
            continue;
        const std::string_view literal = std::string_view(script).substr(
            kDeliveryPrefix.size(), script.size() - kDeliveryPrefix.size() - kDeliverySuffix.size());
        messages.push_back(Json::parse(decodeSingleQuotedLiteral(literal).value()));
    }
    return messages;
}

inline std::vector<Json> deliveredMessages(const FakeWebView& webView)
{
    return deliveredMessages(webView.evaluatedScripts);
}

} // namespace webshell::testing
