/*
 * Places a geometry in the world under a group, as a body, and reports how that body is shown and
 * lit. Accessors go through readFrom and writeTo, while the light query pins a chain of objects
 * itself, from body to mover to cell. A body needs a mover throughout: creation and regrouping
 * both turn down a group that doesn't resolve to one.
 */
#include "jserver/instance.h"

#include "caps_flags.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/geom.h"
#include "jkworld/mover.h"
#include "jkworld/surface.h"
#include "jserver/group.h"
#include "jserver/shader.h"
#include "kind_lookup.h"

namespace J {

J_CAPS_FLAG_DEFINITIONS(Instance, JtBody)

Instance Instance::create(const char* name, const Geom& geom, const Group& group, const Database& database) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return Instance();
  // Only the mover is required; the geometry's reference is passed on unchecked.
  return Instance(recordOfNew(new JtBody(mover, referenceAs<JtGeom>(geom)), name, database));
}

Geom Instance::geom() const {
  return handleOf<Geom>(readFrom<JtBody>(*this, JtOIDRefBase(), [](JtBody& body) { return JtOIDRefBase(body.geom()); }));
}

Group Instance::group() const {
  return handleOf<Group>(readFrom<JtBody>(*this, JtOIDRefBase(), [](JtBody& body) { return JtOIDRefBase(body.mover()); }));
}

unsigned int Instance::setGroup(const Group& group) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return kRefused;
  return writeTo<JtBody>(*this, [&mover](JtBody& body) { return body.mover(mover); });
}

Maths::Box3f Instance::box() const {
  return readFrom<JtBody>(*this, Maths::Box3f(), [](JtBody& body) { return body.box(); });
}

unsigned int Instance::resetBox() {
  // The box is computed and stored inside one write, on the same body.
  return writeTo<JtBody>(*this, [](JtBody& body) { return body.box(body.computeBox(), true); });
}

unsigned int Instance::setOverride(const Shader& from, const Shader& to) {
  const JtOIDRef<JtSurface> replaced = referenceAs<JtSurface>(from);
  const JtOIDRef<JtSurface> shown = referenceAs<JtSurface>(to);
  // Only the replacement has to resolve. The shader being replaced is passed on even when its
  // reference is null.
  if (!shown.valid()) return kRefused;
  return writeTo<JtBody>(*this, [&](JtBody& body) { return body.showOverride(replaced, shown); });
}

unsigned int Instance::clearOverrides() {
  return writeTo<JtBody>(*this, [](JtBody& body) { return body.clearShownOverrides(); });
}

namespace {

bool lightSource(const JtBody& body) { return (body.caps() & JtGeomCaps::kLightSource) != 0; }

bool litWhenReached(const JtBody& body) {
  const unsigned int both = JtGeomCaps::kLightable | JtGeomCaps::kVisible;
  // Comparing with the full mask demands both bits; a test for nonzero would let through a body
  // with just one of them.
  return (body.caps() & both) == both;
}

}  // namespace

// A missing link anywhere in the chain, or a body that isn't both lightable and visible, gives an
// empty list rather than an error.
List Instance::litBy() const {
  List found;
  const JtProtector<JtBody> body = pinnedAs<JtBody>(*this);
  if (!body.valid() || !litWhenReached(*body)) return found;
  const JtProtector<JtMover> mover(body->mover().demand());
  if (!mover.valid()) return found;
  const JtProtector<JtCell> cell(mover->cell().demand());
  if (!cell.valid()) return found;
  // Must come before the loop, which reads the body's lights as this update leaves them.
  cell->update(0.0f);
  for (unsigned int i = 0; i < body->lightCount(); ++i) {
    const JtProtector<JtBody>& light = body->light(i);
    // Skips entries whose light can't be pinned or doesn't have the light source capability.
    if (light.valid() && lightSource(*light)) found.add(handleOf<Object>(light->self()));
  }
  return found;
}

}  // namespace J
