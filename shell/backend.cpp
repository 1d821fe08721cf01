/*
 * Joins the serialized backend origin and the fixed API path into one base URL.
 */
#include "shell/backend.h"

namespace webshell {

std::string backendBaseURL(const WebOrigin& origin)
{
    return serializedOrigin(origin) + kBackendAPIPath;
}

} // namespace webshell
