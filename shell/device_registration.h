#pragma once

#include "platform/http/web_origin.h"
#include "platform/json/json.h"

#include <optional>
#include <string>

namespace webshell {

class AdvertisingIdentifier;
class CredentialStore;
struct HttpError;
class HttpSession;
class Preferences;

// Where the device's identity and the user id are kept. Not owned.
struct DeviceIdentityStores {
    CredentialStore& credentialStore;
    AdvertisingIdentifier& advertisingIdentifier;
    Preferences& preferences;
};

// What the screen does with the outcome of a registration, in the order the
// registration reports it.
class DeviceRegistrationDelegate {
public:
    // The registration has an answer or a failure, or was never sent: the
    // loading overlay has done its job.
    virtual void registrationDidEnd() = 0;
    virtual void registrationDidFindHomePage(const std::string& url) = 0;
    virtual void registrationDidStoreUserId(const std::string& userId) = 0;

protected:
    ~DeviceRegistrationDelegate() = default;
};

// Keeps the device's identifier and registers the device with the backend,
// once per launch; a registered device's user id is stored in the
// preferences.
class DeviceRegistration final {
public:
    DeviceRegistration(DeviceIdentityStores stores, WebOrigin backendOrigin, HttpSession& session,
        DeviceRegistrationDelegate& delegate);

    DeviceRegistration(const DeviceRegistration&) = delete;
    DeviceRegistration& operator=(const DeviceRegistration&) = delete;

    std::string getUUID();
    void saveUUID();
    std::optional<std::string> getIDFA();

    // Sends the registration request with the device's identifier; the
    // answer reaches the delegate later, on the main loop.
    void registerDevice();

private:
    std::optional<std::string> deviceIdentifierStep();
    void sendRegistrationRequest(const std::string& deviceIdentifier);
    void registrationDidSucceed(const OptionalJson& answer);
    void registrationDidFail(const HttpError& error);

    DeviceIdentityStores m_stores;
    WebOrigin m_backendOrigin;
    HttpSession& m_session;
    DeviceRegistrationDelegate& m_delegate;
};

} // namespace webshell
