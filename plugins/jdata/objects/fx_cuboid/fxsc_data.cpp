/*
 * Records the properties of a cuboid and puts them back, the base snapshot's part first in either
 * direction. Until read has run, the fields hold their defaults, so it has to come before a write
 * that is meant to restore something. Writing compares each field with the cuboid and calls a
 * setter only where they differ, which is how the result tells whether anything was changed. A
 * cuboid made by create has just its name, database and sequence; the other properties reach it
 * through write.
 */
#include "fx_cuboid/fxsc_data.h"

#include "common/tolerance.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/fx_source.h"

namespace JEditor {

namespace {

using VectorGetter = Maths::Vec3<float> (J::FxSourceCuboid::*)() const;
using VectorSetter = unsigned int (J::FxSourceCuboid::*)(const Maths::Vec3<float>&);
using DistGetter = J::FxClass::distribution (J::FxSourceCuboid::*)(unsigned int) const;
using DistSetter = unsigned int (J::FxSourceCuboid::*)(unsigned int, J::FxClass::distribution);

// True means that the setter was called. A difference within the tolerance of sameVector counts as
// none, so rounding alone does not mark the cuboid as changed.
bool writeVector(J::FxSourceCuboid& cuboid, const Maths::Vec3<float>& recorded, VectorGetter get, VectorSetter set) {
  if (sameVector((cuboid.*get)(), recorded)) return false;
  (cuboid.*set)(recorded);
  return true;
}

bool writeDist(J::FxSourceCuboid& cuboid, unsigned int axis, J::FxClass::distribution recorded, DistGetter get,
               DistSetter set) {
  if ((cuboid.*get)(axis) == recorded) return false;
  (cuboid.*set)(axis, recorded);
  return true;
}

}  // namespace

FXSCData::FXSCData() = default;
FXSCData::~FXSCData() = default;

void FXSCData::read(const J::Object& object, bool copy) {
  FXSData::read(object, copy);
  const J::FxSourceCuboid cuboid = J::FxSourceCuboid::cast(object);
  // For an object of another kind the base part has been read by now, and the cuboid's fields keep
  // what they held.
  if (!cuboid.valid()) return;
  fields_.locationRange = cuboid.locationRange();
  fields_.velocity = cuboid.velocity();
  fields_.velocityRange = cuboid.velocityRange();
  for (unsigned int axis = 0; axis < kAxes; ++axis) {
    fields_.locationDist[axis] = cuboid.locationDist(axis);
    fields_.velocityDist[axis] = cuboid.velocityDist(axis);
  }
  fields_.worldVelocity = cuboid.worldVelocity();
  fields_.addEmitterVelocity = cuboid.addEmitterVelocity();
}

bool FXSCData::write(const J::Object& object, bool copy) {
  bool changed = FXSData::write(object, copy);
  J::FxSourceCuboid cuboid = J::FxSourceCuboid::cast(object);
  if (!cuboid.valid()) return changed;
  // Two flags are kept apart: `boxes` for writes that affect the instances' boxes, `changed` for
  // the rest. If only the velocity differs, `changed` stays false, `boxes` becomes true, and the
  // result is true; if only a distribution differs, no box is recomputed.
  bool boxes = writeVectors(cuboid);
  if (writeDistributions(cuboid)) changed = true;
  if (cuboid.worldVelocity() != fields_.worldVelocity) {
    cuboid.setWorldVelocity(fields_.worldVelocity);
    boxes = true;
  }
  if (cuboid.addEmitterVelocity() != fields_.addEmitterVelocity) {
    cuboid.setAddEmitterVelocity(fields_.addEmitterVelocity);
    changed = true;
  }
  // Placed after the last setter, so that the boxes are computed from the final values.
  if (boxes) {
    if (JData* tool = getJData()) tool->resetInstanceBoxes(cuboid);
  }
  return changed || boxes;
}

bool FXSCData::writeVectors(J::FxSourceCuboid& cuboid) {
  bool written = writeVector(cuboid, fields_.locationRange, &J::FxSourceCuboid::locationRange,
                             &J::FxSourceCuboid::setLocationRange);
  // The |= runs each call whatever came before; a short-circuiting || would skip the remaining
  // vectors once one was written.
  written |= writeVector(cuboid, fields_.velocity, &J::FxSourceCuboid::velocity, &J::FxSourceCuboid::setVelocity);
  written |= writeVector(cuboid, fields_.velocityRange, &J::FxSourceCuboid::velocityRange,
                         &J::FxSourceCuboid::setVelocityRange);
  return written;
}

bool FXSCData::writeDistributions(J::FxSourceCuboid& cuboid) {
  bool written = false;
  for (unsigned int axis = 0; axis < kAxes; ++axis) {
    written |= writeDist(cuboid, axis, fields_.locationDist[axis], &J::FxSourceCuboid::locationDist,
                         &J::FxSourceCuboid::setLocationDist);
    written |= writeDist(cuboid, axis, fields_.velocityDist[axis], &J::FxSourceCuboid::velocityDist,
                         &J::FxSourceCuboid::setVelocityDist);
  }
  return written;
}

bool FXSCData::equals(const JObjectData& other) const {
  // The pointer form of dynamic_cast gives null for a snapshot of another class, which then counts
  // as different.
  const auto* same = dynamic_cast<const FXSCData*>(&other);
  if (!same || !FXSData::equals(other)) return false;
  const Fields& theirs = same->fields_;
  if (!sameVector(fields_.locationRange, theirs.locationRange) || !sameVector(fields_.velocity, theirs.velocity) ||
      !sameVector(fields_.velocityRange, theirs.velocityRange)) {
    return false;
  }
  for (unsigned int axis = 0; axis < kAxes; ++axis) {
    if (fields_.locationDist[axis] != theirs.locationDist[axis]) return false;
    if (fields_.velocityDist[axis] != theirs.velocityDist[axis]) return false;
  }
  return fields_.worldVelocity == theirs.worldVelocity && fields_.addEmitterVelocity == theirs.addEmitterVelocity;
}

J::Object FXSCData::create() {
  J::FxSourceCuboid cuboid = J::FxSourceCuboid::create(recordedName(), recordedDatabase());
  const J::FxClassSequence sequence = findSequence();
  // A sequence that cannot be found leaves the new cuboid without one. If the creation failed, the
  // invalid object is returned for the caller to test.
  if (cuboid.valid() && sequence.valid()) cuboid.setFxClassSequence(sequence);
  return cuboid;
}

J::Object FXSCData::find() { return J::FxSourceCuboid::find(recordedName()); }

void FXSCData::destroy() {
  // Looked up afresh by the recorded name; if no such cuboid exists any more, nothing happens.
  J::FxSourceCuboid cuboid = J::FxSourceCuboid::find(recordedName());
  if (cuboid.valid()) cuboid.destroy();
}

}  // namespace JEditor
