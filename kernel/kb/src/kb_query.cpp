/*
 * Walks the connections of one subject concept, in a single scope or through the scopes of a
 * knowledge base one after another. The position is kept as the last key and value pair rather
 * than as an open cursor, and a null key means there is no current entry. Each step opens a cursor
 * on the subject's tree, finds that pair again and takes the one after it; when the tree has no
 * more, the walk goes on to the next scope. Subject and relation are swapped for their local
 * aliases on the way, since a tree is searched by local OIDs.
 */
#include "jkkb/kb_query.h"

#include "connection_key.h"
#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_value.h"

namespace {

const JtKBQuery theNullQuery;

}  // namespace

JtKBQuery::JtKBQuery()
    : kb_(nullptr), scopeIndex_(0), subjectComplete_(0), currentKey_(OID::nullOID()), currentValue_(OID::nullOID()) {}

// Leaving kb_ null confines the query to this scope, because nextScope returns at once without it.
JtKBQuery::JtKBQuery(const JtOIDRef<JtKBScope>& scope, const JtOIDRef<JtConcept>& concept,
                     const JtOIDRef<JtConcept>& relation)
    : kb_(nullptr),
      scopeIndex_(0),
      subjectComplete_(0),
      scope_(scope.demand()),
      currentKey_(OID::nullOID()),
      currentValue_(OID::nullOID()) {
  if (!scope_.valid()) return;
  concept_ = scope_->alias(concept);
  if (relation.valid()) {
    relation_ = scope_->alias(relation);
    // Without the subject a reset stays invalid too, rather than giving every entry of the subject.
    if (!relation_.valid()) {
      concept_.invalidate();
      return;
    }
  }
  scopeReset();
}

JtKBQuery::JtKBQuery(const JtKB& kb, const JtOIDRef<JtConcept>& concept, const JtOIDRef<JtConcept>& relation)
    : kb_(&kb),
      scopeIndex_(0),
      subjectComplete_(0),
      concept_(concept),
      relation_(relation),
      currentKey_(OID::nullOID()),
      currentValue_(OID::nullOID()) {
  reset();
}

bool JtKBQuery::valid() const { return currentKey_.valid(); }

JtKBValue JtKBQuery::current() const {
  if (!valid() || !scope_.valid()) return JtKBValue();
  return scope_->findValue(currentValue_);
}

JtKBValue JtKBQuery::operator*() const { return current(); }

JtKBValue JtKBQuery::key() const {
  if (!valid() || !scope_.valid()) return JtKBValue();
  return scope_->findValue(currentKey_);
}

void JtKBQuery::invalidate() {
  currentKey_ = OID::nullOID();
  currentValue_ = OID::nullOID();
}

template <class Cursor>
void JtKBQuery::take(const Cursor& cursor) {
  // Entries with the same key lie together, so the first one with another key ends the run: with
  // keys 5, 5, 7 and relation 5 the third entry makes the query invalid. Without a relation every
  // entry counts.
  const bool inRun = cursor.valid() && (!relation_.valid() || connectionKeyOID(cursor.key()) == relation_.oid());
  if (!inRun) {
    invalidate();
    return;
  }
  currentKey_ = connectionKeyOID(cursor.key());
  currentValue_ = cursor.value();
}

void JtKBQuery::scopeReset() {
  if (!concept_.valid() || !scope_.valid()) return;
  JtProtector<JtConcept> subject(concept_.demand());
  if (!subject.valid()) {
    invalidate();
    return;
  }
  JtConnectionTree::Cursor cursor(*subject, true);
  if (relation_.valid()) {
    cursor.reset();
    if (!cursor.seek(OID2(relation_.oid()))) {
      invalidate();
      return;
    }
  }
  take(cursor);
}

void JtKBQuery::reset() {
  if (!concept_.valid()) {
    invalidate();
    return;
  }
  if (!kb_) {
    scopeReset();
    return;
  }
  scopeIndex_ = 0;
  subjectComplete_ = 0;
  nextScope();
}

