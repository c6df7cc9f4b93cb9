// Export rule of jewidgets: the classes and functions marked JEWIDGETS_API are visible to the plug-ins;
// everything else stays hidden.
#pragma once

#define JEWIDGETS_API __attribute__((visibility("default")))
