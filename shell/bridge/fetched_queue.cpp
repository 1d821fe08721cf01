#include "shell/bridge/fetched_queue.h"

#include "platform/console.h"
#include "platform/json_reader.h"

#include <string_view>

namespace webshell {

namespace {

enum class Surrogate { None, High, Low };

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What the \uXXXX escape at the start of the text holds; None for any other
// text, including an escape of a code unit that is no surrogate.
Surrogate surrogateEscape(std::string_view text)
{
    if (text.size() < 6 || text[0] != '\\' || text[1] != 'u' || (text[2] != 'd' && text[2] != 'D')
        || !isHexDigit(text[4]) || !isHexDigit(text[5]))
        return Surrogate::None;
    switch (text[3]) {
    case '8':
    case '9':
    case 'a':
    case 'A':
    case 'b':
    case 'B':
        return Surrogate::High;
    case 'c':
    case 'C':
    case 'd':
    case 'D':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
        return Surrogate::Low;
    default:
        return Surrogate::None;
    }
}

// A page's text may hold a lone UTF-16 surrogate, which JSON.stringify writes
// as a \u escape. No UTF-8 text can hold it, so the JSON reader refuses it,
// and with it the whole queue. Each one becomes U+FFFD instead, which costs
// that one character and nothing else. Every other escape is copied whole, so
// that the \u of an escaped backslash is never taken for an escape.
std::string withLoneSurrogatesReplaced(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            result += text[i++];
            continue;
        }
        const std::string_view rest = text.substr(i);
        const Surrogate surrogate = surrogateEscape(rest);
        if (surrogate == Surrogate::High && surrogateEscape(rest.substr(6)) == Surrogate::Low) {
            result += rest.substr(0, 12);
            i += 12;
        } else if (surrogate != Surrogate::None) {
            result += "\\ufffd";
            i += 6;
        } else {
            result += rest.substr(0, 2);
            i += 2;
        }
    }
    return result;
}

bool mayHoldSurrogateEscape(std::string_view text)
{
    return text.find("\\ud") != std::string_view::npos || text.find("\\uD") != std::string_view::npos;
}

} // namespace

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
    const std::optional<Json> queue = mayHoldSurrogateEscape(*fetchedText)
        ? readJSONObjectOrArray(withLoneSurrogatesReplaced(*fetchedText))
        : readJSONObjectOrArray(*fetchedText);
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
