/*
 * Concepts are B-tree nodes with a label and flag bits, and the identifier's space alone tells
 * whether an OID names one. The labelled constructors fix that identifier, either a fresh local
 * one or one given by the caller. Setters go through a store that marks the object modified, and
 * isa answers kinship by walking the "isa" connections through every scope the knowledge base
 * lists.
 */
#include "jkkb/concept.h"

#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_scope.h"
#include "jkkb/kb_value.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jutils/vector.h"

namespace {

bool contains(const Utils::Vector<JtOIDRef<JtConcept>>& concepts, const OID& oid) {
  for (uint32_t i = 0; i < concepts.count(); ++i) {
    if (concepts[i].oid() == oid) return true;
  }
  return false;
}

}  // namespace

JT_KB_DESCRIBE_IMAGE(JtConcept, "LBTree<OID2,OID,1>;", JT_FIELD(JtConcept, reserved_, "i"),
                     JT_FIELD(JtConcept, flags_, "i"), JT_FIELD(JtConcept, label_, "LLabel;"))

JtConcept::JtConcept() : BTree<OID2, OID, 1>(kKBTreeOrder), reserved_(0), flags_(0) {}

JtConcept::JtConcept(const char* label) : BTree<OID2, OID, 1>(kKBTreeOrder), reserved_(0), flags_(0), label_(label) {
  // The record leaves the light objects before its identifier changes; the base constructor has
  // already given the object that record.
  OIDInfo* record = JtStorableBase::self().info();
  JtStoreState::theStoreState().removeLightObject(record);
  JtStorableBase::self().putInOIDSpace(record, kLocalSpace);
}

JtConcept::JtConcept(const char* label, const OID& oid)
    : BTree<OID2, OID, 1>(kKBTreeOrder), reserved_(0), flags_(0), label_(label) {
  OIDInfo* record = JtStorableBase::self().info();
  JtStoreState::theStoreState().removeLightObject(record);
  record->oid(oid);
}

JtConcept::JtConcept(JtRegBlank* blank) : BTree<OID2, OID, 1>(blank), reserved_(0), flags_(0) {}

JtConcept::~JtConcept() { label_.purge(); }

void JtConcept::prefetchOwned(unsigned int depth) const {
  if (depth == 0) prefetchBlockHead(label_.text());
  BTree::prefetchOwned(depth);
}

bool JtConcept::isConcept(const OID& oid) {
  const unsigned int space = oid.space();
  return space == kLocalSpace || space == kForeignSpace;
}

bool JtConcept::isConcept(const JtOIDRefBase& reference) { return reference.valid() && isConcept(reference.oid()); }

bool JtConcept::isLocal() const { return oid().space() == kLocalSpace; }

void JtConcept::label(const char* text) {
  label_ = text;
  modified(true);
}

void JtConcept::complete(bool on) { flags(on ? (flags_ | kComplete) : (flags_ & ~kComplete)); }

void JtConcept::unrelocatable(bool on) { flags(on ? (flags_ | kUnrelocatable) : (flags_ & ~kUnrelocatable)); }

// Marks the concept modified even when the new flags equal the old ones; init() clears them
// without that mark.
void JtConcept::flags(unsigned int flags) {
  flags_ = flags;
  modified(true);
}

void JtConcept::init() { flags_ = 0; }

bool JtConcept::isa(const JtOIDRef<JtConcept>& a, const JtOIDRef<JtConcept>& b) {
  if (!b.valid()) return false;
  JtKB& kb = JtKB::theKB();
  const JtOIDRef<JtConcept> isaRef = kb.stdCon(JtKBScope::isaCon);
  // The list is both the queue and the record of what was seen, so a cycle of "isa" connections
  // still ends. The start is not compared with b: isa(a, a) is false unless a chain leads back to
  // a.
  Utils::Vector<JtOIDRef<JtConcept>> visit;
  visit.add(a);
  for (uint32_t i = 0; i < visit.count(); ++i) {
    const JtOIDRef<JtConcept> entry = visit[i];
    for (unsigned int s = 0; s < kb.scopeCount(); ++s) {
      const JtProtector<JtKBScope> scope = kb.scope(s);
      const JtOIDRef<JtConcept> subject = scope->alias(entry);
      if (!subject.valid()) continue;
      JtKBQuery query(scope->self(), subject, isaRef);
      if (!query.valid()) continue;
      const JtOIDRef<JtConcept> target = scope->alias(b);
      for (; query.valid(); ++query) {
        const JtKBValue value = query.current();
        if (!value.isConcept()) continue;
        if (target.valid() && value.ref() == target) return true;
        if (!contains(visit, value.oid())) visit.add(value.concept());
      }
      // A light scope that has "isa" connections for this entry hides the later scopes; one
      // without them was passed by the continue above.
      if (scope->light()) break;
    }
  }
  return false;
}
