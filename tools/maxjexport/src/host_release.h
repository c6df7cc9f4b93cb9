// The host release a build of the exporter serves, from 3000 to 7000 (the build's compile definition; 7000
// when none is given): the version word its library answers, whether its host's SDK passes the kind of map
// directory it asks for, and whether the release knows skins, bones, IK chains and vertex alpha.
#pragma once

#ifndef JEXPORT_HOST_RELEASE
#define JEXPORT_HOST_RELEASE 7000
#endif

// What only one release's build has. The sources that releases 4 to 7 share (JEXPORT_SHARED_SOURCE) are
// compiled once for the four of them and cannot use these.
#ifndef JEXPORT_SHARED_SOURCE
#if JEXPORT_HOST_RELEASE >= 6000
#define JEXPORT_SDK_INTERFACE 13
#elif JEXPORT_HOST_RELEASE >= 4000
#define JEXPORT_SDK_INTERFACE 8
#else
#define JEXPORT_SDK_INTERFACE 7
#endif
// Releases 6 and 7 ask for the map directories of a kind.
#define JEXPORT_MAP_DIRECTORY_KIND() (JEXPORT_HOST_RELEASE >= 6000)
#endif
// Release 3 has no Skin modifier and no Bone objects, no IK chains and no vertex-alpha channel.
#define JEXPORT_SKINS (JEXPORT_HOST_RELEASE >= 4000)
#define JEXPORT_IK_CHAINS (JEXPORT_HOST_RELEASE >= 4000)
#define JEXPORT_VERTEX_ALPHA (JEXPORT_HOST_RELEASE >= 4000)
