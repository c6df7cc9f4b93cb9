/*
 * Sorts the one reference a value holds into concept, term or constant, and turns it into text.
 * Constant is what remains when a valid reference is neither of the other two. The typed accessors
 * and asString all rest on these three tests, and an accessor asked for the wrong kind gives a
 * null reference.
 */
#include "jkkb/kb_value.h"

#include <cstdint>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_term.h"

namespace {

const OID& termMetaOID() {
  static const OID oid = genWellKnownOid(String("JtKBTerm"));
  return oid;
}

}  // namespace

bool JtKBValue::isConcept() const { return JtConcept::isConcept(ref_); }

bool JtKBValue::isTerm() const { return ref_.valid() && ref_.metaOID() == termMetaOID(); }

bool JtKBValue::isConstant() const { return ref_.valid() && !isConcept() && !isTerm(); }

JtOIDRef<JtConcept> JtKBValue::ifConcept() const {
  return JtOIDRef<JtConcept>(isConcept() ? ref_ : JtOIDRefBase::nullRef());
}

JtOIDRef<JtKBTerm> JtKBValue::ifTerm() const { return JtOIDRef<JtKBTerm>(isTerm() ? ref_ : JtOIDRefBase::nullRef()); }

JtOIDRef<JtKBConstValue> JtKBValue::ifConstant() const {
  return JtOIDRef<JtKBConstValue>(isConstant() ? ref_ : JtOIDRefBase::nullRef());
}

// Compares the addresses of the info records, so the order says nothing about content and can
// differ between runs.
int JtKBValue::operator<=(const JtKBValue& other) const {
  return reinterpret_cast<uintptr_t>(ref_.info()) <= reinterpret_cast<uintptr_t>(other.ref_.info());
}

// A null reference, or a constant or term whose object cannot be obtained, falls through to the
// last line.
String JtKBValue::asString() const {
  JtKB::theKB();
  if (isConcept()) return JtKB::labelOf(concept());
  if (isConstant()) {
    JtProtector<JtKBConstValue> constantObject(constant().demand());
    if (constantObject.valid()) return constantObject->asString();
  } else if (isTerm()) {
    JtProtector<JtKBTerm> termObject(term().demand());
    if (termObject.valid()) return String("(") + termObject->asString() + ")";
  }
  return String("NULL reference");
}
