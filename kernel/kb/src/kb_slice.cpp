/*
 * Copies a part of the knowledge base into three tables, of names, facts and constant values, and
 * rebuilds it in a scope. The add methods fill the tables from queries, and addISA follows the
 * parents of a concept upward. Facts refer to names and values by table index, so an index handed
 * out by add has to stay good while later records go in. pack and unpack carry the tables through
 * a stream in one fixed order, and realize replays them: concepts first, then facts, then flags
 * and object mappings.
 */
#include "jkkb/kb_slice.h"

#include <cstring>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_scope.h"
#include "jkkb/kb_value.h"
#include "jkstore/dstream.h"
#include "jkstore/store_state.h"
#include "jsys/coop.h"
#include "jutils/memory_allocator.h"

JT_DEFINE_STORABLE(JtKBSlice)

const char* const JtKBSlice::kPreloadAsset = "__jgd_PreloadAsset";
const char* const JtKBSlice::kPreloadEntityDef = "__jgd_PreloadEntityDef";

namespace {

// Knowledge-base data is accounted under this allocation colour.
constexpr int kKBColor = 4;

// The stored form of a constant: its kind, then its value.
unsigned int packConstant(DStream& stream, const JtKBConstValueBase* constant) {
  // A null constant is written as kNone with no value behind it, so it keeps its place in the
  // table and the indices of later values do not shift.
  const int type = constant ? constant->type() : JtKBConstValueBase::kNone;
  stream.put(type);
  switch (type) {
    case JtKBConstValueBase::kInt:
      return stream.put(static_cast<const JtKBConstValueInt*>(constant)->valueAsInt());
    case JtKBConstValueBase::kFloat:
      return stream.put(static_cast<const JtKBConstValueFloat*>(constant)->valueAsFloat());
    case JtKBConstValueBase::kDouble:
      return stream.put(static_cast<const JtKBConstValueDouble*>(constant)->valueAsDouble());
    case JtKBConstValueBase::kString: {
      // A null text is stored as an empty string and is read back as one.
      const char* text = static_cast<const JtKBConstValueString*>(constant)->valueAsString().text();
      return stream.put(String(text ? text : ""));
    }
    default:
      return 0;
  }
}

// The constant read back, null for an empty record; a failure code when the stream ends or holds no kind.
unsigned int unpackConstant(DStream& stream, JtKBConstValueBase*& constant) {
  constant = nullptr;
  int type = 0;
  unsigned int result = stream.get(type);
  if (result != 0) return result;
  switch (type) {
    case JtKBConstValueBase::kNone:
      return 0;
    case JtKBConstValueBase::kInt: {
      int value = 0;
      result = stream.get(value);
      // The object is made only after its value has been read, so a failed read leaves constant
      // null and the caller has nothing to free. The other kinds do the same.
      if (result == 0) constant = new JtKBConstValueInt(value);
      return result;
    }
    case JtKBConstValueBase::kFloat: {
      float value = 0;
      result = stream.get(value);
      if (result == 0) constant = new JtKBConstValueFloat(value);
      return result;
    }
    case JtKBConstValueBase::kDouble: {
      double value = 0;
      result = stream.get(value);
      if (result == 0) constant = new JtKBConstValueDouble(value);
      return result;
    }
    case JtKBConstValueBase::kString: {
      String value;
      result = stream.get(value);
      if (result == 0) constant = new JtKBConstValueString(value);
      return result;
    }
    default:
      // The length of an unknown kind is not known, so the reader cannot step over it to the next
      // record.
      return DStream::kCorrupt;
  }
}

bool holds(const Utils::Vector<JtOIDRef<JtConcept>>& concepts, const JtOIDRefBase& concept) {
  for (uint32_t i = 0; i < concepts.count(); ++i) {
    if (concepts[i] == concept) return true;
  }
  return false;
}

bool isMarkerConcept(const JtOIDRef<JtConcept>& concept) {
  return JtKBSlice::isPreloadMarker(JtKB::labelOf(concept));
}

}  // namespace

// Copies are deep, since each record deletes its own constant; a shared pointer would be deleted
// twice when a table of records is copied.
JtKBValueRec::JtKBValueRec(const JtKBValueRec& other)
    : constant_(other.constant_ ? other.constant_->clone() : nullptr) {}

JtKBValueRec& JtKBValueRec::operator=(const JtKBValueRec& other) {
  if (this == &other) return *this;
  // Cloned before the old constant is deleted, so a clone that throws leaves the record as it was.
  JtKBConstValueBase* copy = other.constant_ ? other.constant_->clone() : nullptr;
  delete constant_;
  constant_ = copy;
  return *this;
}

