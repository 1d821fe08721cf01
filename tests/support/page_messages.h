/*
 * Picks the bridge messages out of scripts a fake web view evaluated, parsing each one's JSON
 * payload.
 */
#pragma once

#include "platform/json/json.h"
#include "tests/support/doubles/fake_web_view.h"

#include <string>
#include <vector>

namespace webshell::testing {

// The messages that these evaluated scripts deliver to the page, in order.
inline std::vector<Json> deliveredMessages(const std::vector<std::string>& evaluatedScripts)
{
    // The recorded-event text with an empty payload is the part every such script starts with;
    // whatever follows it is the message's JSON.
    const std::string prefix = recordedEvent("shellbridge:message", "");
    std::vector<Json> messages;
    for (const std::string& script : evaluatedScripts) {
        if (script.starts_with(prefix))
            messages.push_back(Json::parse(script.substr(prefix.size())));
    }
    return messages;
}

inline std::vector<Json> deliveredMessages(const FakeWebView& webView)
{
    return deliveredMessages(webView.evaluatedScripts);
}

} // namespace webshell::testing
