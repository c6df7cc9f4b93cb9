/*
 * Holds a skin as bone slots plus, for each node, a context of weighted bone assignments per
 * point. A reader gets the ISkin interface from the modifier, then the context of its node, and
 * walks points and assignments by index. Indices outside the data get neutral answers instead of
 * reaching the vectors.
 */
#include "maxsdk/skin_modifier.h"

namespace MaxHost {

class SkinModifier::Context : public ISkinContextData {
 public:
  explicit Context(std::vector<std::vector<BoneAssignment>> points) : points_(std::move(points)) {}

  int GetNumPoints() override { return static_cast<int>(points_.size()); }
  int GetNumAssignedBones(int point) override { return held(point) ? static_cast<int>(points_[point].size()) : 0; }
  int GetAssignedBone(int point, int assignment) override {
    // -1 cannot be mistaken for a slot, since slots count from 0.
    return held(point, assignment) ? points_[point][assignment].bone : -1;
  }
  float GetBoneWeight(int point, int assignment) override {
    return held(point, assignment) ? points_[point][assignment].weight : 0.0f;
  }

 private:
  bool held(int point) const { return point >= 0 && point < static_cast<int>(points_.size()); }
  bool held(int point, int assignment) const {
    // The point is checked first because the assignment's limit is read from that point's own
    // list.
    return held(point) && assignment >= 0 && assignment < static_cast<int>(points_[point].size());
  }

  std::vector<std::vector<BoneAssignment>> points_;
};

SkinModifier::SkinModifier() = default;

SkinModifier::~SkinModifier() = default;

// The cast picks the ISkin part of the object, so the caller must cast the void pointer back to
// ISkin and to nothing else.
void* SkinModifier::GetInterface(DWORD id) { return id == I_SKIN ? static_cast<ISkin*>(this) : nullptr; }

INode* SkinModifier::GetBone(int slot) {
  return slot >= 0 && slot < GetNumBones() ? bones_[static_cast<size_t>(slot)] : nullptr;
}

ISkinContextData* SkinModifier::GetContextInterface(INode* node) {
  const auto found = contexts_.find(node);
  return found == contexts_.end() ? nullptr : found->second.get();
}

// Setting a node's points again destroys its former context, and with it any pointer
// GetContextInterface gave out for that node.
void SkinModifier::setPoints(INode* node, std::vector<std::vector<BoneAssignment>> points) {
  contexts_[node] = std::make_unique<Context>(std::move(points));
}

Modifier* DerivedObject::GetModifier(int index) {
  return index >= 0 && index < NumModifiers() ? modifiers_[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace MaxHost
