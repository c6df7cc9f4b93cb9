// Export rule of JDisplayDX8: what is marked JDISPLAYDX8_API is visible to the tests and tools that link the
// driver library; the drivers themselves are found through jdevices.
#pragma once

#define JDISPLAYDX8_API __attribute__((visibility("default")))
