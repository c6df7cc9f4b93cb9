/*
 * Records a region's box next to what GeomData records, and puts it back for undo and copying.
 * Each step runs the GeomData part first and then adds the box. Recreating, finding and destroying
 * go by the recorded name, not by a kept handle.
 */
#include "region/region_data.h"

#include "common/tolerance.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/region.h"

namespace JEditor {

RegionData::RegionData() = default;
RegionData::~RegionData() = default;

void RegionData::read(const J::Object& object, bool copy) {
  GeomData::read(object, copy);
  const J::Region region = J::Region::cast(object);
  if (region.valid()) box_ = region.box();
}

// The result is true when either the base properties or the box changed. A box already equal
// within the tolerance is not written, which also spares the instances a new measurement.
bool RegionData::write(const J::Object& object, bool copy) {
  const bool changed = GeomData::write(object, copy);
  J::Region region = J::Region::cast(object);
  if (!region.valid() || region.box().equal(box_, kSnapshotTolerance)) return changed;
  region.setBox(box_);
  if (JData* tool = getJData()) tool->resetInstanceBoxes(region);
  return true;
}

// A snapshot of another class gives null from the cast and counts as different.
bool RegionData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const RegionData*>(&other);
  return same && GeomData::equals(other) && box_.equal(same->box_, kSnapshotTolerance);
}

J::Object RegionData::create() { return J::Region::create(recordedName(), box_, recordedDatabase()); }

J::Object RegionData::find() { return J::Region::find(recordedName()); }

// A region that is already gone is not an error; the call then does nothing.
void RegionData::destroy() {
  J::Region region = J::Region::find(recordedName());
  if (region.valid()) region.destroy();
}

}  // namespace JEditor
