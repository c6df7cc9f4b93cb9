// Mastering a volume for clump loading: each clump's assets are written one after the other at the end of
// the volume file, in the clump's order, and the clump learns its span and where each asset lies.
#pragma once

#include "jkworld/export.h"

class JtVolume;

namespace JtMastering {

// Masters every clump stored in the volume, then flushes it; the number of clumps mastered. An asset that
// an earlier clump wrote already keeps its place (the later clump's span then reaches it where it is).
JKWORLD_API unsigned int masterClumps(JtVolume* volume);

}  // namespace JtMastering
