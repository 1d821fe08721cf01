// The main of every integration test program: the shared environment first,
// then the tests.
#include "tests/support/integration_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(&webshell::testing::IntegrationEnvironment::instance());
    return RUN_ALL_TESTS();
}
