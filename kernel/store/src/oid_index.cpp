#include "jkstore/oid_index.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/class_factory.h"
#include "jkstore/dstream.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/jdplan.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jutils/log.h"
#include "jutils/result.h"

using Utils::Log;
using Utils::MessageClass;

template class BTreeNode<OID, JtOIDiRef, 0>;
template class BTree<OID, JtOIDiRef, 0>;
template class BTreeCursor<OID, JtOIDiRef, 0>;
template class StreamableVector<JtOIDRef<OIDIndexNode>>;

namespace {

typedef BTreeCursor<OID, JtOIDiRef, 0> Cursor;
typedef StreamableOrderedVector<JtOIDiRef> NodeList;

const unsigned int kFailureBit = 0x80000000u;
const unsigned int kFileCorrupt = 0x80040004u;
const unsigned int kFileReadError = 0x80040002u;
const unsigned int kGenericFailure = 0x80000000u;
const char* const kMetaObjectClass = "JtMetaObject";

constexpr uint64_t kNoChangeCount = ~uint64_t{0};

// The nodes counted by the running swapNodes.
unsigned int swappedNodes = 0;

bool objectNotInMemory(const JtOIDiRef* value) {
  if (!value) {
    ++swappedNodes;
    return true;
  }
  return !value->info() || !value->info()->resident();
}

// The record at the cursor when its node has built it: a record still in the node's stored image was never
// reached, so its object is not in memory.
OIDInfo* builtRecord(const Cursor& cursor) {
  const JtOIDiRef* value = cursor.builtValue();
  return value ? value->info() : nullptr;
}

// How many entries ahead a teardown walk fetches records into the cache: records lie wherever they were
// made, so each would otherwise stall the walk. A walk that also reaches the objects fetches each object
// this many entries ahead, once its record has arrived, and the records twice as far ahead.
constexpr int kFetchAhead = 16;

enum class FetchAhead { Records, RecordsAndObjects };

// Calls `visit` with the built record of each entry in memory, in key order (null for a record never built).
template <class Visit>
void visitRecordsFetchingAhead(OIDIndexTree& tree, FetchAhead fetch, Visit visit) {
  const bool objects = fetch == FetchAhead::RecordsAndObjects;
  Cursor ahead(tree, false);
  ahead.step(objects ? 2 * kFetchAhead : kFetchAhead);
  Cursor nearer(tree, false);
  if (objects) nearer.step(kFetchAhead);
  for (Cursor cursor(tree, false); cursor.valid(); cursor.step(1)) {
    if (const OIDInfo* next = builtRecord(ahead)) {
      __builtin_prefetch(next);
      __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
    }
    ahead.step(1);
    if (objects) {
      const OIDInfo* near = builtRecord(nearer);
      if (near && near->object()) __builtin_prefetch(near->object());
      nearer.step(1);
    }
    visit(builtRecord(cursor));
  }
}

void logError(int line, const char* format, const char* text) {
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, line, format, text);
}

}  // namespace

struct OIDIndex::Impl {
  Impl(const String& master, const String& className)
      : tree(static_cast<JtRegBlank*>(nullptr)), masterRoot(master), classNameRoot(className) {}

