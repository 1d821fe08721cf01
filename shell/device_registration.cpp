#include "shell/device_registration.h"

#include "platform/app/advertising_identifier.h"
#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "platform/app/uuid.h"
#include "platform/http/http_session.h"
#include "platform/storage/credential_store.h"
#include "platform/storage/preferences.h"
#include "shell/backend.h"
#include "shell/registration.h"

namespace webshell {

DeviceRegistration::DeviceRegistration(
    DeviceIdentityStores stores, WebOrigin backendOrigin, HttpSession& session, DeviceRegistrationDelegate& delegate)
    : m_stores(stores)
    , m_backendOrigin(std::move(backendOrigin))
    , m_session(session)
    , m_delegate(delegate)
{
}

std::string DeviceRegistration::getUUID()
{
    return createUUIDString();
}

void DeviceRegistration::saveUUID()
{
    m_stores.credentialStore.write(getUUID(), kDeviceIdentifierService, kDeviceIdentifierAccount);
}

std::optional<std::string> DeviceRegistration::getIDFA()
{
    return m_stores.advertisingIdentifier.identifier();
}

void DeviceRegistration::registerDevice()
{
    // Without its own identifier the device would register as "(null)" and
    // share that account with every other such device: it stays
    // unregistered, as after a failed registration.
    if (const auto deviceIdentifier = deviceIdentifierStep())
        sendRegistrationRequest(*deviceIdentifier);
    else
        m_delegate.registrationDidEnd();
}

std::optional<std::string> DeviceRegistration::deviceIdentifierStep()
{
    auto& store = m_stores.credentialStore;
    // Only a store that says it has no item gets a new identifier: a store
    // that cannot be read (locked, unreachable) may hold one, and it must
    // never be replaced.
    const auto first = store.read(kDeviceIdentifierService, kDeviceIdentifierAccount);
    if (first.status == CredentialStore::ReadStatus::NotFound) {
        saveUUID();
    } else if (first.status != CredentialStore::ReadStatus::Found) {
        consoleLog("device not registered: the credential store cannot be read, and may hold its identifier");
        return std::nullopt;
    }

    const auto second = store.read(kDeviceIdentifierService, kDeviceIdentifierAccount);
    if (second.status != CredentialStore::ReadStatus::Found) {
        consoleLog("device not registered: the credential store keeps no device identifier");
        return std::nullopt;
    }
    consoleLog("UUID=" + formatLogValue(second.value));
    return second.value;
}

void DeviceRegistration::sendRegistrationRequest(const std::string& deviceIdentifier)
{
    const std::string url = registrationURL(backendBaseURL(m_backendOrigin), deviceIdentifier, getIDFA());
    m_session.GET(
        url, [this](const OptionalJson& answer) { registrationDidSucceed(answer); },
        [this](const HttpError& error) { registrationDidFail(error); });
}

void DeviceRegistration::registrationDidSucceed(const OptionalJson& answer)
{
    m_delegate.registrationDidEnd();
    consoleLog("infoDic=" + formatLogValue(describe(answer)));
    if (!registrationStatusIsOne(answer))
        return;

    // A user id has to be a text to name a page and an alias; any other
    // value is treated like an answer that registered nothing.
    const Json* result = findMember(answer, "result");
    if (!result || !result->is_string()) {
        consoleLog("registration answer without a user id: " + formatLogValue(describe(answer)));
        return;
    }
    const std::string userId = result->get<std::string>();
    const std::string url = homePageURL(backendBaseURL(m_backendOrigin), userId);
    m_stores.preferences.setObject(userId, kUserPreferenceKey);
    m_delegate.registrationDidFindHomePage(url);
    consoleLog("pmr_tag_" + formatLogValue(userId));
    m_delegate.registrationDidStoreUserId(userId);
}

void DeviceRegistration::registrationDidFail(const HttpError& error)
{
    m_delegate.registrationDidEnd();
    // The web view stays empty, so this line is all that tells why. The
    // error names the status, the content type or the transport failure,
    // never the answer's body.
    consoleLog("registration failed: " + formatLogValue(error.description));
}

} // namespace webshell
