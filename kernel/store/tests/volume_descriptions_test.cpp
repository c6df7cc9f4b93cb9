// A writable volume receives the descriptions of the classes described in C++ when an object of such a class
// is first stored there: the embedded classes' first, its own, and none twice; the stored object comes back
// from the reattached volume.
#include "jkstore/volume_descriptions.h"

#include <gtest/gtest.h>

#include <string>

#include "jkstore/class_descriptions.h"
#include "jkstore/described_class.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"

struct VdsPair {
  JT_DESCRIBED_STRUCT(VdsPair)
  int32_t first, second;
};
JT_DESCRIBE_STRUCT(VdsPair, JT_FIELD(VdsPair, first, "I"), JT_FIELD(VdsPair, second, "I"))

class VdsHolder : public JtStorable<VdsHolder> {
  JT_DESCRIBED_MEMBERS(VdsHolder)

 public:
  VdsHolder() : pair{0, 0} {}
  explicit VdsHolder(JtRegBlank* blank) : JtStorable<VdsHolder>(blank), pair{0, 0} {}

  VdsPair pair;
};
JT_DESCRIBE(VdsHolder, "LJtStorable<VdsHolder>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(VdsHolder, pair, "LVdsPair;"))

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

unsigned int descriptionCount(OIDIndex& index) {
  unsigned int count = 0;
  for (JtMetaObjIter it(index); (*it).valid(); ++it) ++count;
  return count;
}

TEST(VolumeDescriptions, AnObjectIsStoredWithItsVolumesCopyOfItsDescription) {
  StoreTest::LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("described.j");
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  OIDIndex& index = *volume->index();
  EXPECT_FALSE(index.findClassByName(String("VdsHolder")).valid());
  OID stored;
  {
    VdsHolder* holder = new VdsHolder;
    holder->pair = {3, -4};
    const JtOIDRefBase ref = holder->JtStorableBase::self();
    EXPECT_TRUE(jtIsProcessDescription(holder->meta()));
    ASSERT_TRUE(state.intern(ref, volume));
    // The volume's copy has the identity of the process's description, which the object's element names.
    EXPECT_TRUE(ref.meta().oid() == index.findClassByName(String("VdsHolder")).oid());
    EXPECT_TRUE(index.findClassByName(String("VdsPair")).valid());
    EXPECT_EQ(descriptionCount(index), 2u);
    VdsHolder* second = new VdsHolder;
    ASSERT_TRUE(state.intern(second->JtStorableBase::self(), volume));
    EXPECT_EQ(descriptionCount(index), 2u);
    stored = ref.oid();
  }
  state.flush();
  ASSERT_TRUE(state.detatchVol(volume));
  ASSERT_EQ(state.attachVol(path.c_str(), 4, 1, 0, &volume) & 0x80000000u, 0u);
  {
    JtOIDRefBase ref;
    state.queryObject(stored, ref, nullptr);
    JtProtector<VdsHolder> holder(ref.demand());
    ASSERT_TRUE(holder.valid());
    EXPECT_EQ(holder->pair.first, 3);
    EXPECT_EQ(holder->pair.second, -4);
  }
  // A volume that takes no new objects is given nothing.
  JtVolume* readOnly = nullptr;
  ASSERT_EQ(state.attachVol(folder.file("other.j").c_str(), 4, 1, 0, &readOnly) & 0x80000000u, 0u);
  EXPECT_FALSE(jtVolumeDescription(String("VdsHolder"), *readOnly).valid());
  EXPECT_EQ(descriptionCount(*readOnly->index()), 0u);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  state.detatchVol(readOnly);
  state.detatchVol(volume);
}

}  // namespace
