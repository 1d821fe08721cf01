#include "shell/backend.h"

namespace webshell {

std::string backendBaseURL(const std::string& origin)
{
    return origin + kBackendAPIPath;
}

} // namespace webshell
