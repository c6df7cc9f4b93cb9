/*
 * Stores concepts, terms, constants and the connections between them, and creates or loads the
 * scope object that a volume names in its root element. A label index leads from text to a
 * concept's OID. A connection is an entry in the subject's own tree, keyed by relation, with an
 * optional inverse entry in the relation's tree, keyed by value. Concepts and terms from another
 * index are turned into local ones before they are connected. Removing a concept takes the
 * connections first, then the label, then the concept and its leftover tree nodes.
 */
#include "jkkb/kb_scope.h"

#include <utility>

#include "connection_key.h"
#include "jkkb/concept.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_object_map.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_term.h"
#include "jkkb/kb_value.h"
#include "jkstore/field_info.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const char kSourceFile[] = "kernel/kb/kb_scope";
// The order has to follow stdConCode, because stdCon puts the concept for label i in stdCons_[i]
// and then reads that array by code.
const char* const kStdConLabels[JtKBScope::kStdConCount] = {"isa", "assets"};

#define LOG_SCOPE_ERROR(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, kKBLogCategory, -3, kSourceFile, __LINE__, __VA_ARGS__)
#define LOG_SCOPE_WARNING(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, kKBLogCategory, -2, kSourceFile, __LINE__, __VA_ARGS__)

bool hasText(const char* text) { return text && *text; }

POS<IndexKey> labelKey(const char* label) { return POS<IndexKey>(new IndexKeyString(String(label))); }


// The text is copied because the concept is pinned only for this call. A concept that cannot be
// loaded, or has no label, gives an empty string.
String labelOf(const JtOIDRef<JtConcept>& concept) {
  JtProtector<JtConcept> pin(concept.demand());
  return pin.valid() && pin->label() ? String(pin->label()) : String();
}

// The (key, value) pairs of a concept's tree that satisfy the test, in tree order.
template <class Test>
Utils::Vector<std::pair<OID, OID>> entriesWhere(const JtOIDRef<JtConcept>& concept, Test test) {
  // The pairs are copied out so that the caller can remove them from the tree once the cursor is
  // gone.
  Utils::Vector<std::pair<OID, OID>> found;
  JtProtector<JtConcept> pin(concept.demand());
  if (!pin.valid()) return found;
  for (JtConnectionTree::Cursor cursor(*pin, true); cursor.valid(); cursor.step(1)) {
    const OID key = connectionKeyOID(cursor.key());
    if (test(key, cursor.value())) found.add(std::make_pair(key, cursor.value()));
  }
  return found;
}

// Adds the node of a walk to the list that `argument` points at.
void collectNode(JtConnectionTree::Node& node, void* argument) {
  static_cast<Utils::Vector<JtOIDRefBase>*>(argument)->add(node.JtStorableBase::self());
}

// Has to run while the tree is still whole, since nodes can no longer be reached by a walk once
// their entries are removed.
Utils::Vector<JtOIDRefBase> treeNodes(const JtOIDRef<JtConcept>& concept) {
  Utils::Vector<JtOIDRefBase> nodes;
  JtProtector<JtConcept> pin(concept.demand());
  if (pin.valid()) pin->walk(collectNode, &nodes, true);
  return nodes;
}

// Nodes still stored after their tree went: the tree drops an emptied top without reporting it.
void destroyStoredNodes(const Utils::Vector<JtOIDRefBase>& nodes) {
  for (uint32_t i = 0; i < nodes.count(); ++i) {
    // Nodes that _remove has already destroyed are passed over here.
    if (nodes[i].isInterned()) nodes[i].destroy();
  }
}

}  // namespace

