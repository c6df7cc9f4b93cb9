/*
 * Binds an emitter to a mover as one world effect object and exposes its settings through a
 * handle. Creation turns both handles into typed world references before allocating, and the later
 * calls go through readFrom or writeTo with a small lambda that runs on the object behind the
 * handle.
 */
#include "jserver/fx_instance.h"

#include "jkworld/fx_source.h"
#include "jkworld/mover.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

FxInstance FxInstance::create(const char* name, const FxSource& source, const Group& group, const Database& database) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  const JtOIDRef<JtFxSource> emitter = referenceAs<JtFxSource>(source);
  // Both references must resolve before new runs, so an instance missing either half is never
  // recorded.
  if (!mover.valid() || !emitter.valid()) return FxInstance();
  return FxInstance(recordOfNew(new JtFxInstance(mover, emitter), name, database));
}

FxSource FxInstance::fxSource() const {
  // The lambda widens the typed reference to match the null fallback, which handleOf turns into an
  // invalid source.
  return handleOf<FxSource>(
      readFrom<JtFxInstance>(*this, JtOIDRefBase(), [](JtFxInstance& instance) { return JtOIDRefBase(instance.geom()); }));
}

bool FxInstance::overrideGenRate() const {
  return readFrom<JtFxInstance>(*this, false, [](JtFxInstance& instance) { return instance.overrideGenRate(); });
}

unsigned int FxInstance::setOverrideGenRate(bool on) {
  return writeTo<JtFxInstance>(*this, [on](JtFxInstance& instance) { return instance.overrideGenRate(on); });
}

float FxInstance::generationRate() const {
  return readFrom<JtFxInstance>(*this, 0.0f, [](JtFxInstance& instance) { return instance.generationRate(); });
}

unsigned int FxInstance::setGenerationRate(float rate) {
  return writeTo<JtFxInstance>(*this, [rate](JtFxInstance& instance) { return instance.generationRate(rate); });
}

}  // namespace J