// The record owns its constant, so the pointer it is built with must have no other owner. That is
// why addConstValue passes a clone and unpackConstant a new object.
JtKBValueRec::~JtKBValueRec() { delete constant_; }

JtKBSlice::~JtKBSlice() = default;

bool JtKBSlice::isPreloadMarker(const char* label) {
  return label && (std::strcmp(label, kPreloadAsset) == 0 || std::strcmp(label, kPreloadEntityDef) == 0);
}

// A concept that is already in the table keeps its index and is merged: flags are only gained, and
// the object is replaced only by a valid one. After add(c, obj, true), a later add(c, nullRef,
// false) leaves both kBuiltFor and the object in place.
unsigned int JtKBSlice::add(const JtOIDRef<JtConcept>& concept, const JtOIDRefBase& object, bool flag) {
  JtKBNameRec record;
  record.label = static_cast<const char*>(JtKB::labelOf(concept));
  record.concept = concept.oid();
  record.object = object.valid() ? object.oid() : OID::nullOID();
  record.flags = flag ? JtKBNameRec::kBuiltFor : 0;
  uint32_t index = 0;
  if (!names.locate(record, index)) return names.add(record);
  names[index].flags |= record.flags;
  if (object.valid()) names[index].object = record.object;
  return index;
}

unsigned int JtKBSlice::addConstValue(const JtOIDRef<JtKBConstValue>& constant) {
  // This 0 is also the index of a real record, so test the reference before the call, as
  // add(query) does. A constant that cannot be pinned is stored as a null record, which
  // realizeConstantFact passes over.
  if (!constant.valid()) return 0;
  const JtProtector<JtKBConstValue> pin(constant.demand());
  const JtKBConstValueBase* value = pin.valid() ? pin->value() : nullptr;
  return values.add(JtKBValueRec(value ? value->clone() : nullptr));
}

void JtKBSlice::add(const JtKBFactRec& fact) {
  uint32_t index = 0;
  if (facts.locate(fact, index)) {
    // A repeated fact is not stored twice, and an inverse flag seen once stays set.
    facts[index].flags |= fact.flags;
  } else {
    facts.add(fact);
  }
}

// Takes the facts from the query's current position to its end, so the query is used up
// afterwards. The query's concept becomes the subject and is marked kBuiltFor. The result is false
// if an entry was met that is stored neither as a concept nor as a constant.
bool JtKBSlice::add(JtKBQuery& query, const JtOIDRefBase& object) {
  const unsigned int subject = add(query.concept(), object, true);
  bool everyEntryKnown = true;
  for (; query.valid(); query.next()) {
    const JtKBValue current = query.current();
    const JtOIDRef<JtConcept> relation = query.key().ifConcept();
    const JtOIDRef<JtConcept> target = current.ifConcept();
    JtKBFactRec fact;
    // A marker target does not enter this branch and falls through to the constant test, where it
    // clears everyEntryKnown. A marker relation to an ordinary target is dropped without changing
    // the result.
    if (target.valid() && !isMarkerConcept(target)) {
      if (!relation.valid() || isMarkerConcept(relation)) continue;
      fact.subject = subject;
      fact.relation = add(relation, JtOIDRefBase::nullRef(), false);
      fact.object = add(target, JtOIDRefBase::nullRef(), false);
      bool complete = false;
      JtProtector<JtKBScope> scope = query.scope();
      // Looks in the query's own scope for the way back, from relation and target to the concept.
      // The flag records whether it was there, so realize makes an inverse only where one existed;
      // complete is demanded by find and not used.
      if (JtKBQuery::find(scope.valid() ? &*scope : nullptr, relation, target, JtKBValue(query.concept()),
                          complete)) {
        fact.flags |= JtKBFactRec::kInverse;
      }
      add(fact);
      continue;
    }
    const JtOIDRef<JtKBConstValue> constant = current.ifConstant();
    if (!constant.valid()) {
      everyEntryKnown = false;
      continue;
    }
    if (!relation.valid()) continue;
    fact.subject = subject;
    fact.relation = add(relation, JtOIDRefBase::nullRef(), false);
    fact.object = addConstValue(constant);
    // Tells realize that object is an index into values and not into names.
    fact.flags = JtKBFactRec::kValueObject;
    add(fact);
  }
  return everyEntryKnown;
}

