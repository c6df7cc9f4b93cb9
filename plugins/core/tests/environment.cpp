// Every test of the core plug-in runs with a configuration store of its own process.
#include "jkit_testing/config_environment.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

}  // namespace
