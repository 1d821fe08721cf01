/*
 * Keeps the push registration id in a private JSON file, tied to one application key through a
 * SHA-256 digest of that key. load() refuses a file written under another key or one holding a
 * malformed id. save() writes the digest beside the id and its completion flag.
 */
#include "platform/linux/push/registration_store.h"

#include "platform/linux/glib_ref.h"
#include "platform/linux/storage/private_json_file.h"

namespace webshell {

bool isRegistrationID(const std::string& text)
{
    // Exactly 32 characters, each from 0-9 or a-f, so upper-case hex is refused.
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string newRegistrationID()
{
    // GLib's random UUID is 36 lower-case characters with four hyphens; dropping the hyphens
    // leaves the 32 hex digits that isRegistrationID accepts.
    GUnique<char> uuid(g_uuid_string_random());
    std::string id;
    for (const char* c = uuid.get(); *c; ++c) {
        if (*c != '-')
            id += *c;
    }
    return id;
}

RegistrationStore::RegistrationStore(std::string path, const std::string& appKey)
    : m_path(std::move(path))
{
    GUnique<char> digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, appKey.c_str(), -1));
    m_appKeyDigest = digest.get();
}

std::optional<PushRegistration> RegistrationStore::load() const
{
    // A file that is missing, damaged or unreadable holds no registration:
    // the device registers again, which costs one round trip to the broker.
    const Json registration = readPrivateJsonFile(m_path).object;
    const auto key = registration.find("appKeyDigest");
    const auto id = registration.find("registrationID");
    const auto complete = registration.find("complete");
    // A stored digest that differs, or that is not a string at all, counts as another key's file.
    if (key == registration.end() || *key != m_appKeyDigest || id == registration.end() || !id->is_string()
        || !isRegistrationID(id->get<std::string>()))
        return std::nullopt;
    // Only a boolean true marks the registration complete; a missing or non-boolean value gives
    // false.
    return PushRegistration { id->get<std::string>(),
        complete != registration.end() && complete->is_boolean() && complete->get<bool>() };
}

bool RegistrationStore::save(const PushRegistration& registration, std::string& problem) const
{
    return writePrivateJsonFile(m_path,
        Json { { "appKeyDigest", m_appKeyDigest }, { "registrationID", registration.registrationID },
            { "complete", registration.complete } },
        problem);
}

} // namespace webshell
