// Export rule of jejwidgets: the classes and functions marked JEJWIDGETS_API are visible to the plug-ins;
// everything else stays hidden.
#pragma once

#define JEJWIDGETS_API __attribute__((visibility("default")))