// The transient fields are working state of the loaded object; init() sets the volume, the lock,
// the interned flag and the map pin afresh after a load.
JT_KB_DESCRIBE_IMAGE(JtKBScope, "LJtStorable<JtKBScope>;", JT_FIELD(JtKBScope, reserved_, "I"),
                     JT_FIELD(JtKBScope, labelIndex_, "@LJtGenericIndex;"),
                     JT_FIELD(JtKBScope, objectMap_, "@LJtKBObjectMap;"),
                     JT_FIELD_FLAGS(JtKBScope, vol_, "*LJtVolume;", FieldInfo::kTransient),
                     JT_FIELD_FLAGS(JtKBScope, lock_, "*LJtReadWriteBLock;", FieldInfo::kTransient),
                     JT_FIELD_FLAGS(JtKBScope, stdCons_, "[2@LJtConcept;", FieldInfo::kTransient),
                     JT_FIELD_FLAGS(JtKBScope, stdConsInterned_, "B", FieldInfo::kTransient),
                     JT_FIELD_FLAGS(JtKBScope, objectMapPin_, "*LJtKBObjectMap;", FieldInfo::kTransient))

JtKBScope::JtKBScope() : reserved_(0), vol_(nullptr), lock_(nullptr), stdConsInterned_(0) { init(); }

// Leaves the lock null and skips init(), because the references are not filled in yet; loaded()
// calls init() once they are.
JtKBScope::JtKBScope(JtRegBlank* blank)
    : JtStorable<JtKBScope>(blank), reserved_(0), vol_(nullptr), lock_(nullptr), stdConsInterned_(0) {}

// The copy gets a lock of its own, since each scope deletes its lock in the destructor and a
// shared one would be deleted twice. The label index and object map are shared by reference.
JtKBScope::JtKBScope(const JtKBScope& other)
    : JtStorable<JtKBScope>(other),
      reserved_(other.reserved_),
      labelIndex_(other.labelIndex_),
      objectMap_(other.objectMap_),
      vol_(other.vol_),
      lock_(new JtReadWriteBLock("KBScope")),
      stdConsInterned_(other.stdConsInterned_),
      objectMapPin_(other.objectMapPin_) {
  for (unsigned int i = 0; i < kStdConCount; ++i) stdCons_[i] = other.stdCons_[i];
}

// Leaves lock_ alone: the target keeps the lock it already owns.
JtKBScope& JtKBScope::operator=(const JtKBScope& other) {
  if (this == &other) return *this;
  JtStorable<JtKBScope>::operator=(other);
  reserved_ = other.reserved_;
  labelIndex_ = other.labelIndex_;
  objectMap_ = other.objectMap_;
  vol_ = other.vol_;
  for (unsigned int i = 0; i < kStdConCount; ++i) stdCons_[i] = other.stdCons_[i];
  stdConsInterned_ = other.stdConsInterned_;
  objectMapPin_ = other.objectMapPin_;
  return *this;
}

JtKBScope::~JtKBScope() {
  releaseLock();
  objectMapPin_.invalidate();
  for (unsigned int i = 0; i < kStdConCount; ++i) stdCons_[i].invalidate();
  objectMap_.invalidate();
  labelIndex_.invalidate();
}

// Clearing the pointer lets init() and the destructor both call this, as deleting null does
// nothing.
void JtKBScope::releaseLock() {
  delete lock_;
  lock_ = nullptr;
}

// Expects objectMap_ to hold its final value, because the pin is taken from it. It also clears
// vol_, so the volume has to be set after construction or loading, as the loader does.
void JtKBScope::init() {
  releaseLock();
  lock_ = new JtReadWriteBLock("KBScope");
  vol_ = nullptr;
  stdConsInterned_ = 0;
  objectMapPin_ = objectMap_.valid() ? JtProtector<JtKBObjectMap>(objectMap_.demand()) : JtProtector<JtKBObjectMap>();
}

void JtKBScope::loaded() { init(); }

// Without a volume both this and creatable() answer false.
bool JtKBScope::readOnly() const { return vol_ && vol_->readOnly(); }

bool JtKBScope::creatable() const { return vol_ && vol_->creatable(); }

// Null means that the scope is not held in a volume; the methods below take that as the sign to
// skip interning.
OIDIndexable* JtKBScope::volumeIndex() const {
  const OIDInfo* record = JtStorableBase::self().info();
  return record ? record->mIndex() : nullptr;
}

// Having nothing to do counts as success: a scope outside any volume, or an invalid object, gives
// true. False means that the volume was not found or refused the object.
bool JtKBScope::internHere(const JtOIDRefBase& object) const {
  if (!volumeIndex() || !object.valid()) return true;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = state.findVolume(JtStorableBase::self());
  return volume && state.internSingle(object, volume);
}

