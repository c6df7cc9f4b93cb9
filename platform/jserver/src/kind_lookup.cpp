/*
 * Turns an object, a name or a new kernel object into the counted record that a typed handle is
 * built on, with null making an empty handle. The class type picks the kind table's row, and that
 * row gives the kernel class to search under. A new object first gets a target volume, is then
 * interned there and is named last; a failure at any step destroys it.
 */
#include "kind_lookup.h"

#include "jkkb/kb.h"
#include "jkkb/kb_scope.h"
#include "jkstore/store_state.h"
#include "kind_table.h"

namespace J {

namespace {

bool hasText(const char* text) { return text && *text; }

}  // namespace

Database::Impl* targetOf(const Database& database, bool& refused) {
  Database::Impl* target = database.valid() ? database.impl() : Database::Impl::firstWritable();
  // Writability is tested before transience, so a transient database that is not writable counts
  // as refused, not as memory only.
  refused = target && !target->writable();
  return target && target->transient() ? nullptr : target;
}

ObjectBase::Impl* recordOfKind(const ObjectBase& object, unsigned int classType) {
  const unsigned int type = object.type();
  // Type 0 has to be ruled out first: 0 % classType is 0, so isKindOf would accept an object of no
  // known kind.
  if (type == 0 || !isKindOf(type, classType)) return nullptr;
  // The handle built on the record gives this count back in its destructor.
  object.impl()->acquire();
  return object.impl();
}

namespace {

// The object the database's own scope names so: another database may hold an object of the same name.
JtOIDRefBase namedIn(const Database& database, const char* name, const char* kernelClass) {
  JtOIDRefBase found;
  JtKB& kb = JtKB::theKB();
  const JtProtector<JtKBScope> scope = kb.scopeForVolume(database.impl()->volume);
  JtOIDRef<JtConcept> naming;
  if (!scope.valid() || !scope->findNamedObject(JtKBScope::objectLabel(name, kernelClass, 0).text(), naming, found)) {
    return JtOIDRefBase();
  }
  if (!found.valid()) scope->queryObject(naming, found);
  return found;
}

}  // namespace

ObjectBase::Impl* recordOfName(const char* name, unsigned int classType, const Database& database) {
  const KindRow* kind = kindOfClassType(classType);
  if (!kind || !hasText(name)) return nullptr;
  JtOIDRefBase found;
  if (database.valid()) {
    found = namedIn(database, name, kind->kernelClass);
  } else {
    JtKB::theKB().queryObject(name, kind->kernelClass, found);
  }
  if (!found.valid()) return nullptr;
  if (database.valid() && JtStoreState::theStoreState().findVolume(found) != database.impl()->volume) return nullptr;
  return ObjectBase::Impl::of(found);
}

ObjectBase::Impl* recordOfNew(JtStorableBase* object, const char* name, const Database& database) {
  JtProtectorBase pin(object);
  const JtOIDRefBase reference = object->self();
  bool refused = false;
  Database::Impl* target = targetOf(database, refused);
  if (refused || (!target && hasText(name))) {
    pin->destroy();
    return nullptr;
  }
  if (target) {
    // The && keeps the order: a name is filed only for an object the store has taken, and an
    // unnamed object skips the filing.
    const bool filed = JtStoreState::theStoreState().intern(reference, target->volume) &&
                       (!hasText(name) || JtKB::theKB().addObject(reference, name, object->className()));
    if (!filed) {
      pin->destroy();
      return nullptr;
    }
  }
  return ObjectBase::Impl::of(reference);
}

}  // namespace J
