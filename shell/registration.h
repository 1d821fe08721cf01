#pragma once

#include "platform/json.h"

#include <optional>
#include <string>

namespace webshell {

// The credential-store item that keeps the device identifier.
inline constexpr char kDeviceIdentifierService[] = "ghs.mnfdtjqsj.bbce";
inline constexpr char kDeviceIdentifierAccount[] = "UUID";

// The preferences key of the user id.
inline constexpr char kUserPreferenceKey[] = "user";

// The registration request's URL; a missing advertising identifier is
// written as "(null)". A device without an identifier is not registered.
std::string registrationURL(const std::string& baseURL, const std::string& deviceIdentifier,
    const std::optional<std::string>& advertisingIdentifier);

// Whether a registration answer's `status` counts as 1: a number whose integer
// part is 1 (true included), or a text that begins, after optional white space
// and sign, with a decimal integer equal to 1.
bool registrationStatusIsOne(const OptionalJson& answer);

// The user's home page. The user id is written as one escaped path segment,
// so that no user id can leave Home/index/user_id/.
std::string homePageURL(const std::string& baseURL, const std::string& userId);

} // namespace webshell