// For a stored scope, an object with no index yet counts as foreign too, because null differs from
// the scope's index. When neither has an index they match and the object counts as local.
bool JtKBScope::fromOtherIndex(const JtOIDRefBase& object) const {
  return object.valid() && object.info()->mIndex() != volumeIndex();
}

// The pin is replaced together with the reference, so the pinned map is the one the scope names.
void JtKBScope::setObjectMap(const JtOIDRef<JtKBObjectMap>& map) {
  objectMap_ = map;
  objectMapPin_ = map.valid() ? JtProtector<JtKBObjectMap>(map.demand()) : JtProtector<JtKBObjectMap>();
  markModified();
}

// This class has no parent, which sends a knowledge base query on to the next scope in its list.
JtProtector<JtKBScope> JtKBScope::parent() { return JtProtector<JtKBScope>(); }

// Concepts.

void JtKBScope::addConcept(JtConcept* concept, JtOIDRef<JtConcept>& out) { _addConcept(concept, out); }

void JtKBScope::addConcept(const char* label, JtOIDRef<JtConcept>& out) { _addConcept(label, out); }

void JtKBScope::findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const { _findConcept(object, out); }

void JtKBScope::findConcept(const char* label, JtOIDRef<JtConcept>& out) const { _findConcept(label, out); }

void JtKBScope::internConcept(const char* label, JtOIDRef<JtConcept>& out) { _internConcept(label, out); }

void JtKBScope::removeConcept(const JtOIDRef<JtConcept>& concept) { _removeConcept(concept); }

bool JtKBScope::renameConcept(const JtOIDRef<JtConcept>& concept, const char* label) {
  return _renameConcept(concept, label);
}

void JtKBScope::_addConcept(const char* label, JtOIDRef<JtConcept>& out) { _addConcept(new JtConcept(label), out); }

// When the label is taken, `out` still names the new concept, although it was neither indexed nor
// interned here. addConceptIfFree clears `out` in that case.
void JtKBScope::_addConcept(JtConcept* concept, JtOIDRef<JtConcept>& out) {
  if (storeConcept(concept, out) == ConceptStore::labelTaken)
    LOG_SCOPE_WARNING("addConcept, label exists: %s", concept->label());
}

bool JtKBScope::addConceptIfFree(const char* label, JtOIDRef<JtConcept>& out) {
  if (storeConcept(new JtConcept(label), out) == ConceptStore::labelTaken) out.invalidate();
  return out.valid();
}

// The label is checked before the concept is stored, so that a refused concept leaves nothing in the volume.
JtKBScope::ConceptStore JtKBScope::storeConcept(JtConcept* concept, JtOIDRef<JtConcept>& out) {
  const char* label = concept->label();
  const bool labelled = hasText(label);
  // The label index is made with the first labelled concept. The scope now refers to it, so the
  // index is interned too and the scope is marked as modified.
  if (!labelIndex_.valid() && labelled) {
    labelIndex_ = (new JtGenericIndex(kKBTreeOrder))->self();
    internHere(labelIndex_);
    markModified();
  }
  out = concept->self();
  // An unlabelled concept gets no index entry and is not interned here; the caller just receives
  // its reference.
  if (!labelled) return ConceptStore::done;
  JtProtector<JtGenericIndex> index(labelIndex_.demand());
  if (!index.valid()) return ConceptStore::done;
  const POS<IndexKey> key = labelKey(label);
  if (index->find(key)) return ConceptStore::labelTaken;
  if (volumeIndex() && !internHere(out)) {
    LOG_SCOPE_ERROR("KBScope, intern failure for %s", static_cast<const char*>(out.oid().asText()));
    // The return value is the same as on success, so a failed intern shows only in the cleared
    // reference.
    out.invalidate();
    return ConceptStore::done;
  }
  // The entry is written only after the concept was interned, so that the label cannot lead to an
  // OID the volume does not hold.
  if (index->intern(key, out.oid())) internValue(JtKBValue(out));
  return ConceptStore::done;
}

