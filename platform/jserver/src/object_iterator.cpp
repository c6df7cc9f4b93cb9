#include "jserver/object_iterator.h"

#include <unordered_set>
#include <vector>

#include "jkkb/kb.h"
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

ObjectIterator ObjectIterator::create(const Concept& concept, const Database& database) {
  ObjectIterator iterator;
  if (concept.valid() || (database.valid() && database.impl()->transient())) return iterator;
  JtVolume* only = database.valid() ? database.impl()->volume : nullptr;
  std::unordered_set<OIDInfo*> seen;
  for (const JtOIDRefBase& naming : storedConceptsByLabel()) {
    JtOIDRefBase object;
    JtKB::theKB().queryObject(JtOIDRef<JtConcept>(naming), object);
    if (!object.valid() || (only && JtStoreState::theStoreState().findVolume(object) != only)) continue;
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