  // The position of the node list entry whose record has that OID; false with the insertion place.
  bool locateNode(const OID& oid, uint32_t& position) const {
    uint32_t low = 0;
    uint32_t high = nodeList.count();
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      const int order = nodeList[middle].info()->oid().compare(oid);
      if (order == 0) {
        position = middle;
        return true;
      }
      if (order > 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    position = low;
    return false;
  }

  // The node list and the position of the top in it, as the master root stores them.
  void packMasterRoot(DStream& stream, OIDIndex* index) const {
    uint32_t topPosition = 0;
    if (tree.top().valid()) locateNode(tree.top().oid(), topPosition);
    stream.mIndex(index);
    stream.put(static_cast<const JtStreamable&>(nodeList));
    stream.put(static_cast<unsigned int>(topPosition));
  }

  void rememberMasterRoot(const DStream& stream) {
    storedMasterRoot.assign(stream.data(), stream.data() + stream.size());
  }

  bool masterRootStored(const DStream& stream) const {
    return storedMasterRoot.size() == stream.size() &&
           std::equal(storedMasterRoot.begin(), storedMasterRoot.end(), stream.data());
  }

  // No record of the tree has anything to write: none was left changed by the last walk over them, and the
  // process's count of changes has stayed where it was then.
  bool recordsUnchanged() const { return unchangedSince != kNoChangeCount && unchangedSince == OIDInfo::changes(); }

  // The node of the entry that the flush's walk is on, when it is the OID's: a record written from the walk
  // marks its node modified without a search. The entry is checked, for a save may change the tree.
  JtOIDRefBase nodeOfWalkEntry(const OID& oid) const {
    if (!walk || !walk->valid() || BTreeEntryTraits<OID>::compare(walk->key(), oid) != 0) return JtOIDRefBase();
    return walk->node();
  }

  // The description found for a class name, while the class-name index and the descriptions stay as they are.
  JtOIDRef<JtMetaObject> knownClass(const String& name) const {
    const auto found = knownClasses.find(std::string_view(name, name.size()));
    return found == knownClasses.end() ? JtOIDRef<JtMetaObject>() : found->second;
  }

  // The class-name index changed: what was found by name, and every plan made from it, is looked up again.
  void forgetClasses() {
    knownClasses.clear();
    JDPlan::descriptionsChanged();
  }
  void rememberClass(const String& name, const JtOIDRef<JtMetaObject>& description) {
    knownClasses.emplace(std::string(name, name.size()), description);
  }

  OIDIndexTree tree;
  // The descriptions found by class name since the class-name index last changed.
  std::map<std::string, JtOIDRef<JtMetaObject>, std::less<>> knownClasses;
  // The cursor of the flush's walk over the records while it writes one.
  const Cursor* walk = nullptr;
  // The count of changes when a walk over the tree's records last left none changed.
  uint64_t unchangedSince = kNoChangeCount;
  NodeList nodeList;
  // The bytes of the master root on the volume: a flush that would write the same bytes writes nothing.
  std::vector<char> storedMasterRoot;
  JtOIDRef<JtGenericIndex> classNameIndex;
  String masterRoot;
  String classNameRoot;
};

OIDIndex::OIDIndex(Volume& volume, const String& masterRoot, const String& classNameRoot)
    : OIDIndexable(&volume), impl_(new Impl(masterRoot, classNameRoot)) {}

OIDIndex::OIDIndex(const OIDIndex& other) : OIDIndexable(other), impl_(new Impl(*other.impl_)) {
  impl_->forgetClasses();
}

OIDIndex& OIDIndex::operator=(const OIDIndex& other) {
  if (this != &other) {
    OIDIndexable::operator=(other);
    *impl_ = *other.impl_;
    impl_->forgetClasses();
  }
  return *this;
}

OIDIndex::~OIDIndex() {
  if (vol() && vol()->isOpen()) {
    flushRecords(true);
    if (vol()->hasUnsavedChanges()) vol()->flush();
  }
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  // The load sizes are summed as each record is left, the sum wrapping as the manager's count does.
  uint32_t releasedLoadSize = 0;
  const auto leave = [this, &manager, &releasedLoadSize](OIDInfo* record) {
    if (!record || record->mIndex() != this) return;
    const bool released = manager.releaseFromWorkingSet(record);
    record->unintern(false, false);
    if (record->resident()) {
      if (record->isGeneric()) {
        record->kill();
      } else {
        record->object()->volumeDetached();
      }
    }
    if (released) releasedLoadSize += record->instanceLoadSize();
  };
  visitRecordsFetchingAhead(impl_->tree, FetchAhead::RecordsAndObjects, leave);
  manager.settleReleased(releasedLoadSize);
  impl_->masterRoot = String();
  impl_->classNameRoot = String();
  impl_->classNameIndex.invalidate();
  impl_->forgetClasses();
  impl_->nodeList.clear();
  delete impl_;
}

unsigned int OIDIndex::open() {
  impl_->tree.order(kOrder);
  const unsigned int result = vol()->open();
  unsigned int size = 0;
  if ((result & kFailureBit) || vol()->getRootPosition(impl_->masterRoot, size) == 0) return result;
  if (!readMasterRoot()) {
    // Another program committed a save while this index was read: the file is sound, the read was refused.
    if (vol()->newerSaveInForce()) {
      vol()->close();
      return Utils::recordError(kFileReadError);
    }
    logError(__LINE__, "Failed to open database \"%s\", corrupt object index", vol()->name());
    vol()->close();
    return Utils::raiseError(kFileCorrupt);
  }
  readClassNameRoot();
  return result;
}

bool OIDIndex::readMasterRoot() {
  DStream stream;
  stream.mIndex(this);
  unsigned int topPosition = 0;
  NodeList& nodes = impl_->nodeList;
  if (vol()->getRootElement(stream, impl_->masterRoot) != 0) return false;
  if (stream.get(static_cast<JtStreamable&>(nodes)) != 0 || stream.get(topPosition) != 0) return false;
  for (uint32_t i = 0; i < nodes.count(); ++i) {
    if (!nodes[i].info()) return false;
    nodes[i].initMeta();
  }
  if (topPosition >= nodes.count()) return nodes.count() == 0;
  OIDInfo* topRecord = nodes[topPosition].info();
  topRecord->mIndex(this);
  impl_->tree.top(JtOIDRef<OIDIndexNode>(topRecord));
  JtProtector<OIDIndexNode> top(impl_->tree.top().demand());
  if (!top.valid()) return false;
  impl_->tree.order(top->order());
  DStream stored;
  impl_->packMasterRoot(stored, this);
  impl_->rememberMasterRoot(stored);
  return true;
}

void OIDIndex::readClassNameRoot() {
  impl_->forgetClasses();
  unsigned int size = 0;
  if (vol()->getRootPosition(impl_->classNameRoot, size) == 0) return;
  DStream stream;
  stream.mIndex(this);
  if (vol()->getRootElement(stream, impl_->classNameRoot) != 0) return;
  OID oid;
  if (stream.get(oid) != 0) return;
  const JtOIDRefBase reference(oid, this);
  if (!reference.valid()) {
    logError(__LINE__, "Failed to restore %s", impl_->classNameRoot);
    Utils::raiseError(kFileCorrupt);
    return;
  }
  impl_->classNameIndex = reference;
}

void OIDIndex::flush() { flushRecords(false); }

void OIDIndex::flushRecords(bool closing) {
  if (!canWrite() || !vol()->isOpen()) return;
  if (impl_->classNameIndex.valid() && impl_->classNameIndex.modified()) {
    DStream stream;
    stream.mIndex(this);
    stream.put(static_cast<const JtOIDRefBase&>(impl_->classNameIndex));
    writeRoot(stream, impl_->classNameRoot);
  }
  if (!impl_->recordsUnchanged()) flushTreeRecords(closing);
  NodeList& nodes = impl_->nodeList;
  for (uint32_t i = 0; i < nodes.count(); ++i) flushRecord(nodes[i].info());
  DStream stream;
  impl_->packMasterRoot(stream, this);
  if (impl_->masterRootStored(stream)) return;
  impl_->rememberMasterRoot(stream);
  if (writeRoot(stream, impl_->masterRoot) == 0) impl_->storedMasterRoot.clear();
}

// A walk that leaves no record changed, while no record anywhere became changed or entered an index, lets
// the next flushes pass the tree by for as long as that lasts.
void OIDIndex::flushTreeRecords(bool closing) {
  const uint64_t changesBefore = OIDInfo::changes();
  bool leftChanged = false;
  if (closing) {
    visitRecordsFetchingAhead(impl_->tree, FetchAhead::Records, [this, &leftChanged](OIDInfo* record) {
      if (!record) return;
      if (record->resident() && record->changed()) flushRecord(record);
      leftChanged = leftChanged || record->changed();
    });
  } else {
    for (Cursor cursor(impl_->tree, false); cursor.valid(); cursor.step(1)) {
      OIDInfo* record = builtRecord(cursor);
      if (!record) continue;
      impl_->walk = &cursor;
      if (record->resident()) flushRecord(record);
      impl_->walk = nullptr;
      leftChanged = leftChanged || record->changed();
    }
  }
  impl_->unchangedSince = !leftChanged && OIDInfo::changes() == changesBefore ? changesBefore : kNoChangeCount;
}

// An object that stays unwritten keeps the volume's next flush from committing a save without it.
void OIDIndex::flushRecord(OIDInfo* record) {
  if (!record->flush()) vol()->elementNotWritten(kGenericFailure);
}

OIDInfo* OIDIndex::find(const OID& oid) {
  Cursor cursor = Cursor::atTop(impl_->tree, true);
  return cursor.seek(oid) ? cursor.value().info() : nullptr;
}

OIDInfo* OIDIndex::findIfResident(const OID& oid) {
  Cursor cursor = Cursor::atTop(impl_->tree, false);
  return cursor.seek(oid) ? cursor.value().info() : nullptr;
}

OIDInfo* OIDIndex::findNode(const OID& oid) {
  uint32_t position = 0;
  return impl_->locateNode(oid, position) ? impl_->nodeList[position].info() : nullptr;
}

bool OIDIndex::intern(const JtOIDRefBase& object, const JtOIDRefBase& meta) {
  if (!meta.valid() || !object.valid()) return false;
  if (object.info()->isInterned()) return true;
  return internNew(object, meta);
}

// A description's OID comes from its name and layout once it is in this index, so it is checked before and
// after; any other record's OID is checked by the search that enters it.
bool OIDIndex::internNew(const JtOIDRefBase& object, const JtOIDRefBase& meta) {
  OIDInfo* record = object.info();
  const JtOIDRefBase& kind = record->metaRef().valid() ? record->metaRef() : meta;
  if (kind.oid() == metaObjectOID()) return internDescription(object, meta);
  OIDIndexTree::NodeList created;
  if (!enterRecord(record, created)) return false;
  takeRecord(record, meta);
  addNodes(created);
  JtProtectorBase pin;
  object.probe(pin, false);
  if (!pin.valid()) return true;
  if (pin->storable() && pin->loadSize() == 0) pin->loadSize(instanceSize(pin));
  pin->interned();
  return true;
}

bool OIDIndex::internDescription(const JtOIDRefBase& object, const JtOIDRefBase& meta) {
  OIDInfo* record = object.info();
  if (holds(record->oid())) return false;
  const bool wasLight = takeRecord(record, meta);
  reidentifyDescription(object);
  if (holds(record->oid())) {
    record->mIndex(nullptr);
    if (wasLight) JtStoreState::theStoreState().addLightObject(record->oid(), record);
    return false;
  }
  indexClassName(object);
  OIDIndexTree::NodeList created;
  impl_->tree.insert(record->oid(), JtOIDiRef(record), &created);
  addNodes(created);
  return true;
}

bool OIDIndex::takeRecord(OIDInfo* record, const JtOIDRefBase& meta) {
  const bool wasLight = JtStoreState::theStoreState().removeLightObject(record);
  if (!record->metaRef().valid()) record->metaRef(meta);
  record->mIndex(this);
  record->mark(false);
  return wasLight;
}

// The search that finds the OID missing ends at the leaf and place where the entry goes. A search that a node
// failing to load stopped short of the leaves leaves the entry to the tree's insert, which finds no place either.
bool OIDIndex::enterRecord(OIDInfo* record, Utils::Vector<JtOIDRefBase>& created) {
  Cursor cursor = Cursor::atTop(impl_->tree, true);
  if (cursor.seek(record->oid())) return false;
  if (cursor.atLeaf()) {
    cursor.insertHere(record->oid(), JtOIDiRef(record), Cursor::NodeRef(), Cursor::NodeRef(), &created);
  } else {
    impl_->tree.insert(record->oid(), JtOIDiRef(record), &created);
  }
  return true;
}

void OIDIndex::addNodes(const Utils::Vector<JtOIDRefBase>& created) {
  JtStoreState& state = JtStoreState::theStoreState();
  for (uint32_t i = 0; i < created.count(); ++i) {
    OIDInfo* node = created[i].info();
    state.removeLightObject(node);
    node->mIndex(this);
    node->initMeta();
    impl_->nodeList.add(JtOIDiRef(node));
  }
}

void OIDIndex::dropNodes(const Utils::Vector<JtOIDRefBase>& emptied) {
  for (uint32_t i = 0; i < emptied.count(); ++i) {
    OIDInfo* node = emptied[i].info();
    uint32_t position = 0;
    if (!impl_->locateNode(node->oid(), position)) continue;
    destroyElement(node->pPos());
    node->pPos(0);
    node->pSize(0);
    node->mIndex(nullptr);
    impl_->nodeList.removeAtOrdered(position);
  }
}

bool OIDIndex::holds(const OID& oid) {
  Cursor cursor = Cursor::atTop(impl_->tree, true);
  return cursor.seek(oid);
}

// A description takes its identity from its name and layout, walked in this index, once it belongs to it; a
// second copy of a description that the index already holds is then refused rather than entered twice.
void OIDIndex::reidentifyDescription(const JtOIDRefBase& description) {
  JtProtector<JtMetaObject> meta(description.demand());
  if (meta.valid()) meta->reidentify();
}

void OIDIndex::indexClassName(const JtOIDRefBase& description) {
  if (!impl_->classNameIndex.valid()) {
    JtGenericIndex* classNames = new JtGenericIndex(kClassNameIndexOrder);
    impl_->classNameIndex = classNames->self();
    internNew(impl_->classNameIndex, classNames->knownMeta());
  }
  JtProtector<JtMetaObject> meta(description.demand());
  if (!meta.valid()) return;
  impl_->forgetClasses();
  impl_->classNameIndex->intern(POS<IndexKey>(new IndexKeyString(meta->name())), description.oid());
}

bool OIDIndex::remove(const JtOIDRefBase& object) {
  if (!object.valid()) return false;
  OIDInfo* record = object.info();
  if (record->metaRef().oid() == metaObjectOID() && impl_->classNameIndex.valid()) {
    impl_->forgetClasses();
    JtProtector<JtMetaObject> meta(object.demand());
    const String name = meta.valid() ? meta->name() : String();
    if (!impl_->classNameIndex->remove(POS<IndexKey>(new IndexKeyString(name)))) {
      Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, "Failed to remove index key %s",
                           static_cast<const char*>(name));
    }
  }
  OIDIndexTree::NodeList emptied;
  if (!impl_->tree.remove(record->oid(), &emptied)) return false;
  dropNodes(emptied);
  return true;
}