void JtKBScope::_findConcept(const char* label, JtOIDRef<JtConcept>& out) const {
  out.invalidate();
  OID oid;
  // The index gives only an OID; findValue turns it into a reference. The cast is needed because
  // findValue is not const.
  if (findLabelledOID(label, oid)) out = const_cast<JtKBScope*>(this)->findValue(oid).ifConcept();
}

bool JtKBScope::findLabelledOID(const char* label, OID& oid) const {
  if (!labelIndex_.valid() || !label) return false;
  JtProtector<JtGenericIndex> index(labelIndex_.demand());
  if (!index.valid()) return false;
  const OID* found = index->find(labelKey(label));
  if (!found || !JtConcept::isConcept(*found)) return false;
  // The OID is copied because `found` points into the index, which is pinned only until this
  // method returns.
  oid = *found;
  return true;
}

void JtKBScope::_internConcept(const char* label, JtOIDRef<JtConcept>& out) {
  _findConcept(label, out);
  if (!out.valid()) _addConcept(label, out);
}

// The concept's own connections go with their inverse entries; entries of the scope's other concepts that
// use the concept as relation or value go too, so that nothing is left pointing at the destroyed concept.
void JtKBScope::_removeConcept(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return;
  // Listed before any entry is removed, so that nodes which fall out of the tree during the loop
  // can still be found at the end.
  const Utils::Vector<JtOIDRefBase> nodes = treeNodes(concept);
  OID previousKey = OID::nullOID();
  for (JtKBQuery query(self(), concept, JtOIDRef<JtConcept>()); query.valid(); query.next()) {
    const JtKBValue key = query.key();
    const OID keyOID = key.oid();
    if (!JtConcept::isConcept(keyOID)) {
      LOG_SCOPE_WARNING("Don't know how to remove term facts.");
      continue;
    }
    if (keyOID == previousKey) continue;
    // One call of _removeConnection with the null OID takes every value of the relation, so a key
    // that turns up again is not tried a second time.
    previousKey = keyOID;
    JtOIDRef<JtConcept> relation = key.ifConcept();
    if (relation.valid()) _removeConnection(query.concept(), relation, OID::nullOID(), true);
  }
  removeReferencesTo(concept);
  _removeConceptOnly(concept);
  destroyStoredNodes(nodes);
}

void JtKBScope::removeReferencesTo(const JtOIDRef<JtConcept>& concept) {
  if (!labelIndex_.valid()) return;
  JtProtector<JtGenericIndex> index(labelIndex_.demand());
  if (!index.valid()) return;
  // The holders come from the label index, so it is the labelled concepts that are searched. The
  // concept itself is skipped, as its tree goes with it.
  Utils::Vector<OID> holders;
  for (JtGenericIndex::Cursor cursor(*index, true); cursor.valid(); cursor.step(1)) holders.add(cursor.value());
  const OID target = concept.oid();
  for (uint32_t i = 0; i < holders.count(); ++i) {
    if (holders[i] == target) continue;
    const JtOIDRef<JtConcept> holder = findValue(holders[i]).ifConcept();
    if (!holder.valid()) continue;
    // Both tests are needed. After "rex isa dog" with its inverse, rex's tree holds (isa, dog) and
    // isa's tree holds (dog, rex); removing dog matches the first by value and the second by key.
    // The list is made first because _remove changes the tree being read.
    const Utils::Vector<std::pair<OID, OID>> entries =
        entriesWhere(holder, [&](const OID& key, const OID& value) { return key == target || value == target; });
    for (uint32_t j = 0; j < entries.count(); ++j) _remove(holder, OID2(entries[j].first), entries[j].second);
  }
}

