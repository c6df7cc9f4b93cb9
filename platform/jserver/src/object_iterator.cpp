/*
 * Walks a list of objects gathered in full when the iterator is created, so stepping through it
 * never goes back to the store for more. The two create functions fill the list, one from a kernel
 * class and one from the stored concepts, and valid, current and next then move through it by
 * index. Copies of an iterator share one counted list and one position, so moving one copy moves
 * them all.
 */
#include "jserver/object_iterator.h"

#include <unordered_set>
#include <vector>

#include "jkkb/kb.h"
#include "jkkb/kb_scope.h"
#include "jkstore/jt_volume.h"
#include "jkstore/store_state.h"
#include "jserver/concept.h"

#include "kind_table.h"
#include "object_record.h"
#include "store_walk.h"

namespace J {

struct ObjectIterator::Impl {
  unsigned int count = 1;
  std::vector<Object> objects;
  size_t position = 0;
};

ObjectIterator::ObjectIterator() : impl_(new Impl) {}

ObjectIterator::ObjectIterator(const ObjectIterator& other) : impl_(other.impl_) { ++impl_->count; }

ObjectIterator& ObjectIterator::operator=(const ObjectIterator& other) {
  // Counted before release(), so that assigning an iterator to itself cannot drop the count to
  // zero and delete the list still in use.
  ++other.impl_->count;
  release();
  impl_ = other.impl_;
  return *this;
}

ObjectIterator::~ObjectIterator() { release(); }

void ObjectIterator::release() {
  if (--impl_->count == 0) delete impl_;
}

ObjectIterator ObjectIterator::create(unsigned int classType, const Database& database) {
  ObjectIterator iterator;
  const KindRow* kind = kindOfClassType(classType);
  if (!kind) return iterator;
  for (const JtOIDRefBase& object : storedObjectsOf(kind->kernelClass, database)) {
    iterator.impl_->objects.push_back(Object(ObjectBase::Impl::of(object)));
  }
  return iterator;
}

namespace {

// The knowledge-base scope of each volume met, brought in once.
class ScopesOfVolumes {
 public:
  // The reference points into the vector, so it holds only until the next call, which may move the
  // entries. A scope that could not be brought in is remembered too and not tried again.
  const JtProtector<JtKBScope>& of(JtVolume* volume) {
    for (const auto& known : scopes_) {
      if (known.first == volume) return known.second;
    }
    scopes_.emplace_back(volume, JtProtector<JtKBScope>(volume->scope().demand()));
    return scopes_.back().second;
  }

 private:
  std::vector<std::pair<JtVolume*, JtProtector<JtKBScope>>> scopes_;
};

}  // namespace

// Each concept is asked of the scope that files it, which maps it to its object without bringing it in.
ObjectIterator ObjectIterator::create(const Concept& concept, const Database& database) {
  ObjectIterator iterator;
  if (concept.valid() || (database.valid() && database.impl()->transient())) return iterator;
  // Null means that objects of every volume are let through.
  JtVolume* only = database.valid() ? database.impl()->volume : nullptr;
  std::unordered_set<OIDInfo*> seen;
  ScopesOfVolumes scopes;
  for (const StoredConcept& naming : storedConceptsByLabel()) {
    JtOIDRefBase object;
    const JtProtector<JtKBScope>& scope = scopes.of(naming.volume);
    if (scope.valid()) scope->queryObject(JtOIDRef<JtConcept>(naming.concept), object);
    if (!object.valid() || (only && JtStoreState::theStoreState().findVolume(object) != only)) continue;
    // An object reached through several concepts is listed once, at its first place in label
    // order.
    if (seen.insert(object.info()).second) iterator.impl_->objects.push_back(Object(ObjectBase::Impl::of(object)));
  }
  return iterator;
}

bool ObjectIterator::valid() const { return impl_->position < impl_->objects.size(); }

Object ObjectIterator::current() const { return valid() ? impl_->objects[impl_->position] : Object(); }

void ObjectIterator::next() {
  if (valid()) ++impl_->position;
}

void ObjectIterator::reset() { impl_->position = 0; }

}  // namespace J
