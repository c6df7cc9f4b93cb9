// The value of a connection: one reference that designates a concept, a parsed term or a stored constant.
// Which of the three it is follows from the referenced object: a concept OID, a term's class description,
// or anything else.
#pragma once

#include "jkkb/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"

class JtConcept;
class JtKBConstValue;
class JtKBTerm;

class JKKB_API JtKBValue {
 public:
  // Null.
  JtKBValue() {}
  JtKBValue(const JtOIDRefBase& reference) : ref_(reference) {}
  JtKBValue(const JtKBValue& other) = default;
  JtKBValue& operator=(const JtKBValue& other) = default;
  ~JtKBValue() = default;

  const JtOIDRefBase& ref() const { return ref_; }
  const OID& oid() const { return ref_.oid(); }
  // The reference is not null.
  bool valid() const { return ref_.valid(); }

  // The reference under each view, without a kind test.
  JtOIDRef<JtConcept> concept() const { return JtOIDRef<JtConcept>(ref_); }
  JtOIDRef<JtKBTerm> term() const { return JtOIDRef<JtKBTerm>(ref_); }
  JtOIDRef<JtKBConstValue> constant() const { return JtOIDRef<JtKBConstValue>(ref_); }

  // The kinds: a concept OID (space 13 or 14); an object stored with the class description of "JtKBTerm";
  // any other object.
  bool isConcept() const;
  bool isTerm() const;
  bool isConstant() const;
  // The reference when the value is of that kind, else the null reference.
  JtOIDRef<JtConcept> ifConcept() const;
  JtOIDRef<JtKBTerm> ifTerm() const;
  JtOIDRef<JtKBConstValue> ifConstant() const;

  // Both designate the same object record, or both are null.
  int operator==(const JtKBValue& other) const { return ref_ == other.ref_; }
  // By the address of the object record: a total order within one run only.
  int operator<=(const JtKBValue& other) const;

  // A concept's label as the knowledge base gives it, a constant's text, "(" term text ")", or
  // "NULL reference".
  String asString() const;

 private:
  JtOIDRefBase ref_;
};