// Takes out the label, the concept and its nodes, but leaves entries in other concepts' trees, so
// _removeConcept clears those beforehand.
void JtKBScope::_removeConceptOnly(const JtOIDRef<JtConcept>& concept) {
  JtProtector<JtConcept> pin(concept.demand());
  if (!pin.valid()) return;
  const char* label = pin->label();
  if (hasText(label)) {
    // Only the concept's own entry goes: a concept refused for its label must not take the label of the
    // concept that holds it.
    JtProtector<JtGenericIndex> index;
    if (labelIndex_.valid()) index = JtProtector<JtGenericIndex>(labelIndex_.demand());
    const POS<IndexKey> key = labelKey(label);
    const OID* holder = index.valid() ? index->find(key) : nullptr;
    if (!holder || *holder != concept.oid() || !index->remove(key)) {
      LOG_SCOPE_WARNING("removeConcept, unable to remove label %s", label);
    }
  }
  removeValue(concept.oid());
  const Utils::Vector<JtOIDRefBase> nodes = treeNodes(concept);
  // The pin is held until here because `label` points into the concept; it has to go before the
  // concept is destroyed. The nodes were listed above, while the tree could still be walked.
  pin.invalidate();
  concept.destroy();
  destroyStoredNodes(nodes);
}

bool JtKBScope::_renameConcept(const JtOIDRef<JtConcept>& concept, const char* label) {
  if (!concept.valid() || !hasText(label) || !labelIndex_.valid()) return false;
  JtProtector<JtGenericIndex> index(labelIndex_.demand());
  JtProtector<JtConcept> pin(concept.demand());
  if (!index.valid() || !pin.valid()) return false;
  const POS<IndexKey> key = labelKey(label);
  // Any holder of the new label blocks the rename, the concept itself included, so renaming to the
  // present label returns false.
  if (index->find(key)) return false;
  // The old key is built from the concept's present label, so it has to leave the index before the
  // text is replaced below.
  if (hasText(pin->label())) index->remove(labelKey(pin->label()));
  index->intern(key, concept.oid());
  markModified();
  pin->label(label);
  return true;
}

// Values.

JtKBValue JtKBScope::findValue(const OID& oid) {
  JtOIDRefBase found;
  // A scope in a volume names the object through that volume's index; the store state is asked
  // only when this gives no valid reference.
  if (OIDIndexable* index = volumeIndex()) found = JtOIDRefBase(oid, index);
  if (!found.valid()) JtStoreState::theStoreState().queryObject(oid, found, nullptr);
  return JtKBValue(found);
}

// This class keeps no list of values, since findValue works from the OID alone, so there is
// nothing to take out or put in. JtKBContext does keep such a list and has its own versions of
// both methods.
bool JtKBScope::removeValue(const OID&) { return false; }

bool JtKBScope::internValue(const JtKBValue&) { return false; }

// Aliases.

JtOIDRef<JtConcept> JtKBScope::alias(const JtOIDRef<JtConcept>& concept) {
  // An invalid concept does not count as foreign, so it comes back unchanged and still invalid.
  if (!fromOtherIndex(concept)) return concept;
  JtOIDRef<JtConcept> found;
  // A foreign concept is recognised by label alone; the result is invalid when no concept here
  // carries it.
  const String label = labelOf(concept);
  findConcept(label, found);
  return found;
}

// Only concepts have aliases; terms and constants come back as they are. A concept unknown here
// gives an invalid value.
JtKBValue JtKBScope::aliasValue(const JtKBValue& value) {
  const JtOIDRef<JtConcept> concept = value.ifConcept();
  return concept.valid() ? JtKBValue(alias(concept)) : value;
}

JtOIDRef<JtConcept> JtKBScope::internAlias(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return JtOIDRef<JtConcept>();
  // The concept itself serves only if the scope is in a volume and shares its index. A scope
  // outside any volume goes by label even for concepts without an index.
  if (volumeIndex() && !fromOtherIndex(concept)) return concept;
  const String label = labelOf(concept);
  JtOIDRef<JtConcept> found;
  _findConcept(label, found);
  // Built with the label and the OID of the original, and only after the label search has failed.
  if (!found.valid()) _addConcept(new JtConcept(label, concept.oid()), found);
  return found;
}

