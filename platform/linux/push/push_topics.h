#pragma once

// The topics of the push protocol (see PROTOCOL.md). The application key,
// the registration id and the alias are checked before they get here, so
// none of them can hold "/", "+" or "#".

#include <string>

namespace webshell::push_topics {

inline std::string device(const std::string& appKey, const std::string& registrationID)
{
    return "push/" + appKey + "/device/" + registrationID;
}

inline std::string alias(const std::string& appKey, const std::string& alias)
{
    return "push/" + appKey + "/alias/" + alias;
}

// What the device publishes about itself, under its device topic.
inline constexpr char kRegistration[] = "/registration";
inline constexpr char kAlias[] = "/alias";
inline constexpr char kBadge[] = "/badge";
inline constexpr char kToken[] = "/token";
inline constexpr char kReceived[] = "/received";

// What the device receives, under its device topic and its alias topic.
inline constexpr char kMessage[] = "/message";
inline constexpr char kNotification[] = "/notification";

} // namespace webshell::push_topics
