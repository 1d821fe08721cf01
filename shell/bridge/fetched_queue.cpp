#include "shell/bridge/fetched_queue.h"

#include "platform/console.h"
#include "platform/json_reader.h"

namespace webshell {

std::vector<Json> messagesOfFetchedQueue(const std::optional<std::string>& fetchedText)
{
    // A page without the bridge script, for one a page that has just
    // replaced the one that signalled, gives no text at all.
    if (!fetchedText || fetchedText->empty()) {
        consoleLog("ShellBridge: WARNING: the page's message queue came back empty");
        return {};
    }

    // The strict reader refuses nesting deep enough to overflow the stack
    // when the messages are copied or printed.
    const std::optional<Json> queue = readJSONObjectOrArray(*fetchedText);
    if (!queue || !queue->is_array())
        return {};

    std::vector<Json> messages;
    for (const Json& element : *queue) {
        if (!element.is_object()) {
            consoleLog("ShellBridge: WARNING: skipped a queued " + std::string(element.type_name())
                + " that is not a message: " + describe(element));
            continue;
        }
        messages.push_back(element);
    }
    return messages;
}

} // namespace webshell
