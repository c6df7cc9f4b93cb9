// Every test of the core plug-in runs with a configuration store of its own process, one test a process.
#include "jkit_testing/config_environment.h"
#include "jkit_testing/one_test_per_process.h"

namespace {

// First, so that a refused run leaves no configuration folder behind.
::testing::Environment* const kOneTest = ::testing::AddGlobalTestEnvironment(new JkitTesting::OneTestPerProcess);
::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

}  // namespace
