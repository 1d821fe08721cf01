#pragma once

#include "platform/app/launch_settings.h"

#include <optional>
#include <string>

namespace webshell {

struct SettingsFileResult {
    // Present when the file could be used.
    std::optional<LaunchSettings> settings;
    // Otherwise one line that names the file and the key at fault; it never
    // holds a setting's value.
    std::string error;
};

// Reads the installation's settings: [backend] origin is required; every
// other key may be left out.
SettingsFileResult readSettingsFile(const std::string& path);

} // namespace webshell
