#pragma once

#include "platform/json.h"

#include <string_view>

namespace webshell {

// The message log of every page bridge in the process: off unless turned on,
// and never turned on by the shell itself.
void setPageBridgeLoggingEnabled(bool enabled);

// "SEND" with the compact text of an outgoing message.
void logSentMessage(std::string_view messageJSON);
// "RCVD" with a message object from the page, pretty-printed.
void logReceivedMessage(const Json& message);

} // namespace webshell
