// From the host's frame (Z up, right-handed, row vectors) to the engine's, in two conventions: the new one
// exchanges y and z; the old one turns the axes and scales them by the process-wide axis factors, which
// every run sets from its export scale.
#pragma once

#include "maxsdk/matrix3.h"

class INode;

// The axis factors of the old convention become (s, s, -s).
void setOldAxisFactors(float scale);
// The transform from the node's object space to the node's own space, and the same without translation.
void objectOffsetMatrix(INode* node, Matrix3& full, Matrix3& rotation);
