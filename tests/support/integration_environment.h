#pragma once

#include "platform/linux/glib_ref.h"
#include "tests/support/temporary_directory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace webshell::testing {

// What every integration test runs in: a private D-Bus session bus, started
// at once so that nothing in the test process ever talks to the user's own;
// and, for the tests that ask for them, an X server (Xvfb) and a Secret
// Service (GNOME Keyring on a throwaway home, unlocked with a throwaway
// password). It sets the environment that GTK and WebKit need to run
// headless, and tears everything down at the end.
class IntegrationEnvironment final : public ::testing::Environment {
public:
    // The one instance, registered with GoogleTest by the test main.
    static IntegrationEnvironment& instance();

    void SetUp() override;
    void TearDown() override;

    // Starts Xvfb on the first call and points DISPLAY at it.
    ::testing::AssertionResult requireDisplay();
    // Starts GNOME Keyring on the private bus on the first call.
    ::testing::AssertionResult requireSecretService();
    // Locks the default collection (the login keyring), as a session does
    // when the user locks it. Unlocking it needs the user at a prompt, which
    // is not there: restartSecretService() brings it back unlocked.
    ::testing::AssertionResult lockSecretService();
    ::testing::AssertionResult restartSecretService();
    // Starts, on the first call, a second private session bus on which
    // nothing runs: a session without a Secret Service.
    ::testing::AssertionResult requireBareSessionBus();

    const std::string& sessionBusAddress() const { return m_busAddress; }
    const std::string& bareSessionBusAddress() const { return m_bareBusAddress; }

private:
    IntegrationEnvironment() = default;

    // Starts a session bus that listens in the folder.
    ::testing::AssertionResult startSessionBus(const std::string& folder, GRef<GSubprocess>& bus, std::string& address);

    std::unique_ptr<TemporaryDirectory> m_root;
    GRef<GSubprocess> m_bus;
    GRef<GSubprocess> m_bareBus;
    GRef<GSubprocess> m_display;
    GRef<GSubprocess> m_keyring;
    std::string m_busAddress;
    std::string m_bareBusAddress;
};

} // namespace webshell::testing
