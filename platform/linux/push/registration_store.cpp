#include "platform/linux/push/registration_store.h"

#include "platform/json.h"
#include "platform/linux/glib_ref.h"

#include <glib/gstdio.h>

namespace webshell {

namespace {

constexpr char kFileName[] = "push-registration.json";

}  // namespace

bool isRegistrationID(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string newRegistrationID() {
    GUnique<char> uuid(g_uuid_string_random());
    std::string id;
    for (const char* c = uuid.get(); *c; ++c) {
        if (*c != '-')
            id += *c;
    }
    return id;
}

RegistrationStore::RegistrationStore(std::string directory, const std::string& appKey)
    : m_directory(std::move(directory)) {
    GUnique<char> path(g_build_filename(m_directory.c_str(), kFileName, nullptr));
    m_path = path.get();
    GUnique<char> digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, appKey.c_str(), -1));
    m_appKeyDigest = digest.get();
}

std::optional<PushRegistration> RegistrationStore::load() const {
    GUniqueOutPtr<char> contents;
    gsize length = 0;
    if (!g_file_get_contents(m_path.c_str(), &contents.outPtr(), &length, nullptr))
        return std::nullopt;
    const Json value = Json::parse(std::string(contents.get(), length), nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    const auto key = value.find("appKeyDigest");
    const auto id = value.find("registrationID");
    const auto complete = value.find("complete");
    if (key == value.end() || *key != m_appKeyDigest || id == value.end() || !id->is_string() ||
        !isRegistrationID(id->get<std::string>()))
        return std::nullopt;
    return PushRegistration{id->get<std::string>(), complete != value.end() &&
                                                        complete->is_boolean() &&
                                                        complete->get<bool>()};
}

bool RegistrationStore::save(const PushRegistration& registration) const {
    if (g_mkdir_with_parents(m_directory.c_str(), 0700) != 0)
        return false;
    const std::string contents = Json{
        {"appKeyDigest", m_appKeyDigest},
        {"registrationID", registration.registrationID},
        {"complete",
         registration.complete}}.dump();
    return g_file_set_contents_full(m_path.c_str(), contents.data(),
                                    static_cast<gssize>(contents.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace webshell
