// Objects of a described class stored with one layout and loaded by programs built with another: a member
// more, a member less, two members swapped, refused with their code while the volume's other objects read
// right; and loaded as they were by a program built with the same layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkit_testing/program_location.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/meta_object.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "versioned_classes.h"
#include "versioned_values.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

JtOIDRefBase describedIn(JtVolume* volume, const char* name) {
  JtProtectorBase pin;
  EXPECT_EQ(JtClassDescriptions::theDescriptions().metaRef(name).demand(pin), 0u) << name;
  JtMetaObject* copy = static_cast<JtMetaObject*>(*pin)->clone(nullptr);
  JtOIDRefBase description(copy->self());
  EXPECT_TRUE(JtStoreState::theStoreState().intern(description, JtMetaObject::classKnownMeta(), volume, false));
  return description;
}

// Stores three items and three notes that refer to them; the OIDs in `items` and `notes`.
void storeObjects(const std::string& path, std::string& items, std::string& notes) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  const JtOIDRefBase itemDescription = describedIn(volume, "VrItem");
  const JtOIDRefBase noteDescription = describedIn(volume, "VrNote");
  std::vector<JtOIDRefBase> kept;
  for (size_t i = 0; i < 3; ++i) {
    VrItem* item = new VrItem;
    item->count = VersionValues::itemCount(i);
    item->weight = VersionValues::itemWeight(i);
    item->tag = VersionValues::itemTag(i);
    kept.push_back(item->JtStorableBase::self());
    ASSERT_TRUE(state.intern(kept.back(), itemDescription, volume, false));
    VrNote* note = new VrNote;
    note->value = VersionValues::noteValue(i);
    note->item = JtOIDRef<VrItem>(kept.back());
    JtOIDRefBase noteRef(note->JtStorableBase::self());
    ASSERT_TRUE(state.intern(noteRef, noteDescription, volume, false));
    kept.push_back(noteRef);
    items += std::string(kept[2 * i].oid().asText()) + " ";
    notes += std::string(noteRef.oid().asText()) + " ";
  }
  state.flush();
  ASSERT_TRUE(state.detatchVol(volume));
}

TEST(ClassVersions, ChangedLayoutsAreRefusedAndTheSameLayoutLoads) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("versions.j");
  std::string items;
  std::string notes;
  storeObjects(path, items, notes);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  const std::vector<std::string> variables = {std::string(VersionValues::kVolumeVariable) + "=" + path,
                                              std::string(VersionValues::kItemsVariable) + "=" + items,
                                              std::string(VersionValues::kNotesVariable) + "=" + notes};
  for (const char* loader : {"same", "gained", "lost", "swapped"}) {
    const std::string program = std::string(JKSTORE_VERSION_LOADERS) + "/jkstore_version_" + loader;
    EXPECT_EQ(JkitTesting::runTestsOfProgram(program, "VersionLoader.*", variables), 0) << loader;
  }
}

}  // namespace
