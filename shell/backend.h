#pragma once

#include <string>

namespace webshell {

// The backend's API root under its origin.
inline constexpr char kBackendAPIPath[] = "/pellimora/index.php/Api/";

// The backend base URL: the configured origin followed by the API path.
std::string backendBaseURL(const std::string& origin);

} // namespace webshell
