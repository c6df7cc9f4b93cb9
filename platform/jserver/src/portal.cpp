/*
 * Gives handles for portals, which hold a polygon, and for portal instances, which tie a portal to
 * a group and may have a neighbour. Reads go through readFrom with a fallback for a handle that
 * cannot be read; writes go through writeTo and return a result code. A new polygon is built and
 * checked in full before the portal receives it.
 */
#include "jserver/portal.h"

#include "jkworld/mover.h"
#include "jkworld/polygon.h"
#include "jkworld/portal.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

using Vec3 = Maths::Vec3<float>;

bool hasText(const char* text) { return text && *text; }

// Returns a new polygon that the caller owns, or null when check() turns it down. The check comes
// last, so that it judges the polygon with its vertices and plane in place.
JtPolygon* polygonOf(unsigned int count, const Vec3* vertices, const Vec3& normal) {
  JtPolygon* polygon = new JtPolygon;
  for (unsigned int i = 0; i < count; ++i) polygon->add(vertices[i]);
  // Lays the plane through the first vertex: normal (0, 0, 1) and vertex (1, 2, 5) give a distance
  // of -5, so the plane equation is zero there. With no vertices the distance is 0 and vertices[0]
  // is not read.
  polygon->plane(Maths::Plane4f(normal, count > 0 ? -Maths::dot(normal, vertices[0]) : 0.0f));
  polygon->init();
  if (polygon->check()) return polygon;
  delete polygon;
  return nullptr;
}

}  // namespace

Portal Portal::create(const char* name, const Database& database) {
  return Portal(recordOfNew(new JtPortal, name, database));
}

Vec3 Portal::normal() const {
  // A zero vector means that there is no normal to give, because the portal has no polygon or
  // cannot be read.
  return readFrom<JtPortal>(*this, Vec3(0.0f, 0.0f, 0.0f), [](JtPortal& portal) {
    return portal.polygon() ? portal.polygon()->normal() : Vec3(0.0f, 0.0f, 0.0f);
  });
}

unsigned int Portal::vertexCount() const {
  return readFrom<JtPortal>(*this, 0u, [](JtPortal& portal) {
    return portal.polygon() ? portal.polygon()->vertexCount() : 0u;
  });
}

unsigned int Portal::getVertices(Vec3* vertices, unsigned int count) const {
  return readFrom<JtPortal>(*this, 0u, [vertices, count](JtPortal& portal) {
    const JtPolygon* polygon = portal.polygon();
    unsigned int copied = 0;
    // Stops at the smaller of the two counts: room for 3 of 4 vertices copies 3 and returns 3. A
    // null array returns 0, so the size has to come from vertexCount().
    for (; vertices && polygon && copied < count && copied < polygon->vertexCount(); ++copied) {
      vertices[copied] = polygon->vertex(copied);
    }
    return copied;
  });
}

unsigned int Portal::setPolygon(unsigned int count, const Vec3* vertices, const Vec3& normal) {
  if (!vertices) return kRefused;
  return writeTo<JtPortal>(*this, [&](JtPortal& portal) {
    JtPolygon* polygon = polygonOf(count, vertices, normal);
    // A rejected polygon never reaches the portal, which keeps the one it had.
    return polygon ? portal.polygon(polygon) : kRefused;
  });
}

PortalInstance PortalInstance::create(const char* name, const Portal& portal, const Group& group,
                                      const Database& database) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  const JtOIDRef<JtPortal> shape = referenceAs<JtPortal>(portal);
  // Tested before the instance is allocated, so a refusal leaves nothing to free.
  if (!mover.valid() || !shape.valid()) return PortalInstance();
  return PortalInstance(recordOfNew(new JtPortalInstance(mover, shape), name, database));
}

Text PortalInstance::neighbourName() const {
  return readFrom<JtPortalInstance>(*this, Text(), [](JtPortalInstance& instance) {
    return Text(static_cast<const char*>(instance.neighbourName()));
  });
}

unsigned int PortalInstance::setNeighbourName(const char* name) {
  // Null and empty names are treated alike, and no String is built from a null pointer.
  const String value(hasText(name) ? name : "");
  return writeTo<JtPortalInstance>(*this, [&value](JtPortalInstance& instance) { return instance.neighbourName(value); });
}

PortalInstance PortalInstance::neighbour() const {
  return handleOf<PortalInstance>(readFrom<JtPortalInstance>(
      *this, JtOIDRefBase(), [](JtPortalInstance& instance) { return JtOIDRefBase(instance.neighbour()); }));
}

unsigned int PortalInstance::setNeighbour(const PortalInstance& neighbour) {
  const JtOIDRef<JtPortalInstance> value = referenceAs<JtPortalInstance>(neighbour);
  // An empty handle is passed on as an empty reference, while one of another kind is refused.
  if (neighbour.valid() && !value.valid()) return kRefused;
  return writeTo<JtPortalInstance>(*this, [&value](JtPortalInstance& instance) { return instance.neighbour(value); });
}

bool PortalInstance::loadThrough() const {
  // The kernel flag has the opposite sense, so it is negated here and in setLoadThrough: turning
  // loading on writes noScopeConnection(false). False can also mean that the handle could not be
  // read.
  return readFrom<JtPortalInstance>(*this, false, [](JtPortalInstance& instance) { return !instance.noScopeConnection(); });
}

unsigned int PortalInstance::setLoadThrough(bool on) {
  return writeTo<JtPortalInstance>(*this, [on](JtPortalInstance& instance) { return instance.noScopeConnection(!on); });
}

bool PortalInstance::active() const {
  // Negated in the same way, with false again as the answer for an unreadable handle.
  return readFrom<JtPortalInstance>(*this, false, [](JtPortalInstance& instance) { return !instance.disabled(); });
}

unsigned int PortalInstance::setActive(bool on) {
  return writeTo<JtPortalInstance>(*this, [on](JtPortalInstance& instance) { return instance.setDisabled(!on); });
}

}  // namespace J
