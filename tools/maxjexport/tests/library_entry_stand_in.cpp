// The exporter's parts that the tests compile in run outside the plug-in library, whose entry is tested as
// the host loads it: here there is no module, and so no string table.
#include "plugin_entry.h"

HINSTANCE moduleHandle() { return nullptr; }

const char* loadResourceString(UINT) { return nullptr; }
