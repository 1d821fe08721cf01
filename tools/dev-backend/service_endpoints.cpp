/*
 * Registers the service endpoints on a DevBackend: device registration, the per-user home page,
 * then the image upload. Registration reads the `uuid` query field and answers a JSON object whose
 * `status` is 1 with a user id, or 0 with a reason. The UserDirectory is owned through a
 * shared_ptr captured by the handler, so it lives as long as the handler does, and its mutex
 * serialises lookups. The home page handler takes whatever follows its prefix in the path as the
 * user id.
 */
#include "tools/dev-backend/service_endpoints.h"

#include "tools/dev-backend/home_page.h"
#include "tools/dev-backend/upload_endpoint.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

namespace webshell::devbackend {

namespace {

// Hands out user ids, one per device identifier, kept for the life of the
// process.
class UserDirectory {
public:
    std::string userIdFor(const std::string& deviceIdentifier)
    {
        std::lock_guard lock(m_mutex);
        // try_emplace keeps the first id given to a device, and the counter moves only for a new
        // one: the first uuid gets "1001", a second "1002", the first again "1001".
        auto [entry, added] = m_users.try_emplace(deviceIdentifier, std::to_string(m_nextUserId));
        if (added)
            ++m_nextUserId;
        return entry->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_users;
    int m_nextUserId = 1001;
};

Answer json(const nlohmann::json& value)
{
    return Answer { 200, "application/json", value.dump() };
}

} // namespace

void addServiceEndpoints(DevBackend& backend)
{
    auto users = std::make_shared<UserDirectory>();
    backend.addHandler(std::string(kApiPath) + "MyInfo/registerUserByIos", [users](const ReceivedRequest& request) {
        const std::string uuid = request.queryField("uuid").value_or("");
        // A missing or empty field, or the text "(null)", gets status 0 and no user id.
        if (uuid.empty() || uuid == "(null)")
            return json({ { "status", 0 }, { "result", "uuid missing" } });
        return json({ { "status", 1 }, { "result", users->userIdFor(uuid) } });
    });

    const std::string homePrefix = std::string(kApiPath) + "Home/index/user_id/";
    backend.addPrefixHandler(homePrefix, [homePrefix](const ReceivedRequest& request) {
        std::string userId = request.path.substr(homePrefix.size());
        // A path ending ".../user_id/1001.html" yields "1001"; homePage escapes the id, so any
        // leftover text is harmless as markup.
        if (userId.ends_with(".html"))
            userId.resize(userId.size() - 5);
        return Answer { 200, "text/html; charset=utf-8", homePage(userId) };
    });

    addUploadEndpoint(backend);
}

} // namespace webshell::devbackend
