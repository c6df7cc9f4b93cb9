/*
 * Reduces the host's bone assignments to the few normalised weights that a wedge keeps.
 * weightsPerVertex gives a limit from 1 to 4, which fits selectVertexWeights as `perVertex`; the
 * slots array must hold at least that many, and the histogram has bins for 0 to 4.
 */
#include "skins/skin_weights.h"

#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/inode.h"
#include "maxsdk/modifiers.h"
#include "property_keys.h"
#include "value_readers.h"

namespace {

// The node's first "skinweights" property that reads as an integer.
bool readWeightsPerVertex(INode* node, int& value) {
  if (!node || !theExporter || !theExporter->userPropMgr) return false;
  const Utils::Ref<UDPBuffer> properties = theExporter->userPropMgr->buffer(node);
  for (uint32_t i = 0; i < properties->count(); ++i) {
    if (keyIs(kKeySkinWeights, properties->key(i)) && parseInt(properties->value(i), value)) return true;
  }
  return false;
}

bool hasJoint(const Utils::Vector<int32_t>& joints, int bone) {
  return bone >= 0 && static_cast<uint32_t>(bone) < joints.count() && joints[static_cast<uint32_t>(bone)] >= 0;
}

// Slots fill from the front, so the first empty one ends the search. With two slots at 0.5 and
// 0.2, a new bone of 0.3 replaces the 0.2, while one of 0.1 finds no candidate and is dropped.
void keep(WeightSlot* slots, int perVertex, int bone, float weight) {
  int candidate = -1;
  for (int s = 0; s < perVertex; ++s) {
    if (slots[s].bone == bone) {
      if (weight > slots[s].weight) slots[s].weight = weight;
      return;
    }
    if (slots[s].bone < 0) {
      candidate = s;
      break;
    }
    if (slots[s].weight < weight && (candidate < 0 || slots[s].weight < slots[candidate].weight)) candidate = s;
  }
  if (candidate < 0) return;
  slots[candidate].bone = bone;
  slots[candidate].weight = weight;
}

}  // namespace

int weightsPerVertex(INode* skinNode, INode* heartNode) {
  int value = kMostWeightsPerVertex;
  // A value that reads but is out of range on the skin node still wins over the heart's: it is
  // clamped below, not passed over.
  INode* from = readWeightsPerVertex(skinNode, value) ? skinNode : readWeightsPerVertex(heartNode, value) ? heartNode : nullptr;
  if (!from || (value >= 1 && value <= kMostWeightsPerVertex)) return value;
  const int used = value < 1 ? 1 : kMostWeightsPerVertex;
  EXPORTER_WARNING("Node '%s': skinweights %d is outside 1 to %d - %d weights per vertex are used", from->GetName(),
                   value, kMostWeightsPerVertex, used);
  return used;
}

int selectVertexWeights(ISkinContextData* points, const Utils::Vector<uint32_t>& vertices, int perVertex,
                        const Utils::Vector<int32_t>& joints, WeightSlot* slots, JointHistogram& histogram) {
  for (int s = 0; s < perVertex; ++s) slots[s] = WeightSlot();
  for (uint32_t v = 0; points && v < vertices.count(); ++v) {
    const int vertex = static_cast<int>(vertices[v]);
    for (int a = 0; a < points->GetNumAssignedBones(vertex); ++a) {
      const float weight = points->GetBoneWeight(vertex, a);
      const int bone = points->GetAssignedBone(vertex, a);
      if (weight > 0.0f && hasJoint(joints, bone)) keep(slots, perVertex, bone, weight);
    }
  }
  int count = 0;
  // Kept weights are positive, so the sum is above zero whenever a slot is filled; with none
  // filled the division never runs. Weights 0.6 and 0.2 become 0.75 and 0.25.
  float sum = 0.0f;
  while (count < perVertex && slots[count].bone >= 0) sum += slots[count++].weight;
  ++histogram.bins[count];
  for (int s = 0; s < count; ++s) slots[s].weight /= sum;
  return count;
}
