// The seven flags that geometries and instances share, read and written through the capability word of
// their kernel objects.
#pragma once

#include "jkworld/geom_caps.h"
#include "world_handle.h"

namespace J {

// T is the kernel type looked for behind the handle, and false is the fallback when there is none,
// so false can mean either a cleared flag or a missing object. The bit is a mask, not an index:
// with a word of 5, mask 4 gives 4 and so true, while mask 2 gives 0 and so false.
template <class T>
bool capsFlag(const ObjectBase& handle, unsigned int bit) {
  return readFrom<T>(handle, false, [bit](T& object) { return (object.caps() & bit) != 0; });
}

// Through the capability word's virtual setter, so that the object marks itself modified.
template <class T>
unsigned int setCapsFlag(const ObjectBase& handle, unsigned int (JtGeomCaps::*setter)(bool), bool on) {
  // The cast to the base lets one type of member pointer serve every T, and a call through a
  // pointer to a virtual member still reaches the override of the object's own class.
  return writeTo<T>(handle, [setter, on](T& object) { return (static_cast<JtGeomCaps&>(object).*setter)(on); });
}

}  // namespace J

// Defines the seven getters and seven setters of the handle class Kind over the kernel type T.
// Kind has to declare all fourteen and be usable as an ObjectBase. The helper names are
// unqualified, so use the macro inside namespace J. The function bodies end themselves, so no
// semicolon is needed after it. A new flag needs a getter and a setter line here and declarations
// in each class that uses the macro.
#define J_CAPS_FLAG_DEFINITIONS(Kind, T)                                                                         \
  bool Kind::visible() const { return capsFlag<T>(*this, JtGeomCaps::kVisible); }                               \
  bool Kind::intersectable() const { return capsFlag<T>(*this, JtGeomCaps::kIntersectable); }                   \
  bool Kind::collidee() const { return capsFlag<T>(*this, JtGeomCaps::kCollidee); }                             \
  bool Kind::collider() const { return capsFlag<T>(*this, JtGeomCaps::kCollider); }                             \
  bool Kind::boundsEvent() const { return capsFlag<T>(*this, JtGeomCaps::kBoundsEvent); }                       \
  bool Kind::disabled() const { return capsFlag<T>(*this, JtGeomCaps::kDisabled); }                             \
  bool Kind::lightable() const { return capsFlag<T>(*this, JtGeomCaps::kLightable); }                           \
  unsigned int Kind::setVisible(bool on) { return setCapsFlag<T>(*this, &JtGeomCaps::setVisible, on); }         \
  unsigned int Kind::setIntersectable(bool on) {                                                                \
    return setCapsFlag<T>(*this, &JtGeomCaps::setIntersectable, on);                                            \
  }                                                                                                             \
  unsigned int Kind::setCollidee(bool on) { return setCapsFlag<T>(*this, &JtGeomCaps::setCollidee, on); }       \
  unsigned int Kind::setCollider(bool on) { return setCapsFlag<T>(*this, &JtGeomCaps::setCollider, on); }       \
  unsigned int Kind::setBoundsEvent(bool on) { return setCapsFlag<T>(*this, &JtGeomCaps::setBoundsEvent, on); } \
  unsigned int Kind::setDisabled(bool on) { return setCapsFlag<T>(*this, &JtGeomCaps::setDisabled, on); }       \
  unsigned int Kind::setLightable(bool on) { return setCapsFlag<T>(*this, &JtGeomCaps::setLightable, on); }
