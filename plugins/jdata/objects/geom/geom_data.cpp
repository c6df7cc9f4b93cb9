#include "geom/geom_data.h"

namespace JEditor {

namespace {

// One flag: where the snapshot keeps it and how the engine reads and sets it.
struct Flag {
  bool GeomData::Flags::*field;
  bool (J::Geom::*get)() const;
  unsigned int (J::Geom::*set)(bool);
};

// In the order the engine is read and written.
const Flag kFlags[] = {
    {&GeomData::Flags::visible, &J::Geom::visible, &J::Geom::setVisible},
    {&GeomData::Flags::collidee, &J::Geom::collidee, &J::Geom::setCollidee},
    {&GeomData::Flags::collider, &J::Geom::collider, &J::Geom::setCollider},
    {&GeomData::Flags::boundsEvent, &J::Geom::boundsEvent, &J::Geom::setBoundsEvent},
    {&GeomData::Flags::lightable, &J::Geom::lightable, &J::Geom::setLightable},
    {&GeomData::Flags::intersectable, &J::Geom::intersectable, &J::Geom::setIntersectable},
    {&GeomData::Flags::disabled, &J::Geom::disabled, &J::Geom::setDisabled},
};

}  // namespace

GeomData::GeomData() = default;
GeomData::~GeomData() = default;

void GeomData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Geom geom = J::Geom::cast(object);
  if (!geom.valid()) return;
  for (const Flag& flag : kFlags) flags_.*flag.field = (geom.*flag.get)();
}

bool GeomData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::Geom geom = J::Geom::cast(object);
  if (!geom.valid()) return changed;
  for (const Flag& flag : kFlags) {
    const bool wanted = flags_.*flag.field;
    if ((geom.*flag.get)() == wanted) continue;
    (geom.*flag.set)(wanted);
    changed = true;
  }
  return changed;
}

bool GeomData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const GeomData*>(&other);
  if (!same || !JObjectDataImpl::equals(other)) return false;
  const Flags& theirs = same->flags_;
  return flags_.visible == theirs.visible && flags_.intersectable == theirs.intersectable &&
         flags_.collidee == theirs.collidee && flags_.collider == theirs.collider &&
         flags_.boundsEvent == theirs.boundsEvent && flags_.lightable == theirs.lightable &&
         flags_.disabled == theirs.disabled;
}

}  // namespace JEditor
