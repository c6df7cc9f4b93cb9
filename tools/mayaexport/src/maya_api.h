// The Maya API version the exporter is built against, 250 to 650: each build of the one source gives its own
// through the compile definition MAYA_API; the master build's is 650.
#pragma once

#ifndef MAYA_API
#define MAYA_API 650
#endif
