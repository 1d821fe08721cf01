#pragma once

#include "tests/support/integration_environment.h"
#include "tests/support/shell_process.h"
#include "tools/dev-backend/dev_backend.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>

namespace webshell::testing {

// A test of the shell's binary (the test target's WEBSHELL_BINARY) on the
// test display with the Secret Service, in a sandbox whose settings name the
// development backend, which serves the service's endpoints.
class ShellOnBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        devbackend::addServiceEndpoints(backend);
        sandbox.writeSettings(backend.origin());
    }

    devbackend::DevBackend backend;
    ShellSandbox sandbox { WEBSHELL_BINARY };
};

} // namespace webshell::testing
