/*
 * Makes zones over kernel cells and reads or changes a cell through the zone's handle. Each getter
 * pins the cell for one read and answers with an empty value when the handle names no cell; the
 * setter answers kRefused instead.
 */
#include "jserver/zone.h"

#include "jkstore/store_state.h"
#include "jkworld/cell.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/object_iterator.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

// The root group goes into the database first: the cell's stored reference to it is resolved when the cell
// is filed.
Zone Zone::create(const char* name, const Database& database) {
  JtCell* cell = new JtCell(0u);
  const JtProtectorBase pin(cell);
  bool refused = false;
  Database::Impl* target = targetOf(database, refused);
  const JtOIDRefBase root = cell->root();
  if (target && !refused) JtStoreState::theStoreState().intern(root, target->volume);
  Zone made(recordOfNew(cell, name, database));
  // Takes back the root interned above when the cell itself could not be filed, so that no group
  // stays behind without its zone.
  if (!made.valid() && root.isInterned()) root.destroy();
  return made;
}

Group Zone::root() const {
  return handleOf<Group>(readFrom<JtCell>(*this, JtOIDRefBase(), [](JtCell& cell) { return JtOIDRefBase(cell.root()); }));
}

Maths::Box3f Zone::box() const {
  return readFrom<JtCell>(*this, Maths::Box3f(), [](JtCell& cell) { return cell.box(); });
}

Environment Zone::environment() const {
  return handleOf<Environment>(
      readFrom<JtCell>(*this, JtOIDRefBase(), [](JtCell& cell) { return JtOIDRefBase(cell.environment()); }));
}

unsigned int Zone::setEnvironment(const Environment& environment) {
  const JtOIDRef<JtEnvironment> value = referenceAs<JtEnvironment>(environment);
  // An invalid environment passes this test and stores a null reference; only a valid handle of
  // another kind is refused here, before the cell is touched.
  if (environment.valid() && !value.valid()) return kRefused;
  return writeTo<JtCell>(*this, [&value](JtCell& cell) { return cell.environment(value); });
}

ObjectIterator Database::zones() const { return ObjectIterator::create(Zone::classType(), *this); }

}  // namespace J
