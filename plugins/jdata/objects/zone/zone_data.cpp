/*
 * Records a zone's environment by name and puts it back by looking that name up, on top of what
 * the base snapshot does. Reading and writing ask for the present environment in the same way, so
 * one that the scene-data tool gives for the zone comes before the zone's own. create, find and
 * destroy start from recorded values, not from a kept handle.
 */
#include "zone/zone_data.h"

#include "common/references.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jewidgets/markup.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

J::Environment ownEnvironment(const J::Zone& zone) {
  JData* tool = getJData();
  return tool ? tool->environment(zone) : zone.environment();
}

}  // namespace

ZoneData::ZoneData() = default;
ZoneData::~ZoneData() = default;

void ZoneData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Zone zone = J::Zone::cast(object);
  if (!zone.valid()) return;
  environment_ = referenceName(ownEnvironment(zone));
}

bool ZoneData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  const J::Zone zone = J::Zone::cast(object);
  if (!zone.valid()) return changed;
  const J::Environment wanted = J::Environment::cast(referencedObject(environment_));
  if (!environment_.isEmpty() && !wanted.valid()) return changed;
  // An equal environment is not set again and sends no childrenChanged, while a change the base
  // has written is still reported.
  if (wanted == ownEnvironment(zone)) return changed;
  if (JData* tool = getJData()) {
    tool->setEnvironment(zone, wanted);
  } else {
    // zone is const here, so the call goes through a temporary copy of the handle.
    J::Zone(zone).setEnvironment(wanted);
  }
  emit childrenChanged(zone);
  return true;
}

bool ZoneData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const ZoneData*>(&other);
  return same && JObjectDataImpl::equals(other) && environment_ == same->environment_;
}

J::Object ZoneData::create() {
  const J::Zone zone = J::Zone::create(recordedName(), recordedDatabase());
  if (zone.valid()) Markup::addCreateMarkup(zone.root());
  return zone;
}

J::Object ZoneData::find() { return J::Zone::find(recordedName()); }

void ZoneData::destroy() {
  J::Zone zone = J::Zone::find(recordedName());
  if (zone.valid()) zone.destroy();
}

}  // namespace JEditor
