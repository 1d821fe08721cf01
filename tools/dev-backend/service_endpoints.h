#pragma once

#include "tools/dev-backend/dev_backend.h"

namespace webshell::devbackend {

// The endpoints of the service that the shell uses: device registration, the
// user's home page and the image upload.
void addServiceEndpoints(DevBackend& backend);

} // namespace webshell::devbackend
