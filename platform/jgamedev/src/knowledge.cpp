// Facts are removed in the kernel's knowledge base, which the run time's handles do not offer: its concepts
// are reached there by their labels, which name one concept each.
#include "knowledge.h"

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"

namespace GameDev {

namespace {

// Carries a run time handle over to the kernel by its label. The result starts invalid and callers
// test it; the scope is filled in by the search and not used.
JtOIDRef<JtConcept> kernelConcept(const J::Concept& concept) {
  JtOIDRef<JtConcept> found;
  if (!concept.valid()) return found;
  JtOIDRef<JtKBScope> scope;
  JtKB::theKB().findConcept(static_cast<const char*>(concept.name()), found, scope);
  return found;
}

}  // namespace

J::Concept conceptOf(const char* label, const J::Database& database) {
  const J::Concept found(label);
  // A new concept is made here without a kind; storeEntityType passes one itself when it makes a
  // type's concept. Creation may fail, so callers test valid().
  return found.valid() ? found : J::Concept::create(label, J::Concept(), database);
}

void forgetFacts(const J::Concept& subject, const J::Concept& relation) {
  const JtOIDRef<JtConcept> from = kernelConcept(subject);
  const JtOIDRef<JtConcept> through = kernelConcept(relation);
  // A concept the kernel does not find has no facts to remove, so this returns quietly.
  if (!from.valid() || !through.valid()) return;
  for (JtKBQuery facts(JtKB::theKB(), from, through); facts.valid(); facts.next()) facts.remove();
}

void forgetFact(const J::Concept& subject, const J::Concept& relation, const J::Concept& value) {
  const JtOIDRef<JtConcept> from = kernelConcept(subject);
  const JtOIDRef<JtConcept> through = kernelConcept(relation);
  if (!from.valid() || !through.valid() || !value.valid()) return;
  // The given value is a run time handle and the facts hold kernel references, so the two are
  // compared by label.
  const Utils::String label(static_cast<const char*>(value.name()));
  for (JtKBQuery facts(JtKB::theKB(), from, through); facts.valid(); facts.next()) {
    const JtOIDRef<JtConcept> found = facts.current().ifConcept();
    // Values that are not concepts give an invalid reference here and are kept, as are concepts of
    // other labels.
    if (found.valid() && JtKB::labelOf(found) == label) facts.remove();
  }
}

J::ConceptValue firstValue(const J::Concept& subject, const J::Concept& relation) {
  // Invalid handles give the same empty value as a missing fact, so callers can pass unchecked
  // lookups and test just the result.
  if (!subject.valid() || !relation.valid()) return J::ConceptValue();
  const J::Query facts = J::Query::create(subject, relation);
  return facts.valid() ? facts.current() : J::ConceptValue();
}

std::string entityTypeLabel(const std::string& name) { return std::string(kEntityTypeKind) + "$" + name; }

std::string entityInstanceLabel(const std::string& name) { return std::string(kEntityInstanceKind) + "$" + name; }

}  // namespace GameDev
