#include "jserver/object.h"

#include <cstdint>
#include <initializer_list>
#include <typeinfo>
#include <vector>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/mover.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "kind_lookup.h"
#include "kind_table.h"
#include "object_record.h"

namespace J {

namespace {

constexpr unsigned int kFailure = 0x80000000u;

bool hasText(const char* text) { return text && *text; }


// The concept that names the object; null for an unnamed object.
JtOIDRef<JtConcept> namingConcept(const JtOIDRefBase& object) {
  JtOIDRef<JtConcept> concept;
  if (object.valid()) JtKB::theKB().findConcept(object, concept);
  return concept;
}

// What stands for an asset in the assets connection: a concept is itself, any other object its naming concept.
JtOIDRef<JtConcept> assetConcept(const JtOIDRefBase& object) {
  if (object.valid() && JtConcept::isConcept(object)) return JtOIDRef<JtConcept>(object);
  return namingConcept(object);
}

// The store frees a destroyed object's record whoever refers to it: every handle of it lets go first.
void forgetEveryRecordOf(ObjectBase::Impl& record) {
  Database::Impl* database = record.database;
  if (database) {
    const JtOIDRefBase reference = record.reference;
    for (ObjectBase::Impl* other : database->trackedRecords()) {
      if (other->reference != reference) continue;
      database->untrack(other);
      other->forget();
    }
  }
  record.forget();
}

// A group goes with its subtree, deepest first: each child group with its own subtree, then the instances.
// Each is destroyed through a handle of its own, so that every handle of it lets go first.
void destroySubtreeOf(const JtMover& mover) {
  std::vector<JtOIDRefBase> children;
  for (JtOIDRef<JtMover> child = mover.firstChild(); child.valid();) {
    const JtProtector<JtMover> pin(child.demand());
    if (!pin.valid()) break;
    children.push_back(child);
    child = pin->nextSibling();
  }
  for (const JtOIDRefBase& child : children) Object(ObjectBase::Impl::of(child)).destroy();
  while (mover.bodyCount() > 0) {
    const unsigned int before = mover.bodyCount();
    Object(ObjectBase::Impl::of(mover.body(before - 1))).destroy();
    if (mover.bodyCount() == before) break;
  }
}

}  // namespace

ObjectBase::Impl* ObjectBase::Impl::of(const JtOIDRefBase& reference) {
  if (!reference.valid()) return nullptr;
  Impl* record = new Impl;
  record->reference = reference;
  record->database = Database::Impl::ofVolume(JtStoreState::theStoreState().findVolume(reference));
  if (record->database) record->database->track(record);
  return record;
}

void ObjectBase::Impl::release() {
  if (--count > 0) return;
  if (database) database->untrack(this);
  delete this;
}

void ObjectBase::Impl::forget() {
  reference.invalidate();
  database = nullptr;
}

JtProtectorBase ObjectBase::Impl::pinned() const {
  JtProtectorBase pin;
  if (reference.valid()) reference.demand(pin);
  return pin;
}

// A stored object's records are all forgotten when it is destroyed or its database goes, so a record that a
// database tracks names its object while its reference is valid; any other object is asked.
bool ObjectBase::Impl::namesObject() const {
  if (!reference.valid()) return false;
  return database || pinned().valid();
}

String ObjectBase::Impl::kernelClass() const {
  const JtProtectorBase pin = pinned();
  return pin.valid() ? pin->className() : String();
}

ObjectBase::ObjectBase(const ObjectBase& other) : impl_(other.impl_) {
  if (impl_) impl_->acquire();
}

ObjectBase& ObjectBase::operator=(const ObjectBase& other) {
  if (other.impl_) other.impl_->acquire();
  if (impl_) impl_->release();
  impl_ = other.impl_;
  return *this;
}

ObjectBase::~ObjectBase() {
  if (impl_) impl_->release();
}

bool ObjectBase::valid() const { return impl_ && impl_->pinned().valid(); }

// An object's kernel class is its C++ class's, so the lookup by name is made once for each class a thread meets
// in a row.
unsigned int typeOfLoaded(const JtStorableBase& object) {
  thread_local const std::type_info* lastClass = nullptr;
  thread_local unsigned int lastType = 0;
  const std::type_info& objectClass = typeid(object);
  if (lastClass && *lastClass == objectClass) return lastType;
  const KindRow* kind = kindOfKernelClass(object.className());
  lastType = kind ? kind->classType : 0;
  lastClass = &objectClass;
  return lastType;
}

unsigned int ObjectBase::type() const {
  if (!impl_) return 0;
  const JtProtectorBase pin = impl_->pinned();
  return pin.valid() ? typeOfLoaded(**pin) : 0;
}

bool ObjectBase::operator==(const ObjectBase& other) const {
  const bool here = impl_ && impl_->namesObject();
  if (here != (other.impl_ && other.impl_->namesObject())) return false;
  return !here || impl_->reference.oid() == other.impl_->reference.oid();
}

bool ObjectBase::operator<=(const ObjectBase& other) const {
  if (!valid()) return true;
  if (!other.valid()) return false;
  return impl_->reference.oid() <= other.impl_->reference.oid();
}

bool ObjectBase::operator<(const ObjectBase& other) const {
  if (!other.valid()) return false;
  if (!valid()) return true;
  return impl_->reference.oid() < other.impl_->reference.oid();
}

std::size_t ObjectBase::hash() const {
  if (!impl_ || !impl_->namesObject()) return 0;
  const OID& oid = impl_->reference.oid();
  std::size_t mixed = oid.machineNum();
  for (const std::uint32_t word : {oid.timeBits(), oid.tickBits()}) mixed = mixed * 0x9E3779B97F4A7C15ull + word;
  return mixed;
}

Object Object::find(const char* name, unsigned int classType, const Database& database) {
  return Object(recordOfName(name, classType, database));
}

Object Object::find(const char* name, unsigned int classType) { return find(name, classType, Database()); }

Text Object::name() const {
  if (!valid()) return Text();
  const JtOIDRefBase& reference = impl()->reference;
  if (JtConcept::isConcept(reference)) return Text(JtKB::labelOf(JtOIDRef<JtConcept>(reference)));
  return Text(JtKB::theKB().queryObjectName(reference));
}

unsigned int Object::rename(const char* newName) {
  if (!valid() || !hasText(newName)) return kFailure;
  const JtOIDRefBase& reference = impl()->reference;
  JtKB& kb = JtKB::theKB();
  if (JtConcept::isConcept(reference)) return kb.renameConcept(JtOIDRef<JtConcept>(reference), newName) ? 0 : kFailure;
  return kb.addObject(reference, newName, impl()->kernelClass()) ? 0 : kFailure;
}

namespace {

// The object and, for a group, every group and instance below it.
std::vector<JtOIDRefBase> coveredBy(const Object& object, unsigned int cover) {
  std::vector<JtOIDRefBase> covered{object.impl()->reference};
  const Group group = Group::cast(object);
  if (cover != Object::kWithDescendants || !group.valid()) return covered;
  const List descendants = group.children(1);
  std::vector<Group> groups{group};
  for (unsigned int i = 0; i < descendants.size(); ++i) groups.push_back(Group::cast(descendants.at(i)));
  for (const Group& member : groups) {
    if (member != group && member.valid()) covered.push_back(member.impl()->reference);
    const List instances = member.instances();
    for (unsigned int i = 0; i < instances.size(); ++i) {
      if (instances.at(i).valid()) covered.push_back(instances.at(i).impl()->reference);
    }
  }
  return covered;
}

}  // namespace

unsigned int Object::destroy() {
  JtProtectorBase pin = valid() ? impl()->pinned() : JtProtectorBase();
  if (!pin.valid()) return kFailure;
  // A destroyed object is held by no hint.
  if (Database::Impl* database = impl()->database) {
    for (const JtOIDRefBase& covered : coveredBy(*this, kWithDescendants)) database->letGo(covered);
  }
  if (jtIsKindOf(pin->brand(), JtMover::mybrand())) destroySubtreeOf(*static_cast<JtMover*>(*pin));
  forgetEveryRecordOf(*impl());
  const unsigned int result = pin->destroy();
  pin.invalidate();
  return result;
}

namespace {

// Every record of the object moves from its old database's set to the new one's, with the new reference.
void moveRecords(const JtOIDRefBase& from, const JtOIDRefBase& to, Database::Impl* source, Database::Impl* target) {
  if (!source) return;
  for (ObjectBase::Impl* other : source->trackedRecords()) {
    if (other->reference != from) continue;
    source->untrack(other);
    other->reference = to;
    other->database = target;
    target->track(other);
  }
}

// Whether the object's name cannot be filed in the target: its scope cannot be had, or has the label that
// naming the object there would take. The move is refused before it is made, so the name is never lost.
bool nameTakenIn(Database::Impl* target, const String& name, const String& kernelClass) {
  if (!*static_cast<const char*>(name)) return false;
  const JtProtector<JtKBScope> scope = JtKB::theKB().scopeForVolume(target->volume);
  if (!scope.valid()) return true;
  JtOIDRef<JtConcept> taken;
  scope->findConcept(JtKBScope::objectLabel(name, kernelClass, 0).text(), taken);
  return taken.valid();
}

}  // namespace

unsigned int Object::relocate(const Database& database) {
  Database::Impl* target = database.impl();
  if (!isPersistent() || !target || !target->writable() || target->transient()) return kFailure;
  Database::Impl* source = impl()->database;
  if (source == target) return 0;
  JtOIDRefBase reference = impl()->reference;
  const JtOIDRefBase original = reference;
  const String name = JtKB::theKB().queryObjectName(reference);
  const String kernelClass = impl()->kernelClass();
  if (nameTakenIn(target, name, kernelClass)) return kFailure;
  const bool held = source && source->holds(original);
  if (held) source->letGo(original);
  const JtOIDRefBase moved = JtStoreState::theStoreState().relocate(reference, target->volume, true);
  if (!moved.valid()) {
    if (held) source->hold(original);
    return kFailure;
  }
  // The naming concept goes with it: the name leaves the source's scope and is filed in the target's.
  JtKB& kb = JtKB::theKB();
  kb.removeObject(moved);
  const bool named = !*static_cast<const char*>(name) || kb.addObject(moved, name, kernelClass);
  moveRecords(original, moved, source, target);
  if (impl()->database != target) {
    if (impl()->database) impl()->database->untrack(impl());
    impl()->reference = moved;
    impl()->database = target;
    target->track(impl());
  }
  if (held) target->hold(moved);
  return named ? 0 : kFailure;
}

bool Object::isPersistent() const { return valid() && impl()->reference.isInterned(); }

Database Object::database() const {
  Database::Impl* record = valid() ? impl()->database : nullptr;
  if (record) record->acquire();
  return Database(record);
}

namespace {

// The objects filed under the connection on the concept: each concept value's object, or the concept itself
// when it names none.
List objectsFiledUnder(const JtOIDRef<JtConcept>& concept, const JtOIDRef<JtConcept>& connection) {
  List found;
  if (!concept.valid() || !connection.valid()) return found;
  JtKB& kb = JtKB::theKB();
  for (JtKBQuery query(kb, concept, connection); query.valid(); query.next()) {
    const JtOIDRef<JtConcept> value = query.current().ifConcept();
    JtOIDRefBase asset;
    kb.queryObject(value, asset);
    if (!asset.valid()) asset = value;
    if (asset.valid()) found.add(Object(Object::Impl::of(asset)));
  }
  return found;
}

}  // namespace

List Object::assets() const {
  if (!valid()) return List();
  return objectsFiledUnder(namingConcept(impl()->reference), JtKB::theKB().stdCon(JtKBScope::assetsCon));
}

List Object::loadAssets() const {
  if (!valid()) return List();
  JtOIDRef<JtConcept> connection;
  JtOIDRef<JtKBScope> scope;
  JtKB::theKB().findConcept("loadAssets", connection, scope);
  return objectsFiledUnder(namingConcept(impl()->reference), connection);
}

unsigned int Object::adviseResidency(unsigned int advice, unsigned int qualification, void*) {
  if (!valid() || (advice != kResidentAsNeeded && advice != kKeepResident) ||
      (qualification != kThisObject && qualification != kWithDescendants)) {
    return kFailure;
  }
  Database::Impl* database = impl()->database;
  if (!database || database->transient()) return 0;
  for (const JtOIDRefBase& covered : coveredBy(*this, qualification)) {
    if (advice == kKeepResident) {
      database->hold(covered);
    } else {
      database->letGo(covered);
    }
  }
  return 0;
}

bool Object::heldResident() const {
  const Database::Impl* database = valid() ? impl()->database : nullptr;
  return database && database->holds(impl()->reference);
}

namespace {

// The owner's concept, the relation and the asset's concept of one filing under the assets connection.
struct AssetFiling {
  JtOIDRef<JtConcept> owner;
  JtOIDRef<JtConcept> assets;
  JtOIDRef<JtConcept> owned;

