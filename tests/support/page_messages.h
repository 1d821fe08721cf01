#pragma once

#include "platform/json.h"
#include "tests/support/doubles/fake_web_view.h"

#include <string>
#include <string_view>
#include <vector>

namespace webshell::testing {

inline constexpr std::string_view kDeliveryPrefix = "ShellBridge._handleMessageFromNative('";
inline constexpr std::string_view kDeliverySuffix = "');";

// What a script string literal between apostrophes evaluates to, for the
// escapes the bridge writes.
inline std::string evaluateScriptLiteral(std::string_view literal)
{
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            text += literal[i];
            continue;
        }
        const char escaped = literal[++i];
        switch (escaped) {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'f':
            text += '\f';
            break;
        case 'u':
            text += literal.substr(i + 1, 4) == "2028" ? "\u2028" : "\u2029";
            i += 4;
            break;
        default:
            text += escaped;
        }
    }
    return text;
}

// The messages that these evaluated scripts deliver to the page, in order.
inline std::vector<Json> deliveredMessages(const std::vector<std::string>& evaluatedScripts)
{
    std::vector<Json> messages;
    for (const std::string& script : evaluatedScripts) {
        if (!script.starts_with(kDeliveryPrefix) || !script.ends_with(kDeliverySuffix))
            continue;
        const std::string_view literal = std::string_view(script).substr(
            kDeliveryPrefix.size(), script.size() - kDeliveryPrefix.size() - kDeliverySuffix.size());
        messages.push_back(Json::parse(evaluateScriptLiteral(literal)));
    }
    return messages;
}

inline std::vector<Json> deliveredMessages(const FakeWebView& webView)
{
    return deliveredMessages(webView.evaluatedScripts);
}

} // namespace webshell::testing
