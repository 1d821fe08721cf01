#pragma once

#include "platform/web_origin.h"

#include <string>

namespace webshell {

// The backend's API root under its origin.
inline constexpr char kBackendAPIPath[] = "/pellimora/index.php/Api/";

// The backend base URL: the configured origin followed by the API path.
std::string backendBaseURL(const WebOrigin& origin);

} // namespace webshell