  AssetFiling(const Object& object, const Object& asset)
      : owner(namingConcept(object.impl()->reference)),
        assets(JtKB::theKB().stdCon(JtKBScope::assetsCon)),
        owned(assetConcept(asset.impl()->reference)) {}
  bool valid() const { return owner.valid() && assets.valid() && owned.valid(); }
};

}  // namespace

unsigned int Object::addAsset(const Object& asset) {
  if (!valid() || !asset.valid()) return kFailure;
  const AssetFiling filing(*this, asset);
  if (!filing.valid()) return kFailure;
  return JtKB::theKB().addConnection(filing.owner, filing.assets, JtKBValue(filing.owned), false) ? 0 : kFailure;
}

unsigned int Object::removeAsset(const Object& asset) {
  if (!valid() || !asset.valid()) return kFailure;
  const AssetFiling filing(*this, asset);
  if (!filing.valid()) return kFailure;
  return JtKB::theKB().removeConnection(filing.owner, filing.assets, JtKBValue(filing.owned), false) ? 0
                                                                                                   : kFailure;
}

unsigned int Object::diskSize() const { return valid() ? impl()->reference.info()->pSize() : 0; }

unsigned int Object::memorySize() const {
  return valid() ? JtStoreState::theStoreState().queryObjectSize(impl()->reference) : 0;
}

}  // namespace J
