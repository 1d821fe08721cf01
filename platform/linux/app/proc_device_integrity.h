#pragma once

#include "platform/app/device_integrity_check.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace webshell {

// What the check reads about the running process.
struct ProcessIntegrityInputs {
    std::function<uid_t()> effectiveUserId;
    // The text of /proc/self/status; nothing when it cannot be read.
    std::function<std::optional<std::string>()> processStatus;
    // The value of an environment variable; nothing when it is not set.
    std::function<std::optional<std::string>(const char* name)> environmentVariable;
};

// Says yes when other code may read or change the shell's memory: the process
// runs with root privileges, a tracer (debugger) is attached to it, or the
// dynamic linker was told to preload libraries into it.
class ProcDeviceIntegrityCheck final : public DeviceIntegrityCheck {
public:
    // Reads the running process.
    ProcDeviceIntegrityCheck();
    explicit ProcDeviceIntegrityCheck(ProcessIntegrityInputs inputs);

    bool isCompromised() const override;

private:
    ProcessIntegrityInputs m_inputs;
};

} // namespace webshell