JtKBValue JtKBScope::internAliasValue(const JtKBValue& value) {
  const JtOIDRef<JtConcept> concept = value.ifConcept();
  if (concept.valid()) return JtKBValue(internAlias(concept));
  const JtOIDRef<JtKBTerm> term = value.ifTerm();
  if (term.valid()) {
    // A term of this scope's own index is used directly; a foreign one is cloned, and the clone is
    // entered under its class by addTerm.
    if (!fromOtherIndex(term)) return value;
    JtProtector<JtKBTerm> pin(term.demand());
    JtKBTerm* copy = pin.valid() ? pin->clone(nullptr) : nullptr;
    if (!copy) return value;
    const JtOIDRef<JtKBTerm> added = copy->self();
    addTerm(added);
    return JtKBValue(added);
  }
  // Unlike a term, a constant is cloned whichever index it comes from, so equal constants end up
  // as different objects. internConnection therefore compares contents before it gets here.
  const JtOIDRef<JtKBConstValue> constant = value.ifConstant();
  if (constant.valid()) {
    JtProtector<JtKBConstValue> pin(constant.demand());
    JtKBConstValue* copy = pin.valid() ? pin->clone() : nullptr;
    if (!copy) return value;
    const JtOIDRef<JtKBConstValue> added = copy->self();
    addConstant(added);
    return JtKBValue(added);
  }
  return value;
}

// Standard concepts.

const JtOIDRef<JtConcept>& JtKBScope::stdCon(stdConCode code, bool intern) const {
  // One call fills in all the standard concepts, whichever code was asked for. Once they have been
  // interned the array is returned as it stands; after a plain lookup that found nothing, a later
  // call tries again.
  if (stdCons_[code].valid() || stdConsInterned_) return stdCons_[code];
  JtKBScope* scope = const_cast<JtKBScope*>(this);
  for (unsigned int i = 0; i < kStdConCount; ++i) {
    if (intern) {
      scope->internConcept(kStdConLabels[i], scope->stdCons_[i]);
    } else {
      findConcept(kStdConLabels[i], scope->stdCons_[i]);
    }
  }
  if (intern) scope->stdConsInterned_ = 1;
  return stdCons_[code];
}

// Connections.

void JtKBScope::_addConnection(const JtOIDRef<JtConcept>& concept, const OID& key, const OID& value) {
  JtProtector<JtConcept> pin(concept.demand());
  if (!pin.valid()) return;
  JtConnectionTree::NodeList created;
  pin->insert(OID2(key), value, &created);
  // The insert may have made new tree nodes. The concept's tree refers to them, so they have to be
  // interned in the scope's volume as well.
  for (uint32_t i = 0; i < created.count(); ++i) internHere(created[i]);
}

void JtKBScope::_addConnection2(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                                const JtKBValue& value, bool inverse) {
  _addConnection(subject, relation.oid(), value.oid());
  // The inverse lets the relation be asked for its subjects: "rex isa dog" puts (isa, dog) in
  // rex's tree and (dog, rex) in isa's tree.
  if (inverse) _addConnection(relation, value.oid(), subject.oid());
}

bool JtKBScope::_addConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                               const JtKBValue& value, bool inverse) {
  bool complete = false;
  // The completeness of the subject is not considered here; addConnection tests it before it calls
  // this.
  if (JtKBQuery::find(this, subject, relation, value, complete)) return false;
  _addConnection2(subject, relation, value, inverse);
  return true;
}

bool JtKBScope::addConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                              const JtKBValue& value, bool inverse) {
  JtProtector<JtConcept> pin(subject.demand());
  // The mark is read from the subject as given, before it is replaced by its local alias.
  if (!pin.valid() || pin->complete()) return false;
  const JtOIDRef<JtConcept> localSubject = internAlias(subject);
  const JtOIDRef<JtConcept> localRelation = internAlias(relation);
  const JtKBValue localValue = internAliasValue(value);
  if (!localSubject.valid() || !localRelation.valid() || !localValue.valid()) return false;
  return _addConnection(localSubject, localRelation, localValue, inverse);
}

