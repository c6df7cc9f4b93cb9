// What sets one build of the exporter apart from the others: the Maya API version it names, the access mode
// the converter hands the export run, and whether skin weights are read by logical index as a dense table.
// Each build's entry points give theirs (maya_api.h) before anything else runs.
#pragma once

struct MayaBuild {
  const char* apiVersion;
  int exportAccessMode;
  bool weightsByLogicalIndex;
};

void setMayaBuild(const MayaBuild& build);
// The master build's until an entry point gives its own.
const MayaBuild& mayaBuild();
