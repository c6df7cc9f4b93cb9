// Export rule of jemanager: the classes and functions marked JEMANAGER_API are visible to the editor's program
// and its plug-ins; everything else stays hidden.
#pragma once

#define JEMANAGER_API __attribute__((visibility("default")))