// Objects are stored and packed by their class's description, found by name for each: the description found
// is kept for the next search of the name.
JtOIDRef<JtMetaObject> OIDIndex::findClassByName(const String& name) {
  if (!impl_->classNameIndex.valid()) return JtOIDRef<JtMetaObject>();
  const JtOIDRef<JtMetaObject> known = impl_->knownClass(name);
  if (known.valid()) return known;
  JtProtector<JtGenericIndex> classNames(impl_->classNameIndex.demand());
  if (!classNames.valid()) return JtOIDRef<JtMetaObject>();
  const OID* found = classNames->find(POS<IndexKey>(new IndexKeyString(name)));
  if (!found) return JtOIDRef<JtMetaObject>();
  const JtOIDRef<JtMetaObject> description(JtOIDRefBase(*found, this));
  if (description.valid()) impl_->rememberClass(name, description);
  return description;
}

bool OIDIndex::markNodeModified(const OID& oid) {
  JtOIDRefBase node = impl_->nodeOfWalkEntry(oid);
  if (!node.valid()) {
    Cursor cursor = Cursor::atTop(impl_->tree, false);
    if (!cursor.seek(oid)) return false;
    node = cursor.node();
  }
  if (node.info()) node.info()->nodeChanged();
  return true;
}

unsigned int OIDIndex::swapNodes() {
  swappedNodes = 0;
  impl_->tree.swapUnusedNodes(objectNotInMemory);
  return swappedNodes;
}