void JtKBSlice::addISA(const JtOIDRef<JtConcept>& concept) {
  JtKB& kb = JtKB::theKB();
  const JtOIDRef<JtConcept> isa = kb.stdCon(JtKBScope::isaCon);
  Utils::Vector<JtOIDRef<JtConcept>> work;
  work.add(concept);
  // The list grows while it is walked, which gives the ancestors breadth first. With Dog isa
  // Mammal isa Animal, it goes from Dog to Dog, Mammal and then to Dog, Mammal, Animal, and ends
  // when Animal brings no parent.
  for (uint32_t i = 0; i < work.count(); ++i) {
    // A copy and not a reference into work, because work.add below may move the vector's storage.
    const JtOIDRef<JtConcept> subject = work[i];
    bool first = true;
    unsigned int subjectIndex = 0;
    for (JtKBQuery query(kb, subject, isa); query.valid(); query.next()) {
      // The subject is added only once it has an isa answer, so a concept without parents leaves
      // no record of its own from this walk.
      if (first) {
        subjectIndex = add(subject, JtOIDRefBase::nullRef(), false);
        first = false;
      }
      const JtOIDRef<JtConcept> parent = query.current().ifConcept();
      const JtOIDRef<JtConcept> relation = query.key().ifConcept();
      if (!parent.valid() || !relation.valid()) continue;
      JtKBFactRec fact;
      fact.subject = subjectIndex;
      fact.relation = add(relation, JtOIDRefBase::nullRef(), false);
      fact.object = add(parent, JtOIDRefBase::nullRef(), false);
      // Set without the lookup that add(query) makes, so realize connects each isa fact in both
      // directions.
      fact.flags = JtKBFactRec::kInverse;
      add(fact);
      // A parent reached by two paths is walked once, and a cycle of isa connections comes to an
      // end.
      if (!holds(work, parent)) work.add(parent);
    }
  }
}

void JtKBSlice::realize(JtProtector<JtKBScope>& scope) {
  if (!scope.valid()) return;
  Utils::MemoryColor color(kKBColor);
  JtKB& kb = JtKB::theKB();
  Utils::Vector<JtOIDRef<JtConcept>> concepts;
  for (uint32_t i = 0; i < names.count(); ++i) {
    const JtKBNameRec& record = names[i];
    JtOIDRefBase resident;
    // Only names the slice was built for are looked up among the resident concepts, so an existing
    // one is used again. The others, and those not found, are made new from the recorded label and
    // OID.
    if (record.flags & JtKBNameRec::kBuiltFor) kb.findResidentOID(record.concept, resident);
    JtProtector<JtConcept> pin;
    if (resident.valid()) pin = resident.demand();
    JtConcept* concept = pin.valid() ? &*pin : new JtConcept(record.label.text(), record.concept);
    JtOIDRef<JtConcept> added;
    scope->addConcept(concept, added);
    // Added even when the reference is invalid, because concepts[i] must belong to names[i] for
    // the fact indices to fit.
    concepts.add(added);
    JIF_PollTasks();
  }
  for (uint32_t i = 0; i < facts.count(); ++i) {
    const JtKBFactRec& fact = facts[i];
    // unpack does not compare indices with table sizes, so a fact that points outside the tables
    // is skipped here.
    if (fact.subject < concepts.count() && fact.relation < concepts.count()) {
      if (!(fact.flags & JtKBFactRec::kValueObject)) {
        if (fact.object < concepts.count()) {
          scope->internConnection(concepts[fact.subject], concepts[fact.relation], JtKBValue(concepts[fact.object]),
                                  (fact.flags & JtKBFactRec::kInverse) != 0);
        }
      } else {
        realizeConstantFact(scope, fact, concepts);
      }
    }
    JIF_PollTasks();
  }
  for (uint32_t i = 0; i < names.count(); ++i) {
    if (names[i].flags != 0 && concepts[i].valid()) {
      JtProtector<JtConcept> pin(concepts[i].demand());
      // Flags are joined to those the concept already has, since a resident concept may carry
      // others.
      if (pin.valid()) pin->flags(pin->flags() | names[i].flags);
    }
    JIF_PollTasks();
  }
  for (uint32_t i = 0; i < names.count(); ++i) {
    if (names[i].object.valid() && concepts[i].valid()) {
      JtOIDRefBase object;
      JtStoreState::theStoreState().queryResidentObject(names[i].object, object);
      // Only objects resident at this moment are mapped. addToObjectMap refuses a pair if either
      // side is mapped already, so an earlier mapping wins.
      if (object.valid()) scope->addToObjectMap(object, concepts[i]);
    }
    JIF_PollTasks();
  }
}

