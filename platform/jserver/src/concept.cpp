/*
 * Gives handle-based access to the concepts and facts of the one knowledge base behind
 * JtKB::theKB(). Lookups start from a label, an object or a class type and end in a store
 * reference, which Impl::of turns into a handle record. Facts travel the other way: let converts a
 * ConceptValue to a JtKBValue and adds it as a connection. A database named for creating or
 * relocating a concept must be writable and have a volume.
 */
#include "jserver/concept.h"

#include <cstdio>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_value.h"
#include "jkstore/store_state.h"
#include "kind_lookup.h"
#include "kind_table.h"
#include "store_walk.h"

namespace J {

namespace {

constexpr unsigned int kFailure = 0x80000000u;

bool hasText(const char* text) { return text && *text; }

JtOIDRef<JtConcept> conceptOf(const ObjectBase& handle) {
  return handle.valid() ? JtOIDRef<JtConcept>(handle.impl()->reference) : JtOIDRef<JtConcept>();
}

ObjectBase::Impl* labelled(const char* label) {
  if (!hasText(label)) return nullptr;
  JtOIDRef<JtConcept> found;
  JtOIDRef<JtKBScope> scope;
  JtKB::theKB().findConcept(label, found, scope);
  return ObjectBase::Impl::of(found);
}

ObjectBase::Impl* naming(const Object& object) {
  JtOIDRef<JtConcept> found;
  if (object.valid()) JtKB::theKB().findConcept(object.impl()->reference, found);
  return ObjectBase::Impl::of(found);
}

const char* kernelClassOf(unsigned int classType) {
  // A class type without a row gives null here, which labelled treats like an empty label, so the
  // Concept built from it has no record.
  const KindRow* kind = kindOfClassType(classType);
  return kind ? kind->kernelClass : nullptr;
}

// The knowledge-base value of a fact's value: the concept, or a new constant of the literal.
JtKBValue kbValueOf(const ConceptValue& value) {
  switch (value.kind()) {
    case ConceptValue::kConcept:
      return JtKBValue(conceptOf(value.asConcept()));
    case ConceptValue::kInt:
      // Every call makes a new constant object, even for a number that was stored before.
      return JtKBValue((new JtKBConstValue(value.asInt()))->self());
    case ConceptValue::kFloat:
      return JtKBValue((new JtKBConstValue(value.asFloat()))->self());
    case ConceptValue::kText:
      return JtKBValue((new JtKBConstValue(static_cast<const char*>(value.asText())))->self());
    case ConceptValue::kEmpty:
      break;
  }
  return JtKBValue();
}

}  // namespace

unsigned int Concept::classType() {
  // The kind table must hold a JtConcept row, since the result is dereferenced directly. The
  // static limits the lookup to the first call.
  static const unsigned int type = kindOfKernelClass("JtConcept")->classType;
  return type;
}

Concept Concept::cast(const ObjectBase& object) { return castTo<Concept>(object); }

Concept Concept::find(const char* name, const Database& database) {
  Concept found(labelled(name));
  // The label is looked up once for the whole knowledge base; a match that lives in another
  // database then counts as not found. Without a valid database, any match is returned.
  if (database.valid() && Database::find(found) != database) return Concept();
  return found;
}

Concept::Concept(const Object& object) : Object(naming(object)) {}

Concept::Concept(unsigned int classType) : Object(labelled(kernelClassOf(classType))) {}

Concept::Concept(const char* label) : Object(labelled(label)) {}

Concept Concept::create(const char* label, const Concept& kind, const Database& database) {
  // A label that find already knows is refused rather than returned, so a caller can't mistake an
  // existing concept for a new one.
  if (!hasText(label) || find(label).valid()) return Concept();
  JtKB& kb = JtKB::theKB();
  // Stays empty when no valid database is given, and addConcept then receives an empty scope.
  JtProtector<JtKBScope> scope;
  if (database.valid()) {
    if (!database.impl()->writable() || database.impl()->transient()) return Concept();
    scope = kb.scopeForVolume(database.impl()->volume);
    if (!scope.valid()) return Concept();
  }
  JtOIDRef<JtConcept> made;
  kb.addConcept(label, made, scope);
  Concept concept(ObjectBase::Impl::of(made));
  // The kind is stored as an ordinary fact under the standard isa relation, after the concept
  // exists. The concept is returned whether or not that fact could be added.
  if (concept.valid() && kind.valid()) concept.let(Concept(ObjectBase::Impl::of(kb.stdCon(JtKBScope::isaCon))), kind);
  return concept;
}

Text Concept::valueAsText(const ConceptValue& value) {
  // The longest 32-bit integer, -2147483648, takes 11 characters, and %g needs about 12, as in
  // -1.17549e-38, so both fit with their terminator.
  char number[32];
  switch (value.kind()) {
    case ConceptValue::kConcept:
      return value.asConcept().name();
    case ConceptValue::kInt:
      std::snprintf(number, sizeof(number), "%d", value.asInt());
      return Text(number);
    case ConceptValue::kFloat:
      // %g keeps six significant digits: 0.5 becomes "0.5", but 1234567 becomes "1.23457e+06", so
      // the text may not give back the exact value.
      std::snprintf(number, sizeof(number), "%g", static_cast<double>(value.asFloat()));
      return Text(number);
    case ConceptValue::kText:
      return value.asText();
    case ConceptValue::kEmpty:
      break;
  }
  return Text();
}

Object Concept::object() const {
  JtOIDRefBase named;
  if (valid()) JtKB::theKB().queryObject(conceptOf(*this), named);
  return Object(ObjectBase::Impl::of(named));
}

unsigned int Concept::let(const Concept& relation, const ConceptValue& value) {
  if (!valid() || !relation.valid() || !value.valid()) return kFailure;
  const JtKBValue stored = kbValueOf(value);
  if (!stored.valid()) return kFailure;
  // An inverse is requested only when the value is itself a concept; a literal constant has no
  // concept that could carry one.
  const bool inverse = value.kind() == ConceptValue::kConcept;
  return JtKB::theKB().addConnection(conceptOf(*this), conceptOf(relation), stored, inverse) ? 0 : kFailure;
}

bool Concept::isa(const Concept& kind) const {
  return valid() && kind.valid() && JtConcept::isa(conceptOf(*this), conceptOf(kind));
}

Concept Concept::relocate(const Database& database, bool move) {
  if (!valid() || !database.valid() || !database.impl()->writable() || database.impl()->transient()) {
    return Concept();
  }
  return Concept(ObjectBase::Impl::of(JtKB::theKB().relocateConcept(conceptOf(*this), database.impl()->volume, move)));
}

ConceptValue::ConceptValue(const Concept& concept)
    : kind_(concept.valid() ? kConcept : kEmpty), concept_(concept), int_(0), float_(0) {}

// A null pointer makes an empty value, which let refuses, while "" still counts as a text value.
ConceptValue::ConceptValue(const char* value) : kind_(value ? kText : kEmpty), int_(0), float_(0), text_(value) {}

ConceptIterator ConceptIterator::create(const Concept& root, unsigned int flags) {
  (void)flags;
  ConceptIterator iterator;
  // An invalid root means every stored concept, taken from the label listing; a valid one means
  // what the knowledge base reports as its descendants. Either way the list is filled completely
  // here, before the caller starts to iterate.
  if (!root.valid()) {
    for (const StoredConcept& stored : storedConceptsByLabel()) {
      iterator.concepts_.add(Concept(ObjectBase::Impl::of(stored.concept)));
    }
    return iterator;
  }
  Utils::Vector<JtOIDRef<JtConcept>> below;
  JtKB::theKB().descendants(conceptOf(root), below);
  for (unsigned int i = 0; i < below.count(); ++i) iterator.concepts_.add(Concept(ObjectBase::Impl::of(below[i])));
  return iterator;
}

}  // namespace J
