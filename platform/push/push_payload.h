#pragma once

#include "platform/json/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// A custom message for the application, delivered over the push service's
// own connection: {"content": text, "title": text, "content_type": text,
// "extras": object}, all but "content" optional.
struct CustomMessage {
    std::string content;
    std::optional<std::string> title;
    std::optional<std::string> contentType;
    std::optional<Json> extras;

    // The data of the custom-message notification: the members present.
    Json userInfo() const;
};

// A notification for the user: {"alert": text, "title": text, ...}; "alert"
// is required, "title" optional, and any other member is the sender's and
// travels with the payload.
struct RemoteNotification {
    std::string alert;
    std::optional<std::string> title;
    Json payload;
};

// Payloads larger than this are refused, like those nested deeper than the
// JSON reader allows: the shell writes what it receives to its log, and that
// must stay bounded.
inline constexpr std::size_t kMaximumPayloadBytes = 64 * 1024;

// Decoders of what arrives from the network: any bytes give either a value
// or nothing, never an exception.
std::optional<CustomMessage> decodeCustomMessage(std::string_view payload) noexcept;
std::optional<RemoteNotification> decodeRemoteNotification(std::string_view payload) noexcept;

} // namespace webshell