bool JtKBScope::internConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                                 const JtKBValue& value, bool inverse) {
  if (!value.valid()) return false;
  bool complete = false;
  // This test comes before anything is interned, so a connection that already exists, or a subject
  // that is complete here, leaves the scope unchanged.
  if (JtKBQuery::find(this, subject, relation, value, complete) || complete) return false;
  const JtOIDRef<JtConcept> localSubject = internAlias(subject);
  const JtOIDRef<JtConcept> localRelation = internAlias(relation);
  if (!localSubject.valid() || !localRelation.valid()) return false;
  const JtOIDRef<JtKBConstValue> constant = value.ifConstant();
  if (constant.valid()) {
    JtProtector<JtKBConstValue> wanted(constant.demand());
    // A constant is cloned when it is taken in, so its OID would not match one stored earlier. The
    // values already held under this relation are compared by content instead, and an equal one
    // means there is nothing to add.
    for (JtKBQuery query(self(), localSubject, localRelation); query.valid(); query.next()) {
      JtProtector<JtKBConstValue> held(query.current().ifConstant().demand());
      if (held.valid() && held->equalValue(wanted.valid() ? &*wanted : nullptr)) return false;
    }
  }
  const JtKBValue localValue = internAliasValue(value);
  if (!localValue.valid()) return false;
  // The first test used the OID of the value as given. A foreign concept has been swapped for its
  // local alias since then, and the connection may already exist with that one.
  if (JtKBQuery::find(this, localSubject, localRelation, localValue, complete)) return false;
  _addConnection2(localSubject, localRelation, localValue, inverse);
  return true;
}

bool JtKBScope::_remove(const JtOIDRef<JtConcept>& concept, const OID2& key, const OID& value) {
  JtProtector<JtConcept> pin(concept.demand());
  if (!pin.valid()) return false;
  JtConnectionTree::NodeList emptied;
  const bool removed = pin->remove(key, value, &emptied);
  // The tree only reports the nodes it emptied; destroying them is left to this method. An emptied
  // top is not in the list, which is why removing a concept also goes through its nodes.
  for (uint32_t i = 0; i < emptied.count(); ++i) emptied[i].destroy();
  return removed;
}

bool JtKBScope::removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                                 const OID& value) {
  return _removeConnection(subject, relation, value);
}

bool JtKBScope::removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                                 const OID& value, bool inverse) {
  return _removeConnection(subject, relation, value, inverse);
}

bool JtKBScope::_removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                                  const OID& value) {
  return _removeConnection(subject, relation, value, false);
}

bool JtKBScope::_removeConnection(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                                  const OID& value, bool inverse) {
  // A query with an invalid relation would run through all the subject's connections, so the call
  // is refused.
  if (!relation.valid()) return false;
  // The null OID asks for every value of the relation to be removed.
  const bool anyValue = value == OID::nullOID();
  bool removed = false;
  for (JtKBQuery query(self(), subject, relation); query.valid(); query.next()) {
    const OID held = query.currentOID();
    if (!anyValue && held != value) continue;
    if (inverse && JtConcept::isConcept(held)) {
      const JtOIDRef<JtConcept> target = query.current().ifConcept();
      // Here the relation takes the subject's part and the value the relation's: for "rex isa dog"
      // this takes (dog, rex) out of isa's tree. The short form passes no inverse, so the call
      // does not recurse further.
      if (target.valid()) _removeConnection(query.relation(), target, query.concept().oid());
    }
    removed = _remove(query.concept(), OID2(query.relation().oid()), held);
    // A given value is done after one removal, while with the null OID the loop goes on; next()
    // finds its place again although the entry is gone.
    if (!anyValue && removed) break;
  }
  return removed;
}

// Terms and constants.

void JtKBScope::addTerm(const JtOIDRef<JtKBTerm>& term) {
  // The untyped pin is enough, since all that is needed is the class name for the class concept.
  JtProtectorBase pin(term.demand());
  if (!pin.valid()) return;
  internHere(term);
  internValue(JtKBValue(term));
  JtOIDRef<JtConcept> classConcept;
  internConcept(pin->className(), classConcept);
  // Only the isa concept's tree gets an entry, keyed by class, in the same shape as the inverse
  // entry of a concept. Asking isa for a class thus gives its terms as well as its concepts.
  _addConnection(stdCon(isaCon, true), classConcept.oid(), term.oid());
}

