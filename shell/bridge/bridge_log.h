#pragma once

#include "platform/json.h"

#include <cstddef>
#include <string_view>

namespace webshell {

// The message log of every page bridge in the process: off unless turned on,
// and never turned on by the shell itself.
void setPageBridgeLoggingEnabled(bool enabled);

// Longer texts are cut to this many characters in the log.
inline constexpr std::size_t kPageBridgeLogLimit = 500;

// "SEND" with the compact text of an outgoing message.
void logSentMessage(std::string_view messageJSON);
// "RCVD" with a message object from the page, pretty-printed.
void logReceivedMessage(const Json& message);

} // namespace webshell
