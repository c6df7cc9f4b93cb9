/*
 * Keeps a knowledge base scope in sorted vectors and two maps, searched directly instead of
 * through a stored label index. Concepts are pinned in one vector ordered by label and are also
 * entered, with other values, in a second vector ordered by OID, so adding or dropping a concept
 * has to touch both. Objects are tied one to one to naming concepts by a pair of mirrored maps.
 * Lookups go by label, by OID or by object, while connections are made and removed with the
 * scope's own methods.
 */
#include "jkkb/kb_context.h"

#include <cstring>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jkstore/oid_info.h"
#include "jkwheels/label.h"

namespace {

const char* textOf(const char* label) { return label ? label : ""; }

}  // namespace

JtKBContext::JtKBContext() : hostIndex_(nullptr) {}

JtKBContext::JtKBContext(const JtKBContext& other) = default;

JtKBContext& JtKBContext::operator=(const JtKBContext& other) = default;

JtKBContext::~JtKBContext() = default;

void JtKBContext::finish() {
  concepts.sizeToExact(concepts.count());
  values.sizeToExact(values.count());
}

// Both searches keep the lower bound below the first element and the upper bound at the count; a miss
// leaves the insertion place at the upper bound.
bool JtKBContext::locateValue(const OID& oid, unsigned int& index) const {
  // An empty vector skips the loop and gives place 0. Inside the loop the bounds are at least two
  // apart, so the middle lies strictly between them and is a real index: bounds -1 and 1 give 0.
  int low = -1;
  int high = static_cast<int>(values.count());
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    const int order = oid.compare(values[static_cast<uint32_t>(middle)].oid());
    if (order == 0) {
      index = static_cast<unsigned int>(middle);
      return true;
    }
    // A positive compare moves the search towards the front, so this vector runs in descending
    // order of OID::compare, the opposite direction to the labels below. Insertions have to keep
    // that order.
    if (order > 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  index = static_cast<unsigned int>(high);
  return false;
}

bool JtKBContext::locateConcept(const char* label, unsigned int& index) const {
  int low = -1;
  int high = static_cast<int>(concepts.count());
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    // strcmp needs real strings, so a null label counts as empty text, and unlabelled concepts
    // sort to the front.
    const int order = std::strcmp(textOf(label), textOf(concepts[static_cast<uint32_t>(middle)]->label()));
    if (order == 0) {
      // With equal labels this is whichever one the halving meets first, not necessarily the first
      // of the run.
      index = static_cast<unsigned int>(middle);
      return true;
    }
    if (order < 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  index = static_cast<unsigned int>(high);
  return false;
}

// Enters the concept in both vectors. The search result is ignored because only the place matters:
// adding "b" to "a", "c" narrows the bounds from -1 and 2 to 0 and 1, so it goes in at 1. A label
// already present gets a second entry beside the first, so callers that want labels unique have to
// look first.
void JtKBContext::addConcept(JtConcept* concept, JtOIDRef<JtConcept>& out) {
  out = concept->self();
  unsigned int index = 0;
  locateConcept(concept->label(), index);
  concepts.insert(JtProtector<JtConcept>(concept), index);
  internValue(JtKBValue(out));
}

void JtKBContext::addConcept(const char* label, JtOIDRef<JtConcept>& out) { addConcept(new JtConcept(label), out); }

void JtKBContext::findConcept(const JtOIDRefBase& object, JtOIDRef<JtConcept>& out) const {
  out.invalidate();
  const ObjectTree::const_iterator found = objectToConcept.find(object);
  if (found != objectToConcept.end() && JtConcept::isConcept(found->second)) out = found->second;
}

void JtKBContext::findConcept(const char* label, JtOIDRef<JtConcept>& out) const {
  out.invalidate();
  unsigned int index = 0;
  // Without the null test a null label would be searched as empty text and could match an
  // unlabelled concept.
  if (!label || concepts.count() == 0 || !locateConcept(label, index)) return;
  out = concepts[index]->self();
}

void JtKBContext::internConcept(const char* label, JtOIDRef<JtConcept>& out) {
  findConcept(label, out);
  if (!out.valid()) addConcept(label, out);
}

void JtKBContext::removeConcept(const JtOIDRef<JtConcept>&) {}

// Each side is erased only when it names exactly this pair, so an entry that ties either one to
// something else survives. The result speaks for the concept's side alone.
bool JtKBContext::removeFromObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept) {
  const ObjectTree::iterator named = objectToConcept.find(object);
  if (named != objectToConcept.end() && named->second == concept) objectToConcept.erase(named);
  const ObjectTree::iterator naming = conceptToObject.find(concept);
  if (naming == conceptToObject.end() || naming->second != object) return false;
  conceptToObject.erase(naming);
  return true;
}

// Both sides must be free before either map is written, which keeps the maps exact mirrors of each
// other and the pairing one to one.
bool JtKBContext::addToObjectMap(const JtOIDRefBase& object, const JtOIDRefBase& concept) {
  if (!object.valid() || !concept.valid()) return false;
  if (conceptToObject.count(concept) != 0 || objectToConcept.count(object) != 0) return false;
  conceptToObject.emplace(concept, object);
  objectToConcept.emplace(object, concept);
  return true;
}

// Names an object by a new concept whose label is built from name and class name, and connects it
// by isa to the class concept. The class concept is interned before the label is checked, so it
// stays even when a taken label makes the call return false.
bool JtKBContext::addObject(const JtOIDRefBase& object, const char* name, const char* className) {
  if (!object.valid() || objectToConcept.count(object) != 0) return false;
  JtOIDRef<JtConcept> classConcept;
  internConcept(className, classConcept);
  const JtOIDRef<JtConcept> isa = stdCon(isaCon, true);
  const Label label = objectLabel(name, className, 0);
  JtOIDRef<JtConcept> naming;
  findConcept(label.text(), naming);
  if (naming.valid()) return false;
  addConcept(label.text(), naming);
  _addConnection(naming, isa, JtKBValue(classConcept), true);
  addToObjectMap(object, naming);
  return true;
}

void JtKBContext::removeObject(const JtOIDRefBase& object) {
  JtOIDRef<JtConcept> naming;
  findConcept(object, naming);
  if (!naming.valid()) return;
  // The relations are gathered before anything is removed. The query gives keys in tree order, so
  // equal relations come one after another and comparing with the last one collected is enough to
  // drop repeats.
  Utils::Vector<JtOIDRef<JtConcept>> relations;
  for (JtKBQuery query(JtStorable<JtKBScope>::self(), naming, JtOIDRef<JtConcept>()); query.valid(); query.next()) {
    const JtOIDRef<JtConcept> relation = query.key().ifConcept();
    if (relation.valid() && (relations.count() == 0 || relations[relations.count() - 1] != relation)) {
      relations.add(relation);
    }
  }
  // The null OID stands for every value of the relation, and the inverse entries go too, so the
  // relations' trees do not keep the concept that is destroyed below.
  for (uint32_t i = 0; i < relations.count(); ++i) _removeConnection(naming, relations[i], OID::nullOID(), true);
  removeFromObjectMap(object, naming);
  dropConcept(naming);
}

// Takes the concept out of the vectors (releasing the context's pin) and destroys it.
void JtKBContext::dropConcept(const JtOIDRef<JtConcept>& concept) {
  removeValue(concept.oid());
  const String label = JtKB::labelOf(concept);
  unsigned int index = 0;
  // The search may land anywhere in a run of equal labels, so the code backs up to the start of
  // the run and then goes forward by identity. In "a", "b", "b", "b", "c" it hits index 2, backs
  // up to 1 and can still reach the one at 3.
  if (locateConcept(label, index)) {
    while (index > 0 && std::strcmp(label, textOf(concepts[index - 1]->label())) == 0) --index;
    for (; index < concepts.count() && std::strcmp(label, textOf(concepts[index]->label())) == 0; ++index) {
      if (concepts[index]->self() == concept) {
        concepts.removeAtOrdered(index);
        break;
      }
    }
  }
  concept.destroy();
}

void JtKBContext::queryObject(const JtOIDRef<JtConcept>& concept, JtOIDRefBase& out) const {
  out.invalidate();
  const ObjectTree::const_iterator found = conceptToObject.find(concept);
  if (found != conceptToObject.end()) out = found->second;
}

// Knows only values that were interned here; any other OID gives an invalid value.
JtKBValue JtKBContext::findValue(const OID& oid) {
  unsigned int index = 0;
  return locateValue(oid, index) ? JtKBValue(values[index]) : JtKBValue();
}

bool JtKBContext::removeValue(const OID& oid) {
  unsigned int index = 0;
  return locateValue(oid, index) && values.removeAtOrdered(index);
}

// Does not look whether the value is already held, so a second call with the same OID makes a
// second entry. internAliasValue therefore asks findValue first.
bool JtKBContext::internValue(const JtKBValue& value) {
  if (!value.valid()) return false;
  unsigned int index = 0;
  locateValue(value.oid(), index);
  values.insert(value.ref(), index);
  return true;
}

JtOIDRef<JtConcept> JtKBContext::alias(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return JtOIDRef<JtConcept>();
  const OIDIndexable* index = concept.info()->mIndex();
  // A concept without an index, or from the host index, is matched by its OID; one from any other
  // index is matched by label below, because its OID means nothing to this context.
  if (!index || index == hostIndex_) return findValue(concept.oid()).ifConcept();
  JtOIDRef<JtConcept> same;
  findConcept(JtKB::labelOf(concept), same);
  return same;
}

JtKBValue JtKBContext::aliasValue(const JtKBValue& value) { return findValue(value.oid()); }

JtOIDRef<JtConcept> JtKBContext::internAlias(const JtOIDRef<JtConcept>& concept) {
  if (!concept.valid()) return JtOIDRef<JtConcept>();
  JtOIDRef<JtConcept> here = alias(concept);
  // The new concept shares only the label with the original; it is a separate object with its own
  // entries in both vectors.
  if (!here.valid()) addConcept(JtKB::labelOf(concept), here);
  return here;
}

// Takes in the very value it is given, without making a copy, and hands back the held one when the
// OID is already known.
JtKBValue JtKBContext::internAliasValue(const JtKBValue& value) {
  if (!value.valid()) return value;
  const JtKBValue known = findValue(value.oid());
  if (known.valid()) return known;
  internValue(value);
  return value;
}

// Refuses every rename. A label changed in place would break the order that locateConcept depends
// on.
bool JtKBContext::renameConcept(const JtOIDRef<JtConcept>&, const char*) { return false; }
