#include "shell/bridge/bridge_log.h"

#include "platform/console.h"

#include <atomic>
#include <string>

namespace webshell {

namespace {

std::atomic<bool> s_loggingEnabled = false;

// Counts characters, not bytes, and never cuts a UTF-8 sequence in two.
std::string cutToLimit(std::string_view text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == kPageBridgeLogLimit)
            return std::string(text.substr(0, i)) + " [...]";
    }
    return std::string(text);
}

void logMessage(std::string_view action, std::string_view text)
{
    consoleLog("ShellBridge " + std::string(action) + ": " + cutToLimit(text));
}

} // namespace

void setPageBridgeLoggingEnabled(bool enabled)
{
    s_loggingEnabled = enabled;
}

void logSentMessage(std::string_view messageJSON)
{
    if (s_loggingEnabled)
        logMessage("SEND", messageJSON);
}

void logReceivedMessage(const Json& message)
{
    if (s_loggingEnabled)
        logMessage("RCVD", message.dump(2, ' ', false, Json::error_handler_t::replace));
}

} // namespace webshell
