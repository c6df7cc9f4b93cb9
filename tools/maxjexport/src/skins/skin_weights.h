// The weights of a skin's wedges: how many joints a wedge keeps (the "skinweights" property of the skin node,
// else of its heart, else 4), the choice of a wedge's largest bone weights over the host vertices that made
// it, normalised to add up to 1, and the histogram of how many wedges kept how many weights.
#pragma once

#include <stdint.h>

#include "jutils/vector.h"

class INode;
class ISkinContextData;

constexpr int kMostWeightsPerVertex = 4;

// A kept weight; an empty slot holds bone -1 and weight -1.
struct WeightSlot {
  int bone = -1;
  float weight = -1.0f;
};

// Bin k counts the wedges that kept k weights.
struct JointHistogram {
  uint32_t bins[kMostWeightsPerVertex + 1] = {};
};

// The first "skinweights" property of the skin node that reads as an integer, else the heart node's, else 4;
// a value outside 1 to 4 is brought into it with a warning.
int weightsPerVertex(INode* skinNode, INode* heartNode);

// Fills the first `perVertex` slots from the assignments of the vertices, in order: weights that are not
// positive, and bones without a joint (outside `joints` or -1 there), are passed over; a bone met again keeps
// its larger weight; a new weight takes the place of the smallest one below it. The kept weights are
// normalised and counted in the histogram; their number is returned.
int selectVertexWeights(ISkinContextData* points, const Utils::Vector<uint32_t>& vertices, int perVertex,
                        const Utils::Vector<int32_t>& joints, WeightSlot* slots, JointHistogram& histogram);
