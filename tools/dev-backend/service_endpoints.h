#pragma once

#include "tools/dev-backend/dev_backend.h"

namespace webshell::devbackend {

// The endpoints of the service that the shell uses: device registration and
// the user's home page.
void addServiceEndpoints(DevBackend& backend);

}  // namespace webshell::devbackend