// A scope that no volume holds still accepts the constant; false means that the volume refused to
// intern it.
bool JtKBScope::addConstant(const JtOIDRef<JtKBConstValue>& constant) {
  JtStoreState& state = JtStoreState::theStoreState();
  if (JtVolume* volume = state.findVolume(JtStorableBase::self())) {
    if (!state.internSingle(constant, volume)) return false;
  }
  internValue(JtKBValue(constant));
  return true;
}

// The loader.

const char* const JtKBScopeLoader::kRootName = "KBScope";

namespace {

// Reverses the four bytes: 0x11223344 gives 0x11, 0x2200, 0x330000 and 0x44000000, which join to
// 0x44332211.
uint32_t swapWord(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

// Each of the three words is reversed in its own place. Doing it twice restores the OID, so
// create() and loadFrom() can share this function.
OID swapped(const OID& oid) {
  return OID(swapWord(oid.machineNum()), swapWord(oid.timeBits()), swapWord(oid.tickBits()));
}

// The scope an element names, pinned; empty when the object cannot be loaded or is not a scope, which is as
// unusable as a missing one.
JtProtector<JtKBScope> loadedScope(const JtOIDRefBase& reference) {
  JtProtectorBase loaded;
  if (reference.valid()) loaded = reference.demand();
  // The class is checked on the untyped pin before the typed one is made, so a stored object of
  // another class is not treated as a scope.
  const bool isScope = loaded.valid() && loaded->className() == JtKBScope::thisClassName();
  return JtProtector<JtKBScope>(isScope ? loaded : JtProtectorBase());
}

}  // namespace

// The scope is interned before its root element is written, so that a refused intern leaves no element
// naming an object the volume does not hold; when the root element cannot be written the scope is taken out
// again and the create fails, so that a later create starts afresh.
bool JtKBScopeLoader::create(JtVolume* volume) {
  if (!volume || !volume->creatable()) return false;
  JtKBScope* scope = new JtKBScope;
  kbRef_ = scope->self();
  scope->vol(volume);
  if (!JtStoreState::theStoreState().intern(kbRef_, volume)) {
    kbRef_.invalidate();
    return false;
  }
  volume->scope(kbRef_);
  DStream stream;
  // The root element holds just the scope's OID, in swapped form; loadFrom() has to undo that.
  stream.put(swapped(kbRef_.oid()));
  if (volume->vol().putRootElement(stream, String(kRootName), kRootKind) == 0) {
    // The volume's reference is cleared before the scope is destroyed, so that the volume does not
    // go on naming a destroyed object.
    volume->scope(JtOIDRefBase());
    kbRef_.destroy();
    kbRef_.invalidate();
    return false;
  }
  volume->flush();
  return true;
}

unsigned int JtKBScopeLoader::loadFrom(JtVolume* volume) {
  unsigned int size = 0;
  kbPos_ = volume->vol().getRootPosition(String(kRootName), size);
  // A volume without a root element is not an error: the result is 0, as on success, and kbPos_
  // stays 0 to tell the two apart.
  if (kbPos_ == 0) return 0;
  DStream stream;
  unsigned int result = volume->vol().getElement(stream, kbPos_, size);
  if (result != 0) return result;
  JtProtector<JtKBScope> scope;
  if (!stream.eof()) {
    OID stored;
    result = stream.get(stored);
    if (result != 0) return result;
    // The stored OID says nothing about its index, so it is bound to the index of the volume being
    // read.
    if (stored.valid()) kbRef_ = JtOIDRefBase(swapped(stored), volume->index());
    scope = loadedScope(kbRef_);
    if (!scope.valid()) kbRef_.invalidate();
    // Set even when loading failed; the reference is then empty, so the volume does not keep a
    // scope that cannot be used.
    volume->scope(kbRef_);
  }
  // Reached with no scope also when the element is empty or its OID is null, so those count as a
  // corrupt file too.
  if (!scope.valid()) {
    LOG_SCOPE_ERROR("Failed to restore KBScope");
    return Utils::raiseError(Volume::kFileCorrupt);
  }
  // Has to follow the load, because init() clears the volume when the object is loaded.
  scope->vol(volume);
  return 0;
}
