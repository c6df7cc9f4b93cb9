// The cursor over connections: for a subject concept and, optionally, a relation it yields the connected
// values, in the subject's tree order, over one scope or over every scope of the knowledge base with the
// subject and relation mapped into each scope by label. Between steps it keeps only the last (key, value)
// pair, so trees may change while it is read.
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jkkb/kb_scope.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"

class JtConcept;
class JtKB;
class JtKBValue;

class JKKB_API JtKBQuery {
 public:
  // Empty and invalid.
  JtKBQuery();
  // Over one scope; invalid when the scope does not know the subject or the relation.
  JtKBQuery(const JtOIDRef<JtKBScope>& scope, const JtOIDRef<JtConcept>& concept, const JtOIDRef<JtConcept>& relation);
  // Over every scope of the knowledge base in its order, stopping after a scope where the subject is complete.
  JtKBQuery(const JtKB& kb, const JtOIDRef<JtConcept>& concept, const JtOIDRef<JtConcept>& relation);
  // Memberwise: copies share the scope pin and the references.
  JtKBQuery(const JtKBQuery& other) = default;
  JtKBQuery& operator=(const JtKBQuery& other) = default;
  ~JtKBQuery() = default;

  bool valid() const;
  // The value (or the key) of the current entry; the null value when invalid.
  JtKBValue current() const;
  JtKBValue operator*() const;
  JtKBValue key() const;
  OID currentOID() const { return currentValue_; }

  JtKBQuery& operator++() {
    next();
    return *this;
  }
  void next();
  void reset();
  void invalidate();
  void nextScope();

  JtOIDRef<JtConcept> concept() const { return concept_; }
  JtOIDRef<JtConcept> relation() const { return relation_; }
  JtProtector<JtKBScope> scope() const { return scope_; }
  // The subject was found complete in a visited scope.
  bool subjectComplete() const { return subjectComplete_ != 0; }

  // Only the same query object is equal.
  int operator==(const JtKBQuery& other) const { return this == &other; }

  // Removes the current entry (and its inverse when the value is a concept); the query stays on it and
  // next() moves on to the entry after it.
  bool remove();

  // Whether the scope holds the connection: with a null relation, whether it knows the subject; with a
  // null value, whether the subject has any value of the relation. `complete` gets the subject's flag.
  static bool find(JtKBScope* scope, const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                   const JtKBValue& value, bool& complete);

  // The shared empty query.
  static const JtKBQuery& null();

 private:
  void scopeReset();
  // Takes the entry at which a cursor over the subject's tree stands, or invalidates.
  template <class Cursor>
  void take(const Cursor& cursor);

  const JtKB* kb_;
  uint32_t scopeIndex_;
  uint8_t subjectComplete_;
  JtProtector<JtKBScope> scope_;
  JtOIDRef<JtConcept> concept_;
  JtOIDRef<JtConcept> relation_;
  OID currentKey_;
  OID currentValue_;
};
