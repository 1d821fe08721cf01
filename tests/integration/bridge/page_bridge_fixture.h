#pragma once

#include "tests/integration/bridge/bridge_test_host.h"
#include "tests/integration/bridge/test_page_server.h"
#include "tests/support/console_capture.h"
#include "tests/support/integration_environment.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <memory>

namespace webshell::testing {

// A page bridge on a real web view, trusting the origin of a page server on
// 127.0.0.1.
class PageBridgeFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // WebKit keeps its caches and website data under these; none of it
        // belongs in the home of whoever runs the tests.
        s_webKitData = std::make_unique<TemporaryDirectory>();
        for (const char* variable : { "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            g_setenv(variable, (*s_webKitData / variable).c_str(), TRUE);
    }
    static void TearDownTestSuite() { s_webKitData.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(gtk_init_check());
        host = std::make_unique<BridgeTestHost>(server.webOrigin());
    }

    static inline std::unique_ptr<TemporaryDirectory> s_webKitData;
    ConsoleCapture console;
    TestPageServer server;
    std::unique_ptr<BridgeTestHost> host;
};

} // namespace webshell::testing
