// libJEPlugTestStray: only its probe, which tells that it was loaded.
#include "test_probe.h"

namespace {

TestPlugins::Probe theProbe("stray");

}  // namespace
