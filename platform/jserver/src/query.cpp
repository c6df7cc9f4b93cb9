/*
 * Walks the facts that the knowledge base holds for a subject and a relation, turning kernel keys
 * and values into ConceptValues. create starts the kernel query, valid, current and next step
 * through it, and affirm runs such a walk to look for one value. Copies share one counted kernel
 * query, so next() on one copy moves them all.
 */
#include <cstring>

#include "jkkb/kb.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jserver/concept.h"
#include "object_record.h"

namespace J {

namespace {

JtOIDRef<JtConcept> conceptOf(const ObjectBase& handle) {
  return handle.valid() ? JtOIDRef<JtConcept>(handle.impl()->reference) : JtOIDRef<JtConcept>();
}

ConceptValue literalOf(const JtKBConstValue& constant) {
  switch (constant.type()) {
    case JtKBConstValueBase::kInt:
      return ConceptValue(constant.valueAsInt());
    case JtKBConstValueBase::kFloat:
    // Both widths are read through valueAsFloat, so callers see a single floating kind.
    case JtKBConstValueBase::kDouble:
      return ConceptValue(constant.valueAsFloat());
    case JtKBConstValueBase::kString:
      return ConceptValue(static_cast<const char*>(constant.asString()));
    case JtKBConstValueBase::kNone:
      break;
  }
  return ConceptValue();
}

// A concept, a literal, or the text of a term.
ConceptValue valueOf(const JtKBValue& value) {
  if (!value.valid()) return ConceptValue();
  if (value.isConcept()) return ConceptValue(Concept(ObjectBase::Impl::of(value.ref())));
  if (value.isConstant()) {
    // The constant has to be brought in before it can be read; when that fails the value comes out
    // empty.
    const JtProtector<JtKBConstValue> constant(value.constant().demand());
    return constant.valid() ? literalOf(*constant) : ConceptValue();
  }
  return ConceptValue(static_cast<const char*>(value.asString()));
}

// Kinds must agree before contents are compared, so the integer 1 does not equal the float 1.0.
// Floats are compared exactly, and two empty values do not count as equal.
bool sameValue(const ConceptValue& a, const ConceptValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ConceptValue::kConcept:
      return a.asConcept() == b.asConcept();
    case ConceptValue::kInt:
      return a.asInt() == b.asInt();
    case ConceptValue::kFloat:
      return a.asFloat() == b.asFloat();
    case ConceptValue::kText:
      return std::strcmp(a.asText(), b.asText()) == 0;
    case ConceptValue::kEmpty:
      break;
  }
  return false;
}

}  // namespace

struct Query::Impl {
  unsigned int count = 1;
  JtKBQuery facts;
};

Query::Query() : impl_(new Impl) {}

Query::Query(const Query& other) : impl_(other.impl_) { ++impl_->count; }

Query& Query::operator=(const Query& other) {
  // Counted first, so that self-assignment does not delete the shared query.
  ++other.impl_->count;
  release();
  impl_ = other.impl_;
  return *this;
}

Query::~Query() { release(); }

void Query::release() {
  if (--impl_->count == 0) delete impl_;
}

Query Query::create(const Concept& subject, const Concept& relation) {
  Query query;
  // Without a subject no kernel query is started. A missing relation is allowed and goes on as an
  // empty reference.
  if (subject.valid()) query.impl_->facts = JtKBQuery(JtKB::theKB(), conceptOf(subject), conceptOf(relation));
  return query;
}

bool Query::affirm(const Concept& subject, const Concept& relation, const ConceptValue& value) {
  // Unlike create, this insists on a relation. An empty value could match nothing in sameValue, so
  // it is turned away before any walk.
  if (!relation.valid() || !value.valid()) return false;
  for (Query facts = create(subject, relation); facts.valid(); facts.next()) {
    if (sameValue(facts.current(), value)) return true;
  }
  return false;
}

bool Query::valid() const { return impl_->facts.valid(); }

ConceptValue Query::key() const { return valueOf(impl_->facts.key()); }

ConceptValue Query::current() const { return valueOf(impl_->facts.current()); }

bool Query::light() const {
  const JtProtector<JtKBScope> scope = impl_->facts.scope();
  return valid() && scope.valid() && scope->light();
}

void Query::next() {
  if (valid()) impl_->facts.next();
}

}  // namespace J
