// Knowledge: concepts (nodes of the knowledge base, each a stored object), the values a fact may have (a
// concept, an integer, a float or a text), the facts of a subject through `Query`, and every concept through
// `ConceptIterator`. A stored, named object has the concept labelled with its kernel class, "$" and its name.
#pragma once

#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/kinds.h"
#include "jserver/list.h"
#include "jserver/object.h"

namespace J {

class ConceptValue;

class JSERVER_API Concept : public Object {
  J_KIND_MEMBERS(Concept, Object)
  // The concept that names the object; invalid for an unnamed or invalid object.
  explicit Concept(const Object& object);
  // The knowledge base's concept of the kind's kernel class; invalid for an unknown class type.
  explicit Concept(unsigned int classType);
  // The concept of that label; invalid when there is none.
  explicit Concept(const char* label);

  // A new concept with that label in the database (an empty handle: the knowledge base's choice); with a
  // valid kind, the fact "isa kind" as well. Invalid for an empty or taken label.
  static Concept create(const char* label, const Concept& kind = Concept(),
                        const Database& database = Database());
  // The literal or the concept's label; empty for an empty value.
  static Text valueAsText(const ConceptValue& value);

  // The object that the concept names; invalid when it names none.
  Object object() const;
  // Asserts the fact (this, relation, value): 0, or a failure (bit 0x80000000).
  unsigned int let(const Concept& relation, const ConceptValue& value);
  // Whether this concept reaches the other along "isa" facts; false when either handle is invalid.
  bool isa(const Concept& kind) const;
  // The concept of the same label in the other database with the facts that may travel; removed from its
  // own database when `move` is set. Invalid when it cannot be done.
  Concept relocate(const Database& database, bool move = true);
};

class JSERVER_API ConceptValue {
 public:
  enum Kind { kEmpty, kConcept, kInt, kFloat, kText };

  ConceptValue() : kind_(kEmpty), int_(0), float_(0) {}
  ConceptValue(const Concept& concept);
  explicit ConceptValue(int value) : kind_(kInt), int_(value), float_(0) {}
  explicit ConceptValue(float value) : kind_(kFloat), int_(0), float_(value) {}
  explicit ConceptValue(const char* value);

  Kind kind() const { return kind_; }
  bool valid() const { return kind_ != kEmpty; }
  Concept asConcept() const { return concept_; }
  int asInt() const { return int_; }
  float asFloat() const { return float_; }
  Text asText() const { return text_; }

 private:
  Kind kind_;
  Concept concept_;
  int int_;
  float float_;
  Text text_;
};

// The facts of a subject, through one relation or through all of them: `key` is the relation of the current
// fact, `current` its value.
class JSERVER_API Query {
 public:
  struct Impl;

  Query();
  Query(const Query& other);
  Query& operator=(const Query& other);
  ~Query();

  // Positioned on the first fact; an empty relation means every relation.
  static Query create(const Concept& subject, const Concept& relation = Concept());
  // Whether the knowledge base holds the fact.
  static bool affirm(const Concept& subject, const Concept& relation, const ConceptValue& value);

  bool valid() const;
  ConceptValue key() const;
  ConceptValue current() const;
  ConceptValue operator*() const { return current(); }
  // The current fact lies in memory only, in no database.
  bool light() const;
  void next();

 private:
  void release();

  Impl* impl_;
};

// Every concept (with an empty root), or the root and the concepts below it along inverse "isa" facts.
class JSERVER_API ConceptIterator {
 public:
  ConceptIterator() = default;

  static ConceptIterator create(const Concept& root = Concept(), unsigned int flags = 0);

  bool valid() const { return position_ < concepts_.size(); }
  Concept current() const { return Concept::cast(concepts_.at(position_)); }
  void next() { ++position_; }
  void reset() { position_ = 0; }

 private:
  List concepts_;
  unsigned int position_ = 0;
};

}  // namespace J
