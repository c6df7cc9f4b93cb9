// Cameras: instances that see the world from their group, through a view window on the front clip plane,
// out to the far clip plane. A camera places no geometry.
#pragma once

#include "jmaths/box.h"
#include "jserver/export.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API Camera : public Instance {
  J_KIND_MEMBERS(Camera, Instance)

  // A new camera in the group, last among its instances; invalid without a valid group.
  static Camera create(const char* name, const Group& group, const Database& database = Database());

  // The view window on the front plane: (left, bottom) to (right, top).
  Maths::Box2<float> frustumScreen() const;
  unsigned int setFrustumScreen(const Maths::Box2<float>& screen);
  float frontClip() const;
  unsigned int setFrontClip(float distance);
  float farClip() const;
  unsigned int setFarClip(float distance);
};

}  // namespace J
