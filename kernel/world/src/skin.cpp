/*
 * Extends a mesh with a table of joint weights, laid out as one row of jointsPerWedge_ slots for
 * each wedge. Within a row the used slots come first and a zero weight marks the end, and both the
 * setter and the lookups build on that. Packing writes the mesh, the joints per wedge and then the
 * table as bytes; unpacking reads them in the same order and checks the joints before the table is
 * kept.
 */
#include "jkworld/skin.h"

#include <string>

#include "jkstore/dstream.h"
#include "jkworld/cache_skin.h"
#include "jutils/log.h"
#include "stream_values.h"

JT_WORLD_REGISTER_PACKED(JtSkin)

namespace {

const unsigned int kInvalidArgument = 0x80000003u;
const unsigned int kWeightBytes = 8;

std::string weightBytes(const Utils::Vector<JtJointWeight>& weights) {
  // Each entry takes 8 bytes, the joint first and the bits of the weight 4 bytes later, so entry 2
  // lies at 16 and 20.
  std::string bytes(weights.count() * kWeightBytes, 0);
  for (uint32_t i = 0; i < weights.count(); ++i) {
    JtWorldStream::putWord(&bytes[i * kWeightBytes], weights[i].joint);
    JtWorldStream::putWord(&bytes[i * kWeightBytes + 4], JtWorldStream::bitsOf(weights[i].weight));
  }
  return bytes;
}

void readWeights(const std::string& bytes, Utils::Vector<JtJointWeight>& weights) {
  // An incomplete entry at the end is ignored: 20 bytes give 2 entries.
  for (size_t at = 0; at + kWeightBytes <= bytes.size(); at += kWeightBytes) {
    JtJointWeight entry;
    entry.joint = JtWorldStream::wordAt(&bytes[at]);
    entry.weight = JtWorldStream::floatOf(JtWorldStream::wordAt(&bytes[at + 4]));
    weights.add(entry);
  }
}

}  // namespace

JtSkin::JtSkin() {}

JtSkin::JtSkin(unsigned int jointsPerWedge) : jointsPerWedge_(jointsPerWedge) {}

JtSkin::JtSkin(JtRegBlank* blank) : JtMesh(blank) {}

unsigned int JtSkin::weight(unsigned int wedge, unsigned int joint, float weight) {
  // A zero weight removes the joint. The later slots move down so that no gap cuts the row short:
  // joints 2, 5, 7 without 5 become 2, 7 and an empty slot. An absent row or joint counts as
  // success.
  if (weight == 0.0f) {
    if (jointsPerWedge_ == 0 || !rowPresent(wedge)) return 0;
    const uint32_t start = static_cast<uint32_t>(rowStart(wedge));
    const uint32_t end = start + jointsPerWedge_;
    for (uint32_t at = start; at < end && weights_[at].weight != 0.0f; ++at) {
      if (weights_[at].joint != joint) continue;
      for (uint32_t next = at; next + 1 < end; ++next) weights_[next] = weights_[next + 1];
      weights_[end - 1] = JtJointWeight();
      break;
    }
    return 0;
  }
  if (jointsPerWedge_ == 0) return kInvalidArgument;
  const uint64_t end = rowStart(wedge) + jointsPerWedge_;
  // The end is held in 64 bits, so a row beyond the 32-bit index range is refused and does not
  // wrap onto another wedge's slots.
  if (end > 0xFFFFFFFFu) return kInvalidArgument;
  const uint32_t start = static_cast<uint32_t>(rowStart(wedge));
  uint32_t at = start;
  while (at < end && at < weights_.count() && weights_[at].weight != 0.0f && weights_[at].joint != joint) ++at;
  // The search stops at the joint itself, at an empty slot or at the end of the table. Reaching
  // the end of the row means it is full of other joints, and the call fails before the table
  // grows.
  if (at == end) return kInvalidArgument;
  while (weights_.count() < end) weights_.add(JtJointWeight());
  weights_[at].joint = joint;
  weights_[at].weight = weight;
  return 0;
}

float JtSkin::weight(unsigned int wedge, unsigned int joint) const {
  if (!rowPresent(wedge)) return 0.0f;
  const uint32_t start = static_cast<uint32_t>(rowStart(wedge));
  for (uint32_t at = start; at < start + jointsPerWedge_; ++at) {
    if (weights_[at].weight != 0.0f && weights_[at].joint == joint) return weights_[at].weight;
  }
  return 0.0f;
}

unsigned int JtSkin::joint(unsigned int wedge, unsigned int entry) const {
  // The 0 for a missing entry looks the same as joint 0, so callers need the weight to tell them
  // apart.
  if (!rowPresent(wedge) || entry >= jointsPerWedge_) return 0;
  return weights_[static_cast<uint32_t>(rowStart(wedge)) + entry].joint;
}

unsigned int JtSkin::jointCount() const {
  unsigned int largest = 0;
  for (uint32_t i = 0; i < weights_.count(); ++i) largest = weights_[i].joint > largest ? weights_[i].joint : largest;
  // This is the highest joint number plus one, not the number of distinct joints: joints 0, 4 and
  // 2 give 5, and an empty table gives 1.
  return largest + 1;
}

CacheGeom* JtSkin::createRenderable(JtGeomCache* cache) { return new CacheSkin(cache, *this); }

void JtSkin::saving() { weights_.sizeToExact(weights_.count()); }

unsigned int JtSkin::pack(DStream& stream) const {
  const unsigned int result = JtMesh::pack(stream);
  if (result != 0) return result;
  stream.put(jointsPerWedge_);
  return JtWorldStream::putBytes(stream, weights_.count(), weightBytes(weights_));
}

// The mesh is read and checked as a mesh; a weight table naming a joint beyond the blend-index byte is logged
// and dropped with the joints per wedge, so that the skin draws nothing.
unsigned int JtSkin::unpack(DStream& stream) {
  unsigned int result = JtMesh::unpack(stream);
  uint32_t jointsPerWedge = 0;
  unsigned int count = 0;
  std::string bytes;
  if (result == 0) result = stream.get(jointsPerWedge);
  if (result == 0) result = JtWorldStream::getTableBytes(stream, kWeightBytes, count, bytes);
  // The weights are replaced only after all reads succeed; on failure the old table stays,
  // although the mesh part may already have been read.
  if (result != 0) return result;
  weights_.clear();
  readWeights(bytes, weights_);
  jointsPerWedge_ = jointsPerWedge;
  if (!storedWeightsValid()) {
    weights_.clear();
    jointsPerWedge_ = 0;
  }
  return 0;
}

bool JtSkin::storedWeightsValid() const {
  for (uint32_t i = 0; i < weights_.count(); ++i) {
    if (weights_[i].joint <= kMostJoint) continue;
    Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, __LINE__,
                                "stored skin refused: joint %u does not fit the blend-index byte", weights_[i].joint);
    return false;
  }
  return true;
}
