#pragma once

namespace webshell {

// Whether this device lets other code read or change the shell's memory and
// data.
class DeviceIntegrityCheck {
public:
    virtual ~DeviceIntegrityCheck() = default;

    virtual bool isCompromised() const = 0;
};

} // namespace webshell
