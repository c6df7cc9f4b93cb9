// Helpers of the naming and knowledge-base tests: volumes whose scopes the knowledge base holds are taken out
// of it before they are detached, and the labels of concepts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_context.h"
#include "kb_scope_test_support.h"

namespace KBNamingTest {

inline std::string labelOf(const JtOIDRef<JtConcept>& concept) { return std::string(JtKB::labelOf(concept)); }

// The concept of a label in one scope.
inline JtOIDRef<JtConcept> inScope(JtKBScope& scope, const char* label) {
  JtOIDRef<JtConcept> found;
  scope.findConcept(label, found);
  return found;
}

class KBFixture : public KBScopeTest::VolumeFixture {
 protected:
  KBFixture() : kb_(JtKB::theKB()), scopesBefore_(kb_.scopeCount()) {}
  ~KBFixture() override {
    for (unsigned int number = 1; number <= state_.nVols(); ++number) kb_.removeScope(state_.findVolume(number));
  }

  JtKBScope& light() { return *kb_.lightContext(); }

  JtKB& kb_;
  const unsigned int scopesBefore_;
};

}  // namespace KBNamingTest