OIDInfo* OIDIndex::findBruteForce(const OID& oid) { return findBruteForceAux(impl_->tree.top(), oid); }

OIDInfo* OIDIndex::findBruteForceAux(const JtOIDRef<OIDIndexNode>& node, const OID& oid) {
  JtProtector<OIDIndexNode> pin(node.demand());
  if (!pin.valid()) return nullptr;
  const OIDIndexNode::Keys& keys = pin->keys();
  for (uint32_t k = 1; k < keys.count(); ++k) {
    if (BTreeEntryTraits<OID>::compare(keys[k - 1], keys[k]) > 0) {
      Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "BTreeNode, key %d out of order!",
                           static_cast<int>(k));
    }
  }
  for (uint32_t k = 0; k < keys.count(); ++k) {
    if (keys[k] == oid) return pin->values()[k].info();
  }
  for (uint32_t c = 0; c < pin->children().count(); ++c) {
    if (!pin->children()[c].valid()) continue;
    if (OIDInfo* found = findBruteForceAux(pin->children()[c], oid)) return found;
  }
  return nullptr;
}

unsigned int OIDIndex::write(DStream& stream, unsigned int oldPosition) {
  return vol()->replaceElement(stream, oldPosition, kElementKind);
}

void OIDIndex::destroyElement(unsigned int position) { vol()->destroyElement(position); }

unsigned int OIDIndex::writeRoot(DStream& stream, const String& name) {
  return vol()->replaceRootElement(stream, name, kElementKind);
}

OIDIndexTree& OIDIndex::tree() { return impl_->tree; }

const JtOIDRef<JtGenericIndex>& OIDIndex::classNameIndex() const { return impl_->classNameIndex; }

const OID& OIDIndex::metaObjectOID() {
  static OID theOID = OID::nullOID();
  if (!theOID.valid()) {
    void* image = nullptr;
    unsigned int imageSize = 0;
    const JtOIDRefBase& meta = ClassFactory::theClassFactory()->findWellKnownMeta(kMetaObjectClass, &image, &imageSize);
    theOID = meta.valid() ? meta.oid() : genWellKnownOid(String(kMetaObjectClass));
  }
  return theOID;
}
