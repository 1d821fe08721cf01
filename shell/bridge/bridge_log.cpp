/*
 * Writes bridge messages to the console, tagged SEND or RCVD, only while a process-wide flag is
 * on.
 */
#include "shell/bridge/bridge_log.h"

#include "platform/console.h"
#include "platform/log_value.h"

#include <atomic>
#include <string>

namespace webshell {

namespace {

// Atomic, so setting and reading the flag from different threads do not race.
std::atomic<bool> s_loggingEnabled = false;

void logMessage(std::string_view action, std::string_view text, LogLineFeeds lineFeeds = LogLineFeeds::Escaped)
{
    consoleLog("ShellBridge " + std::string(action) + ": " + formatLogValue(text, lineFeeds));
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
    // Two-space indents, invalid UTF-8 replaced instead of throwing, and line feeds kept.
    if (s_loggingEnabled)
        logMessage("RCVD", message.dump(2, ' ', false, Json::error_handler_t::replace), LogLineFeeds::Kept);
}

} // namespace webshell
