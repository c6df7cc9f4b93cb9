// A loader program of the class-version tests, built with one layout of VrItem (versioned_classes.h): it
// opens the volume that the test program stored and reads its objects back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "store_test_support.h"
#include "versioned_classes.h"
#include "versioned_values.h"

namespace {

using StoreTest::LogCapture;

// Splits at whitespace, so "a b" gives two entries. A null pointer, which getenv returns for an
// unset variable, gives an empty list.
std::vector<std::string> words(const char* text) {
  std::vector<std::string> list;
  std::istringstream in(text ? text : "");
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

// The query's result is dropped; callers learn of a failed lookup by testing ref.valid().
JtOIDRefBase found(const std::string& text) {
  JtOIDRefBase ref;
  JtStoreState::theStoreState().queryObject(OID(text.c_str()), ref, nullptr);
  return ref;
}

// Pairs notes[i] with items[i], so items must be at least as long as notes. Note 2, for example,
// must hold 1002 and refer to items[2]. The reference is compared by OID alone, without demanding
// the item, so the check holds for the changed layouts of VrItem too.
void expectNotesRead(const std::vector<std::string>& notes, const std::vector<std::string>& items) {
  for (size_t i = 0; i < notes.size(); ++i) {
    JtOIDRefBase ref = found(notes[i]);
    ASSERT_TRUE(ref.valid()) << i;
    JtProtector<VrNote> note(ref.demand());
    ASSERT_TRUE(note.valid()) << i;
    EXPECT_EQ(note->value, VersionValues::noteValue(i));
    EXPECT_TRUE(note->item.oid() == OID(items[i].c_str())) << i;
  }
}

TEST(VersionLoader, ReadsWhatTheStoringProgramStored) {
  const char* path = getenv(VersionValues::kVolumeVariable);
  if (!path) GTEST_SKIP() << "run by the class-version tests of the store";
  const std::vector<std::string> items = words(getenv(VersionValues::kItemsVariable));
  const std::vector<std::string> notes = words(getenv(VersionValues::kNotesVariable));
  ASSERT_EQ(items.size(), notes.size());
  LogCapture log;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  // Only the top bit of the result counts as failure here; other nonzero results pass.
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume) & 0x80000000u, 0u);
  expectNotesRead(notes, items);
  for (size_t i = 0; i < items.size(); ++i) {
    JtOIDRefBase ref = found(items[i]);
    ASSERT_TRUE(ref.valid()) << i;
    JtProtectorBase pin;
#if defined(JKSTORE_VERSION_SAME)
    ASSERT_EQ(ref.info()->demand(pin), 0u) << i;
    const VrItem* item = static_cast<const VrItem*>(*pin);
    // Item 2, for example, must hold count 12, weight 1.0 and tag 102.
    EXPECT_EQ(item->count, VersionValues::itemCount(i));
    EXPECT_EQ(item->weight, VersionValues::itemWeight(i));
    EXPECT_EQ(item->tag, VersionValues::itemTag(i));
#else
    // Refused every time, and the record stays usable.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // The second attempt shows that the first refusal left nothing behind that lets the object
      // through or changes the error code.
      EXPECT_EQ(ref.info()->demand(pin), OIDInfo::kStoredWithOtherLayout) << i;
      EXPECT_FALSE(pin.valid()) << i;
    }
    EXPECT_TRUE(ref.valid());
#endif
  }
#if defined(JKSTORE_VERSION_SAME)
  // The message is evaluated only when the expectation fails, so lines[0] is not touched on an
  // empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
#else
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines,
                                   "Object of class VrItem was stored with another layout of the class than this "
                                   "program's; it is not loaded"));
  EXPECT_FALSE(LogCapture::mentions(log.errors->lines, "vTable"));
#endif
  // The notes must still read the same after the items were loaded or refused.
  expectNotesRead(notes, items);
  state.detatchVol(volume);
}

}  // namespace
