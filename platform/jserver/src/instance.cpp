#include "jserver/instance.h"

#include "caps_flags.h"
#include "jkworld/body.h"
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
  return writeTo<JtBody>(*this, [](JtBody& body) { return body.box(body.computeBox(), true); });
}

unsigned int Instance::setOverride(const Shader& from, const Shader& to) {
  const JtOIDRef<JtSurface> replaced = referenceAs<JtSurface>(from);
  const JtOIDRef<JtSurface> shown = referenceAs<JtSurface>(to);
  if (!shown.valid()) return kRefused;
  return writeTo<JtBody>(*this, [&](JtBody& body) { return body.showOverride(replaced, shown); });
}

unsigned int Instance::clearOverrides() {
  return writeTo<JtBody>(*this, [](JtBody& body) { return body.clearShownOverrides(); });
}

}  // namespace J
