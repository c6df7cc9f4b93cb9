// Portals: the geometry of an opening between two zones, a convex polygon whose normal points into the zone
// that holds its instance; and the portal instance that places it in a group and leads to its neighbour, a
// portal instance in the next zone. An active portal lets the world see through; one that loads through
// lets scopes reach the zone behind it.
#pragma once

#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"
#include "jserver/text.h"

namespace J {

class JSERVER_API Portal : public Geom {
  J_KIND_MEMBERS(Portal, Geom)

  // A new portal without polygon (see Database for an empty handle).
  static Portal create(const char* name, const Database& database = Database());

  // The polygon's normal; zero without a polygon.
  Maths::Vec3<float> normal() const;
  unsigned int vertexCount() const;
  // Copies up to `count` vertices, in order around the polygon; the number copied.
  unsigned int getVertices(Maths::Vec3<float>* vertices, unsigned int count) const;
  // The polygon of `count` vertices in order around it, in the plane through the first with that normal. A
  // polygon of fewer than three vertices or without area is refused with a failure, and nothing changes.
  unsigned int setPolygon(unsigned int count, const Maths::Vec3<float>* vertices, const Maths::Vec3<float>& normal);
};

class JSERVER_API PortalInstance : public Instance {
  J_KIND_MEMBERS(PortalInstance, Instance)

  // A new instance of the portal in the group, without neighbour, active and loading through; invalid
  // without a valid portal or group.
  static PortalInstance create(const char* name, const Portal& portal, const Group& group,
                               const Database& database = Database());

  // The neighbour's name, kept until a portal instance of that name exists; a name set drops the neighbour.
  Text neighbourName() const;
  unsigned int setNeighbourName(const char* name);
  // The neighbour, or the portal instance its name names.
  PortalInstance neighbour() const;
  // Sets this side only; the neighbour's own neighbour stays as it is.
  unsigned int setNeighbour(const PortalInstance& neighbour);
  bool loadThrough() const;
  unsigned int setLoadThrough(bool on);
  bool active() const;
  unsigned int setActive(bool on);
};

}  // namespace J
