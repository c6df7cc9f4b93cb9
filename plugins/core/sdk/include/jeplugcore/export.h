// Export rule of jeplugcore_sdk: the faces of the core plug-in's tools, visible to every plug-in that reaches
// the tools through the registry.
#pragma once

#define JEPLUGCORE_API __attribute__((visibility("default")))