// The cursor finds its place again from the last pair given, so the entry may have been removed meanwhile.
void JtKBQuery::next() {
  if (!valid()) {
    nextScope();
    return;
  }
  JtProtector<JtConcept> subject(concept_.demand());
  if (!subject.valid()) {
    invalidate();
  } else {
    // Steps past the pair already given, and past exact repeats of it. If that pair has been
    // removed there is nothing to step past, and the entry now in its place is taken.
    const OID2 key(currentKey_);
    JtConnectionTree::Cursor cursor = JtConnectionTree::Cursor::atTop(*subject, true);
    if (!cursor.seekEntry(key, currentValue_) && !cursor.valid()) cursor.step(1);
    while (cursor.valid() && connectionKeyOID(cursor.key()) == currentKey_ && cursor.value() == currentValue_) cursor.step(1);
    take(cursor);
  }
  if (!valid()) nextScope();
}

// Goes up the parents of the current scope before turning to the knowledge base's next one: with
// scopes A and B, where A has parent P, the order is A, P, B. Scopes that do not know the subject
// or the relation, or have no matching entry, are passed over.
void JtKBQuery::nextScope() {
  if (!kb_) return;
  // A subject marked complete in the scope just walked holds all its connections there, so no
  // further scope is asked.
  if (subjectComplete_) {
    invalidate();
    return;
  }
  do {
    JtProtector<JtKBScope> following;
    if (scope_.valid()) following = scope_->parent();
    if (!following.valid()) {
      if (scopeIndex_ >= kb_->scopeCount()) {
        scope_.invalidate();
        invalidate();
        return;
      }
      following = kb_->scope(scopeIndex_++);
    }
    scope_ = following;
    if (!scope_.valid()) continue;
    const JtOIDRef<JtConcept> subject = scope_->alias(concept_);
    if (!subject.valid()) continue;
    // Replaced only on success, so after a scope that lacks the subject the next one is still
    // asked with the last concept that was found. The relation below is handled the same way.
    concept_ = subject;
    JtProtector<JtConcept> pin(subject.demand());
    // Read before the relation is looked up, so a complete subject ends the search even in a scope
    // that does not know the relation.
    subjectComplete_ = pin.valid() && pin->complete();
    bool relationKnown = true;
    if (relation_.valid()) {
      const JtOIDRef<JtConcept> relation = scope_->alias(relation_);
      relationKnown = relation.valid();
      if (relationKnown) relation_ = relation;
    }
    if (relationKnown) {
      scopeReset();
      if (valid()) return;
    }
  } while (!subjectComplete_);
  invalidate();
}

bool JtKBQuery::remove() {
  if (!valid() || !scope_.valid()) return false;
  const JtOIDRef<JtConcept> relation = key().ifConcept();
  if (!relation.valid()) return false;
  // The inverse entry is asked for only when the value is a concept. The pair stays recorded as
  // the position, so next() can go on after the removal.
  return scope_->removeConnection(concept_, relation, currentValue_, JtConcept::isConcept(currentValue_));
}

// Tests less the less it is given: with no relation it reports whether the subject is known here,
// with no value whether the relation has an entry, and otherwise whether that exact entry exists.
// `complete` is set as soon as the subject is loaded, so it can be true although the result is
// false.
bool JtKBQuery::find(JtKBScope* scope, const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation,
                     const JtKBValue& value, bool& complete) {
  complete = false;
  if (!scope) return false;
  const JtOIDRef<JtConcept> localSubject = scope->alias(subject);
  JtProtector<JtConcept> pin;
  if (localSubject.valid()) pin = JtProtector<JtConcept>(localSubject.demand());
  if (!pin.valid()) return false;
  complete = pin->complete();
  if (!relation.valid()) return true;
  const JtOIDRef<JtConcept> localRelation = scope->alias(relation);
  if (!localRelation.valid()) return false;
  const OID2 key(localRelation.oid());
  JtConnectionTree::Cursor cursor = JtConnectionTree::Cursor::atTop(*pin, true);
  if (value.valid()) return cursor.seekEntry(key, value.oid());
  return cursor.seek(key);
}

const JtKBQuery& JtKBQuery::null() { return theNullQuery; }
