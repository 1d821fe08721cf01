#pragma once

#include <optional>
#include <string>

namespace webshell {

// The device's registration with the push service, kept across launches.
struct PushRegistration {
    std::string registrationID;
    // Whether the broker has confirmed it; an incomplete registration is
    // made again on the next connection.
    bool complete = false;
};

// A registration id is 32 lower-case hexadecimal digits, fit to be a topic
// level.
bool isRegistrationID(const std::string& text);
std::string newRegistrationID();

// Keeps the registration in a private file (mode 0600). A registration made
// under another application key is not this one's: load() gives nothing for
// it.
class RegistrationStore {
public:
    RegistrationStore(std::string path, const std::string& appKey);

    std::optional<PushRegistration> load() const;
    // False, with the reason in `problem`, when the file cannot be written;
    // the registration then lasts for this process only.
    bool save(const PushRegistration& registration, std::string& problem) const;

private:
    std::string m_path;
    // The key itself is a setting and stays out of the file.
    std::string m_appKeyDigest;
};

} // namespace webshell
