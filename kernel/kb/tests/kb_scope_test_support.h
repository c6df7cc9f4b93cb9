// Helpers of the scope and query tests: volumes mounted in a temporary folder of the test's own, scopes made
// on them, the captured log, and concepts read back by label.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../store/tests/store_files_support.h"
#include "../../store/tests/store_test_support.h"
#include "jkkb/concept.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_scope.h"
#include "jkkb/kb_value.h"
#include "jkstore/store_state.h"

namespace KBScopeTest {

constexpr unsigned int kCreatable = 4;

inline std::string labelOf(const JtKBValue& value) {
  JtProtector<JtConcept> concept(value.ifConcept().demand());
  return concept.valid() && concept->label() ? concept->label() : "";
}

// The labels of the values of a query, in the order it gives them.
inline std::vector<std::string> labels(JtKBQuery query) {
  std::vector<std::string> found;
  for (; query.valid(); query.next()) found.push_back(labelOf(query.current()));
  return found;
}

class VolumeFixture : public ::testing::Test {
 protected:
  VolumeFixture() : state_(JtStoreState::theStoreState()) {}
  ~VolumeFixture() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  std::string file(const std::string& name) const { return folder_.file(name); }

  JtVolume* attach(const std::string& name, unsigned int accessFlags = kCreatable, unsigned int storeAccess = 4) {
    JtVolume* volume = nullptr;
    const unsigned int result = state_.attachVol(file(name).c_str(), storeAccess, 1, accessFlags, &volume);
    EXPECT_EQ(result & 0x80000000u, 0u) << name << " " << std::hex << result;
    return volume;
  }

  // A new scope on a creatable volume, pinned.
  JtProtector<JtKBScope> createScope(JtVolume* volume) {
    JtKBScopeLoader loader;
    EXPECT_TRUE(loader.create(volume));
    return JtProtector<JtKBScope>(loader.kbRef().demand());
  }

  JtOIDRef<JtConcept> concept(JtKBScope& scope, const char* label) {
    JtOIDRef<JtConcept> out;
    scope.internConcept(label, out);
    EXPECT_TRUE(out.valid()) << label;
    return out;
  }

  JtStoreState& state_;
  StoreTest::TempFolder folder_;
  StoreTest::LogCapture log_;
};

}  // namespace KBScopeTest
