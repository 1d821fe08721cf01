#pragma once

#include "platform/app/advertising_identifier.h"

#include <string>

namespace webshell {

// An identifier for this application on this machine, derived from the
// machine id so that it stays the same across runs, yet tells the backend
// nothing about the machine id itself or about other applications' ids.
class MachineAdvertisingIdentifier final : public AdvertisingIdentifier {
public:
    explicit MachineAdvertisingIdentifier(std::string machineIdPath = "/etc/machine-id");

    std::optional<std::string> identifier() override;

private:
    std::string m_machineIdPath;
};

// The derivation on its own: HMAC-SHA256 keyed with the 16 bytes of the
// machine id over the application id, shaped as a version 4 UUID in
// upper-case text, as systemd's sd_id128_get_machine_app_specific() does.
// Nothing when the machine id is not 32 hexadecimal digits.
std::optional<std::string> applicationSpecificIdentifier(const std::string& machineId);

} // namespace webshell