// A constant for a concept the slice was built for is one the knowledge base holds already: an equal one
// found there is made known to the scope and nothing new is made. Otherwise, and when the knowledge base
// holds no equal one, the slice's constant is copied in.
void JtKBSlice::realizeConstantFact(JtProtector<JtKBScope>& scope, const JtKBFactRec& fact,
                                    const Utils::Vector<JtOIDRef<JtConcept>>& concepts) {
  if (fact.object >= values.count()) return;
  const JtKBConstValueBase* constant = values[fact.object].constant();
  if (!constant) return;
  const JtOIDRef<JtConcept>& subject = concepts[fact.subject];
  const JtOIDRef<JtConcept>& relation = concepts[fact.relation];
  // Wrapped before the search because equalValue compares with a JtKBConstValue, not a bare
  // constant.
  JtKBConstValue* copy = new JtKBConstValue(constant->clone());
  const JtOIDRef<JtKBConstValue> made = copy->self();
  if (names[fact.subject].flags & JtKBNameRec::kBuiltFor) {
    // If the fact's value is 3 and the knowledge base holds 3 for this subject and relation, the
    // held value is aliased and the method is done. If it holds only 4, the loop runs out and the
    // copy is connected below.
    for (JtKBQuery query(JtKB::theKB(), subject, relation); query.valid(); query.next()) {
      const JtOIDRef<JtKBConstValue> held = query.current().ifConstant();
      const JtProtector<JtKBConstValue> pin(held.demand());
      if (pin.valid() && pin->equalValue(copy)) {
        scope->internAliasValue(JtKBValue(held));
        return;
      }
    }
  }
  // Constant facts get no inverse connection.
  scope->internConnection(subject, relation, JtKBValue(made), false);
}

// Each table is written as its count followed by its records. unpack reads the same fields in the
// same order and widths, so a change here needs the same change there.
unsigned int JtKBSlice::pack(DStream& stream) const {
  stream.put(names.count());
  for (uint32_t i = 0; i < names.count(); ++i) {
    const JtKBNameRec& record = names[i];
    stream.put(String(record.label.text() ? record.label.text() : ""));
    stream.put(record.concept);
    stream.put(record.object);
    stream.put(record.flags);
  }
  stream.put(facts.count());
  for (uint32_t i = 0; i < facts.count(); ++i) {
    const JtKBFactRec& fact = facts[i];
    stream.put(fact.subject);
    stream.put(fact.relation);
    stream.put(fact.object);
    // The cast settles which put is called and so the width on the stream, which has to match what
    // unpack reads into fact.flags.
    stream.put(static_cast<unsigned short>(fact.flags));
  }
  stream.put(values.count());
  for (uint32_t i = 0; i < values.count(); ++i) {
    const unsigned int result = packConstant(stream, values[i].constant());
    if (result != 0) return result;
  }
  return 0;
}

unsigned int JtKBSlice::unpack(DStream& stream) {
  Utils::Vector<JtKBNameRec> readNames;
  Utils::Vector<JtKBFactRec> readFacts;
  Utils::Vector<JtKBValueRec> readValues;
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  // A count larger than the content ends at the first read that fails, and the later tables are
  // then not read at all.
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtKBNameRec record;
    String label;
    result = stream.get(label);
    if (result == 0) result = stream.get(record.concept);
    if (result == 0) result = stream.get(record.object);
    if (result == 0) result = stream.get(record.flags);
    record.label = static_cast<const char*>(label);
    if (result == 0) readNames.add(record);
  }
  if (result == 0) result = stream.get(count);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtKBFactRec fact;
    result = stream.get(fact.subject);
    if (result == 0) result = stream.get(fact.relation);
    if (result == 0) result = stream.get(fact.object);
    if (result == 0) result = stream.get(fact.flags);
    if (result == 0) readFacts.add(fact);
  }
  if (result == 0) result = stream.get(count);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtKBConstValueBase* constant = nullptr;
    result = unpackConstant(stream, constant);
    if (result == 0) readValues.add(JtKBValueRec(constant));
  }
  if (result != 0) return result;
  // The slice changes only here, after all three tables were read, so a failed unpack leaves its
  // old content whole.
  names = readNames;
  facts = readFacts;
  values = readValues;
  return 0;
}

unsigned int JtKBSlice::loadSize() const {
  // Counts reserved capacity and not just the records in use. Label text is added below; the
  // constants owned by the value records are not part of the sum.
  unsigned int size = sizeof(JtKBSlice) + names.capacity() * sizeof(JtKBNameRec) +
                      facts.capacity() * sizeof(JtKBFactRec) + values.capacity() * sizeof(JtKBValueRec);
  for (uint32_t i = 0; i < names.count(); ++i) {
    if (names[i].label.text()) size += names[i].label.space();
  }
  return size;
}
