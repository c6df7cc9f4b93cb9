// A skin: a mesh whose wedges follow up to N joints each, with a weight per joint, drawn with matrix-palette
// blending. Row w of the weight table holds the N entries of wedge w; an entry of weight 0 is empty, and rows
// past the table's end read as empty.
#pragma once

#include <cstdint>

#include "jkworld/export.h"
#include "jkworld/mesh.h"
#include "jutils/vector.h"

// One entry of a skin's weight table.
struct JKWORLD_API JtJointWeight {
  bool operator==(const JtJointWeight& other) const { return joint == other.joint && weight == other.weight; }
  uint32_t joint = 0;
  float weight = 0.0f;
};

class JKWORLD_API JtSkin : public JtMesh {
  JT_WORLD_PACKED_MEMBERS(JtSkin, 290)

 public:
  // The most joints a stored entry may name: its index travels in one byte of the blend-index word.
  static constexpr unsigned int kMostJoint = 255;

  // A new skin with no joints per wedge, and one with n.
  JtSkin();
  explicit JtSkin(unsigned int jointsPerWedge);
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtSkin(JtRegBlank* blank);
  JtSkin(const JtSkin& other) = default;
  JtSkin& operator=(const JtSkin& other) = default;
  ~JtSkin() override = default;

  JtOIDRef<JtSkin> self() const { return JtOIDRef<JtSkin>(JtStorableBase::self()); }
  using JtStorableBase::self;

  unsigned int jointsPerWedge() const { return jointsPerWedge_; }
  // Sets the joint's weight on the wedge (0 removes it); 0x80000003 when the row is full or there are no joints
  // per wedge.
  unsigned int weight(unsigned int wedge, unsigned int joint, float weight);
  // The weight of the first entry of the wedge's row holding the joint, else 0.
  float weight(unsigned int wedge, unsigned int joint) const;
  // The joint of the row's entry (0 when the row is missing).
  unsigned int joint(unsigned int wedge, unsigned int entry) const;
  // The largest joint index of the table plus 1, at least 1.
  unsigned int jointCount() const;
  const Utils::Vector<JtJointWeight>& weights() const { return weights_; }

  CacheGeom* createRenderable(JtGeomCache* cache) override;
  // Trims the weight table's storage only.
  void saving() override;

 private:
  uint64_t rowStart(unsigned int wedge) const { return static_cast<uint64_t>(wedge) * jointsPerWedge_; }
  bool rowPresent(unsigned int wedge) const { return rowStart(wedge) + jointsPerWedge_ <= weights_.count(); }
  // Whether every entry names a joint that fits the blend-index byte; logs what does not.
  bool storedWeightsValid() const;

  uint32_t jointsPerWedge_ = 0;
  Utils::Vector<JtJointWeight> weights_;
};
