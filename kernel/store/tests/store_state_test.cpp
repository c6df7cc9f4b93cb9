// The store state: mounting in search order, refusing a file mounted twice, interning into volumes, objects
// that survive detaching and re-attaching (here and in a child process), iteration, relocation between
// volumes, displaced objects coming back on demand, and the light objects.
#include "jkstore/store_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/btree.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/class_registrar.h"
#include "jkstore/described_class.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_iref.h"
#include "jkstore/storable.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_manager.h"
#include "jsys/file.h"
#include "file_faults.h"
#include "jdparser_test_support.h"
#include "store_files_support.h"
#include "store_test_support.h"

// A described class: it is packed and unpacked through its class description.
class StsCounter : public JtStorable<StsCounter> {
  JT_DESCRIBED_MEMBERS(StsCounter)

 public:
  StsCounter() : count(0), weight(0) {}
  // The fields have no initializers of their own, so both constructors must set them; a counter
  // would otherwise start with indeterminate values.
  explicit StsCounter(JtRegBlank* blank) : JtStorable<StsCounter>(blank), count(0), weight(0) {}

  int32_t count;
  double weight;
};
// StsCounter has no pack or unpack of its own, so this field list is what carries its contents to
// the file and back. A field added to the class belongs here too, with the type code that fits it:
// "I" stands with the int32_t and "D" with the double.
JT_DESCRIBE(StsCounter, "LJtStorable<StsCounter>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(StsCounter, count, "I"), JT_FIELD(StsCounter, weight, "D"))

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

// The parent test passes these names as NAME=value to runTestsInChild and the child test reads
// them with getenv. In an ordinary run of the whole program they are unset, and the child tests
// skip themselves.
const char* const kChildVolume = "JKSTORE_TEST_CHILD_VOLUME";
const char* const kChildListing = "JKSTORE_TEST_CHILD_LISTING";
// Given as the access flags of a mount, which is a separate argument from the store access that
// attach() also defaults to 4. A volume mounted with flags 0 takes no new objects.
const unsigned int kCreatable = 4;

// Two built-in classes: each packs and unpacks itself.
class StoreItem : public JtStorable<StoreItem> {
 public:
  StoreItem() {}
  explicit StoreItem(JtRegBlank* blank) : JtStorable<StoreItem>(blank) {}
  // Stops at the first stream error: the label is written only if the value went out with result
  // 0, and the caller gets the first nonzero result. unpack must read the two in this same order.
  unsigned int pack(DStream& stream) const override {
    unsigned int result = stream.put(value);
    return result == 0 ? stream.put(label) : result;
  }
  unsigned int unpack(DStream& stream) override {
    unsigned int result = stream.get(value);
    return result == 0 ? stream.get(label) : result;
  }
  // Overriding one loadSize hides the base's other overloads of that name, so the using
  // declaration after it brings them back.
  unsigned int loadSize() const override { return sizeof(StoreItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(StoreItem)

  int value = 0;
  String label;
};

// A second class beside StoreItem, so that a class filter has objects to leave out when the
// iteration test counts what it visits.
class OtherItem : public JtStorable<OtherItem> {
 public:
  OtherItem() {}
  explicit OtherItem(JtRegBlank* blank) : JtStorable<OtherItem>(blank) {}
  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  unsigned int loadSize() const override { return sizeof(OtherItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(OtherItem)

  int value = 0;
};

// An item whose save interns new items into its volume, with OIDs of a pool made before it (so that they sort
// just before it), and the tree of the index changes around the entry that the flush's walk is on.
class SpawningItem : public JtStorable<SpawningItem> {
 public:
  SpawningItem() {}
  explicit SpawningItem(JtRegBlank* blank) : JtStorable<SpawningItem>(blank) {}
  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  unsigned int loadSize() const override { return sizeof(SpawningItem); }
  using JtStorableBase::loadSize;
  void saving() override;
  JT_STREAMABLE_MEMBERS(SpawningItem)

  int value = 0;
  // Also the switch of the spawning: while it is null, saving() does nothing, and saving() clears
  // it once it has spawned its batch.
  JtVolume* spawnInto = nullptr;
  // Shared by all spawners and owned by the test; it must outlive their saves and hold an OID for
  // each item they will make, 6 * 400 = 2400 in the test below.
  const std::vector<OID>* pool = nullptr;
  // Shared as well: its size is the index of the next unused OID of the pool, so nothing else may
  // append to it between saves.
  std::vector<JtOIDRefBase>* spawned = nullptr;
};

String labelFor(int i) {
  std::string text = "item " + std::to_string(i);
  return String(text.c_str());
}

// The returned reference is what keeps the new item alive until it is interned; when the last
// reference to such an item goes, the item goes too.
JtOIDRefBase newItem(int value) {
  StoreItem* item = new StoreItem;
  item->value = value;
  item->label = labelFor(value);
  return item->self();
}

// Accepts null, so that a comparison against a missing volume gives a readable name instead of a
// crash.
std::string nameOf(const JtVolume* volume) { return volume ? std::string(volume->name()) : std::string("none"); }

}  // namespace

JT_DEFINE_STORABLE(StoreItem)
JT_DEFINE_STORABLE(OtherItem)
JT_DEFINE_STORABLE(SpawningItem)

void SpawningItem::saving() {
  // Saves after the first one come through here with nothing left to do.
  if (!spawnInto) return;
  for (int i = 0; i < 400; ++i) {
    // The size of the shared list picks the OID, so batches follow on from each other: the first
    // spawner to be saved takes pool entries 0 to 399, the second 400 to 799, whichever spawners
    // those are.
    JtRegBlank blank((*pool)[spawned->size()]);
    StoreItem* item = new StoreItem(&blank);
    // Read before the push, so the value matches the pool index: the item with pool entry 400 gets
    // 100400. No stored item or spawner of the test has a value that high, so a mixed-up object
    // shows.
    item->value = 100000 + static_cast<int>(spawned->size());
    // The push comes before the intern because it advances the index for the next turn and gives
    // the item a reference that outlasts this loop.
    spawned->push_back(item->self());
    JtStoreState::theStoreState().intern(spawned->back(), spawnInto);
  }
  // Cleared so that a later flush does not spawn again: six spawners use up the 2400 OIDs exactly,
  // and one more batch would index past the end of the pool.
  spawnInto = nullptr;
}

// The store state is one object for the whole process, so each test must start with no volume
// mounted and leave none behind. The helpers mount files in a folder of the test's own, and the
// captured log lets a test check at its end that nothing was reported.
class StoreStateTest : public ::testing::Test {
 protected:
  StoreStateTest() : state_(JtStoreState::theStoreState()) {}
  // Runs even when an ASSERT ended the test early. Positions count from 1, so taking the first
  // volume each time empties the list whatever its order; the loop relies on each detach lowering
  // nVols(). Members are destroyed only after this body, so the folder and the resolver are still
  // there while volumes detach.
  ~StoreStateTest() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  std::string file(const std::string& name) const { return folder_.file(name); }

  // The parameters stand in another order than in attachVol, which takes the store access before
  // the access flags. On failure the test is marked failed but goes on, so the returned volume may
  // be null.
  JtVolume* attach(const std::string& name, unsigned int accessFlags, unsigned int storeAccess = 4) {
    JtVolume* volume = nullptr;
    const unsigned int result = state_.attachVol(file(name).c_str(), storeAccess, 1, accessFlags, &volume);
    // Only the top bit marks a failure, as in 0x8004070A; another nonzero result still counts as a
    // successful mount here.
    EXPECT_EQ(result & 0x80000000u, 0u) << name << " " << std::hex << result;
    return volume;
  }

  // Interns `count` new items into the volume, values first to first + count - 1.
  std::vector<JtOIDRefBase> internItems(JtVolume* volume, int first, int count) {
    // The vector keeps the order of the values, which tests rely on: after internItems(volume,
    // 2000, 30), element 5 has the value 2005.
    std::vector<JtOIDRefBase> items;
    for (int i = first; i < first + count; ++i) {
      items.push_back(newItem(i));
      // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function that
      // returns a value.
      EXPECT_TRUE(state_.intern(items.back(), volume));
    }
    return items;
  }

  // Names rather than pointers, so that a mismatch prints the files in the order in which they
  // were searched.
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (JtVolIter it(&state_); it.valid(); ++it) names.push_back(nameOf(*it));
    return names;
  }

  // Declaration order matters at the end of a test: members go in reverse, so the log capture ends
  // first, then the folder is removed, and the previous resolver comes back last.
  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  LogCapture log_;
};

TEST_F(StoreStateTest, VolumesAreSearchedInDescendingAccessFlagsAndAReadOnlyOneGoesLast) {
  {
    // A read only mount needs a file that is there already, so one with an index is made first and
    // closed at the end of this block.
    StoreTest::IndexedVolume made(file("d.j"));
    made.volume.flush();
  }
  attach("a.j", 4);
  attach("b.j", 7);
  attach("c.j", 4);
  JtVolume* fallback = nullptr;
  // Asks for flags 7 but with store access 0, which is read only. The volume ends up with flags 1,
  // below the 4 of a.j and c.j, although 7 would have put it beside b.j.
  EXPECT_EQ(state_.attachVol(file("d.j").c_str(), 0, 1, 7, &fallback), 0u);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->accessFlags(), 1u);
  EXPECT_TRUE(fallback->readOnly());
  // Flags 7, 4, 4, 1: the two equal ones stay in the order in which they were mounted.
  EXPECT_EQ(order(), (std::vector<std::string>{file("b.j"), file("a.j"), file("c.j"), file("d.j")}));
  // Positions run from 1 to the number of volumes, four here, so 0 and 5 are both out of range and
  // answer null.
  EXPECT_EQ(state_.findVolume(0u), nullptr);
  EXPECT_EQ(state_.findVolume(5u), nullptr);
  EXPECT_EQ(state_.findVolume(4u), fallback);
  EXPECT_TRUE(state_.detatchVol(fallback));
  EXPECT_FALSE(state_.detatchVol(fallback));
}

// One program writes a volume: a second program that mounts it for writing is refused with a clear error, and
// may mount it read only.
TEST_F(StoreStateTest, ASecondProgramIsRefusedAWritableMountOfAVolumeBeingWritten) {
  JtVolume* writer = attach("shared.j", kCreatable);
  ASSERT_NE(writer, nullptr);
  // Gets the new volume into the file before the child starts, since the child's read only mount
  // has to find one there.
  writer->flush();
  // It takes another process to reach this refusal: a second mount within the same program is
  // turned down earlier, with a code of its own.
  EXPECT_EQ(JkitTesting::runTestsInChild("SecondWriterChild.*", {std::string(kChildVolume) + "=" + file("shared.j")}),
            0);
}

// Run by the test above in a child process, while the parent holds the volume for writing.
TEST(SecondWriterChild, AWritableMountIsRefusedAndAReadOnlyOneSucceeds) {
  const char* path = getenv(kChildVolume);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  {
    // The refusal is expected to log an error, so the capture covers just this block.
    StoreTest::LogCapture log;
    // Differs from 0x8004070A, the answer when this same program already has the file mounted. The
    // checks after it make sure that a refused mount hands out no volume and leaves none in the
    // list, so the read only mount starts clean.
    EXPECT_EQ(state.attachVol(path, 4, 1, kCreatable, &volume), 0x8004070Bu);
    EXPECT_EQ(volume, nullptr);
    EXPECT_EQ(state.nVols(), 0u);
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "is being written by another program"));
  }
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  EXPECT_TRUE(volume->readOnly());
  state.detatchVol(volume);
}

TEST_F(StoreStateTest, AFileMountedAlreadyIsRefusedUnderEverySpellingOfItsPath) {
  JtVolume* first = attach("a.j", kCreatable);
  // All four name the same file. On POSIX systems a backslash is an ordinary character of a file
  // name, so the last one is recognised only because the store treats it as a separator.
  const std::string spellings[] = {file("a.j"), folder_.path() + "/./a.j", folder_.path() + "//a.j",
                                   folder_.path() + "\\a.j"};
  for (const std::string& spelling : spellings) {
    JtVolume* second = nullptr;
    EXPECT_EQ(state_.attachVol(spelling.c_str(), 4, 1, kCreatable, &second), 0x8004070Au) << spelling;
    EXPECT_EQ(second, nullptr);
  }
  EXPECT_EQ(state_.nVols(), 1u);
  EXPECT_EQ(state_.findVolume(1u), first);
  // Unlike the refusal of a second writing program, this one is told by the result code alone and
  // logs nothing.
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(StoreStateTest, AnEmptyStateHasNoVolumes) {
  EXPECT_FALSE(state_.active());
  EXPECT_FALSE(JtVolIter(&state_).valid());
  EXPECT_EQ(state_.findVolume(1u), nullptr);
  EXPECT_TRUE(state_.allowClumps());
  // A null OID as the filter means objects of all classes.
  JtStoreIter objects(state_, OID::nullOID());
  EXPECT_FALSE(objects.valid());
  // Dereferencing an iterator that has nothing to show is allowed and gives an invalid reference.
  EXPECT_FALSE((*objects).valid());
}

TEST_F(StoreStateTest, TenThousandObjectsSurviveDetachAndReattachHereAndInAChildProcess) {
  JtVolume* volume = attach("many.j", kCreatable);
  std::vector<JtOIDRefBase> items = internItems(volume, 0, 10000);
  state_.flush();
  std::ostringstream listing;
  for (const JtOIDRefBase& item : items) {
    ASSERT_NE(item.info()->pPos(), 0u);
    // No value is listed: the items were made with the values 0 to 9999 in this order, so the
    // child takes the line number as the expected value.
    listing << static_cast<const char*>(item.oid().asText()) << ' ' << item.info()->pPos() << ' ' << item.info()->pSize() << '\n';
  }
  std::vector<OID> oids;
  std::vector<std::pair<unsigned int, unsigned int>> places;
  for (const JtOIDRefBase& item : items) {
    oids.push_back(item.oid());
    places.emplace_back(item.info()->pPos(), item.info()->pSize());
  }
  // The references go before the detach, so that what is found after the next mount comes from the
  // file and not from objects the test kept alive. The OIDs and places were copied out for that
  // reason.
  items.clear();
  ASSERT_TRUE(state_.detatchVol(volume));

  volume = attach("many.j", kCreatable);
  for (size_t i = 0; i < oids.size(); ++i) {
    JtOIDRefBase found;
    JtVolume* holder = nullptr;
    state_.queryObject(oids[i], found, &holder);
    ASSERT_TRUE(found.valid()) << i;
    EXPECT_EQ(holder, volume);
    EXPECT_EQ(found.info()->pPos(), places[i].first);
    EXPECT_EQ(found.info()->pSize(), places[i].second);
    // Asked before demand(): finding an object loads its record only, and the checks of value and
    // label below are worth something only if the contents are then read from the file.
    EXPECT_FALSE(found.resident());
    JtProtector<StoreItem> item(found.demand());
    ASSERT_TRUE(item.valid());
    EXPECT_EQ(item->value, static_cast<int>(i));
    EXPECT_EQ(std::string(item->label), std::string(labelFor(static_cast<int>(i))));
  }
  ASSERT_TRUE(state_.detatchVol(volume));

  const std::string listingFile = file("listing.txt");
  // The stream is a temporary, destroyed at the end of this statement, so the listing is complete
  // and closed before the child opens it.
  std::ofstream(listingFile) << listing.str();
  EXPECT_EQ(
      JkitTesting::runTestsInChild("StoreStateChild.*", {std::string(kChildVolume) + "=" + file("many.j"),
                                                         std::string(kChildListing) + "=" + listingFile}),
      0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process: the volume it wrote reads back as its listing says.
TEST_F(StoreStateTest, AFlushWithNothingChangedWritesAndSyncsNothingEvenAfterAReattach) {
  JtVolume* volume = attach("quiet.j", kCreatable);
  std::vector<JtOIDRefBase> items = internItems(volume, 0, 3000);
  state_.flush();
  {
    // Created after the first flush, so its counts start at zero and cover the second flush alone.
    FileFaults::Disk disk;
    state_.flush();
    EXPECT_EQ(disk.writeCount(), 0u);
    EXPECT_EQ(disk.flushCount(), 0u);
  }
  const OID changedOid = items[1234].oid();
  items.clear();
  ASSERT_TRUE(state_.detatchVol(volume));
  volume = attach("quiet.j", kCreatable);
  {
    FileFaults::Disk disk;
    // Mounting and loading the index must not mark anything as changed, or this flush would write.
    state_.flush();
    EXPECT_EQ(disk.writeCount(), 0u);
    EXPECT_EQ(disk.flushCount(), 0u);
    JtOIDRefBase found;
    state_.queryObject(changedOid, found, nullptr);
    JtProtector<StoreItem> item(found.demand());
    ASSERT_TRUE(item.valid());
    item->value = -7;
    // Assigning to a field is not noticed by the store; without this mark the flush would have no
    // reason to write the object.
    item->modified(true);
    state_.flush();
    // The object, its node and the node list go out, then the commit with its two syncs.
    EXPECT_GE(disk.writeCount(), 3u);
    EXPECT_EQ(disk.flushCount(), 2u);
  }
  ASSERT_TRUE(state_.detatchVol(volume));
  volume = attach("quiet.j", kCreatable);
  JtOIDRefBase found;
  state_.queryObject(changedOid, found, nullptr);
  JtProtector<StoreItem> item(found.demand());
  ASSERT_TRUE(item.valid());
  EXPECT_EQ(item->value, -7);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A flush that found nothing to write passes the records by until one changes or enters an index: each way
// in which an object gets something to write after it is written by the next flush, and reads back.
TEST_F(StoreStateTest, AnObjectThatGetsSomethingToWriteAfterAQuietFlushIsWrittenByTheNext) {
  // Each gives the object that has something to write; `made` was made and changed before the quiet flush.
  const struct {
    const char* what;
    // The result may be `made` itself, a new object or one of `stored`; the loop below treats all
    // three alike.
    std::function<JtOIDRefBase(JtStoreState&, JtVolume*, JtOIDRefBase& made, std::vector<JtOIDRefBase>& stored)>
        act;
  } cases[] = {
      {"made and changed before the quiet flush, interned after it",
       [](JtStoreState& state, JtVolume* volume, JtOIDRefBase& made, std::vector<JtOIDRefBase>&) {
         EXPECT_TRUE(state.intern(made, volume));
         return made;
       }},
      {"made and interned after the quiet flush",
       [](JtStoreState& state, JtVolume* volume, JtOIDRefBase&, std::vector<JtOIDRefBase>&) {
         JtOIDRefBase item = newItem(-2);
         EXPECT_TRUE(state.intern(item, volume));
         return item;
       }},
      {"stored before the quiet flush and changed after it",
       [](JtStoreState&, JtVolume*, JtOIDRefBase&, std::vector<JtOIDRefBase>& stored) {
         JtProtector<StoreItem> item(stored[777].demand());
         item->value = -3;
         item->modified(true);
         return stored[777];
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    JtVolume* volume = attach("quiet-then-changed.j", kCreatable);
    std::vector<JtOIDRefBase> stored = internItems(volume, 0, 2000);
    // Belongs to no volume yet, so although it is marked as changed on the next line, the flushes
    // that follow have nowhere to write it.
    JtOIDRefBase made = newItem(-1);
    JtProtector<StoreItem>(made.demand())->modified(true);
    // Writes the 2000 stored items. The quiet flush that the test is about is the next one, which
    // the disk counter proves to write nothing.
    state_.flush();
    {
      FileFaults::Disk disk;
      state_.flush();
      EXPECT_EQ(disk.writeCount(), 0u);
    }
    JtOIDRefBase written = test.act(state_, volume, made, stored);
    const OID oid = written.oid();
    // Taken from the live object before the flush, -1, -2 or -3 depending on the case, and
    // compared after the reattach.
    const int value = JtProtector<StoreItem>(written.demand())->value;
    state_.flush();
    // In the first case `written` and `made` refer to the same object, so both must be let go,
    // together with `stored`, before the detach; the reload then has to read the file.
    written.invalidate();
    made.invalidate();
    stored.clear();
    ASSERT_TRUE(state_.detatchVol(volume));
    volume = attach("quiet-then-changed.j", kCreatable);
    JtOIDRefBase found;
    state_.queryObject(oid, found, nullptr);
    JtProtector<StoreItem> item(found.demand());
    ASSERT_TRUE(item.valid());
    EXPECT_EQ(item->value, value);
    // The protector and the reference would otherwise live to the end of the loop body, past the
    // detach below.
    item = JtProtector<StoreItem>();
    found.invalidate();
    ASSERT_TRUE(state_.detatchVol(volume));
    // The next case mounts the same name and must start from an empty volume.
    std::remove(file("quiet-then-changed.j").c_str());
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Saves that intern new objects split the nodes of the index while the flushes walk them: every object written
// by those flushes, and every one they interned, reads back.
TEST_F(StoreStateTest, AFlushWhoseSavesInternObjectsWritesEveryOneOfThem) {
  JtVolume* volume = attach("spawning.j", kCreatable);
  std::vector<JtOIDRefBase> stored = internItems(volume, 0, 3000);
  state_.flush();
  std::vector<OID> pool(2400);
  // Made before the spawners, whose own OIDs are generated as they are constructed in the loop
  // below; this order puts the spawned entries next to the ones being walked.
  for (OID& oid : pool) oid.generate();
  std::vector<JtOIDRefBase> spawned;
  std::vector<JtOIDRefBase> spawners;
  for (int i = 0; i < 6; ++i) {
    SpawningItem* spawner = new SpawningItem;
    spawner->value = -1 - i;
    spawner->spawnInto = volume;
    spawner->pool = &pool;
    spawner->spawned = &spawned;
    spawners.push_back(spawner->self());
    ASSERT_TRUE(state_.intern(spawners.back(), volume));
  }
  for (int i = 0; i < 3000; i += 7) {
    JtProtector<StoreItem> item(stored[i].demand());
    // Turns 0 into -10 and 7 into -17. Changed items are thus at -10 or below, spawners at -1 to
    // -6, untouched items at 0 or above and spawned ones from 100000, so a stale or swapped object
    // cannot pass for the right one.
    item->value = -item->value - 10;
    item->modified(true);
  }
  // A walk that the tree changed under may leave an entry for the next flush.
  for (int round = 0; round < 10 && spawned.size() < 2400; ++round) state_.flush();
  // Six batches of 400: all spawners have been saved. The ten rounds above are a bound, so that a
  // spawner never reached fails here instead of looping forever.
  ASSERT_EQ(spawned.size(), 2400u);
  std::map<OID, int> expected;
  for (const std::vector<JtOIDRefBase>* objects : {&stored, &spawned}) {
    // The live objects give the expected values, so the changed items are covered without
    // repeating the formula.
    for (const JtOIDRefBase& object : *objects) expected[object.oid()] = JtProtector<StoreItem>(object.demand())->value;
  }
  for (const JtOIDRefBase& spawner : spawners) {
    expected[spawner.oid()] = JtProtector<SpawningItem>(spawner.demand())->value;
  }
  // Writes what the earlier rounds left over, including items interned during the last of them.
  state_.flush();
  stored.clear();
  spawned.clear();
  spawners.clear();
  ASSERT_TRUE(state_.detatchVol(volume));
  volume = attach("spawning.j", kCreatable);
  for (const auto& [oid, value] : expected) {
    JtOIDRefBase found;
    state_.queryObject(oid, found, nullptr);
    ASSERT_TRUE(found.valid()) << oid.asText();
    // The map mixes two classes, so each object is loaded through the common base and its class is
    // found by the casts below.
    JtProtector<JtStorableBase> object(found.demand());
    ASSERT_TRUE(object.valid()) << oid.asText();
    const StoreItem* item = dynamic_cast<const StoreItem*>(&*object);
    const SpawningItem* spawner = dynamic_cast<const SpawningItem*>(&*object);
    ASSERT_TRUE(item || spawner) << oid.asText();
    EXPECT_EQ(item ? item->value : spawner->value, value) << oid.asText();
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(StoreStateTest, ASaveGathersItsAppendsAndAFailedGatheredWriteFailsTheFlushUntilALaterOneCommits) {
  JtVolume* volume = attach("gathered.j", kCreatable);
  std::vector<JtOIDRefBase> items = internItems(volume, 0, 2000);
  std::vector<OID> oids;
  for (const JtOIDRefBase& item : items) oids.push_back(item.oid());
  {
    FileFaults::Disk disk;
    // Set before the first flush of these items, so the failure hits the write that gathers the
    // new objects and not a later commit.
    disk.failWrite(1);
    state_.flush();
    EXPECT_EQ(disk.flushCount(), 0u) << "a flush whose objects could not be written syncs and commits nothing";
    // The log now holds an expected error, which is why this test does not end with the usual
    // check for an empty one.
    EXPECT_FALSE(log_.errors->lines.empty());
    // The base for the second flush: the bound below must not count the writes of the failed
    // attempt.
    const uint32_t failedWrites = disk.writeCount();
    // Nothing was changed in between, so the objects of the failed flush must still count as
    // unsaved for this one to write them.
    state_.flush();
    EXPECT_EQ(disk.flushCount(), 2u);
    EXPECT_LT(disk.writeCount() - failedWrites, 20u) << "2000 objects in a handful of writes";
  }
  items.clear();
  ASSERT_TRUE(state_.detatchVol(volume));
  volume = attach("gathered.j", kCreatable);
  for (size_t i = 0; i < oids.size(); ++i) {
    JtOIDRefBase found;
    state_.queryObject(oids[i], found, nullptr);
    JtProtector<StoreItem> item(found.demand());
    ASSERT_TRUE(item.valid()) << i;
    EXPECT_EQ(item->value, static_cast<int>(i));
  }
}

TEST(StoreStateChild, AReattachedVolumeMatchesTheListing) {
  const char* path = getenv(kChildVolume);
  const char* listingFile = getenv(kChildListing);
  if (!path || !listingFile) GTEST_SKIP() << "run by the parent test only";
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  EXPECT_TRUE(volume->readOnly());
  std::ifstream listing(listingFile);
  std::string text;
  unsigned int position = 0;
  unsigned int size = 0;
  int count = 0;
  while (listing >> text >> position >> size) {
    // Looks in the volume's own index rather than through the store state, so position and size
    // are checked as the file's index gives them.
    OIDInfo* record = volume->index()->find(OID(text.c_str()));
    ASSERT_NE(record, nullptr) << text;
    EXPECT_EQ(record->pPos(), position);
    EXPECT_EQ(record->pSize(), size);
    JtProtector<StoreItem> item(JtOIDRefBase(record).demand());
    ASSERT_TRUE(item.valid());
    // The parent listed the items in the order of their values, so the number of lines read so far
    // is the value of this one.
    EXPECT_EQ(item->value, count);
    ++count;
  }
  // Without this, an empty listing or one that stops parsing halfway would pass with few or no
  // objects checked.
  EXPECT_EQ(count, 10000);
  state.detatchVol(volume);
}

// Nodes loaded after a reattach hold their children's references unresolved until reached; searches,
// walks and the unmount that tears the tree down must neither miss an entry nor reach for the index that is
// gone.
TEST_F(StoreStateTest, AStoredIndexSearchedAfterAReattachAnswersAndUnmountsQuietly) {
  // Keys are decimal texts, so the index sorts them as texts: "123" comes before "2".
  const auto key = [](int n) { return POS<IndexKey>(new IndexKeyString(String(std::to_string(n).c_str()))); };
  JtVolume* volume = attach("names.j", kCreatable);
  OID indexOid;
  {
    JtProtector<JtGenericIndex> index(new JtGenericIndex(4));
    indexOid = index->oid();
    ASSERT_TRUE(state_.intern(index->self(), volume));
    // The value tells which key it belongs to: key 123 gets tick 124. Counting from n + 1 keeps
    // the tick of key 0 from being zero.
    for (int n = 0; n < 400; ++n) ASSERT_TRUE(index->intern(key(n), OID(1, 1, n + 1)));
  }
  state_.flush();
  ASSERT_TRUE(state_.detatchVol(volume));

  // The first round unmounts after a few searches, when part of the tree may not have been
  // reached; the second also asks for the size. Tearing down is thus tried in two different states
  // of the tree.
  for (int round = 0; round < 2; ++round) {
    volume = attach("names.j", kCreatable);
    {
      JtOIDRefBase found;
      state_.queryObject(indexOid, found, nullptr);
      JtProtector<JtGenericIndex> index(found.demand());
      ASSERT_TRUE(index.valid());
      for (int n : {0, 123, 399, 250}) {
        const OID* value = index->find(key(n));
        ASSERT_NE(value, nullptr) << n;
        EXPECT_EQ(value->tickBits(), static_cast<unsigned int>(n + 1));
      }
      // The keys stored end at 399, so this search must come back empty rather than with a
      // neighbour.
      EXPECT_EQ(index->find(key(400)), nullptr);
      if (round == 1) {
        EXPECT_EQ(index->size(), 400u);
      }
    }
    ASSERT_TRUE(state_.detatchVol(volume));
  }
  // Warnings are checked as well as errors, since a teardown reaching for an index that is gone
  // might only warn.
  EXPECT_TRUE(log_.warnings->lines.empty());
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Nodes loaded from the file keep their text keys as texts until the key list is asked for; searches, steps,
// inserts and removals over them answer as a map of the same entries, through several reattaches.
TEST_F(StoreStateTest, AStoredTextIndexAnswersAsAMapThroughReattachesInsertsAndRemovals) {
  const auto key = [](const std::string& text) {
    String value;
    // Copies by length: the texts may contain zero bytes, at which a construction from a C string
    // would stop.
    value.replaceBytes(text.data(), static_cast<unsigned int>(text.size()), 0);
    return POS<IndexKey>(new IndexKeyString(value));
  };
  // A fixed seed, so a failure at a given round and step comes back on the next run.
  std::mt19937 random(27);
  const auto randomText = [&random]() {
    // Lengths 0 to 6, so the empty text is a key too. With so few characters the short texts
    // repeat often, which gives the removals something to hit.
    std::string text(random() % 7, 'a');
    // Five characters, indexes 0 to 4: a, b, a zero byte, z and 0xFF. The zero byte tests that
    // keys are not cut short, and 0xFF that a byte above 127 is handled.
    for (char& c : text) c = "ab\0z\xff"[random() % 5];
    return text;
  };
  std::map<std::string, unsigned int> model;
  JtVolume* volume = attach("texts.j", kCreatable);
  OID indexOid;
  {
    JtProtector<JtGenericIndex> index(new JtGenericIndex(8));
    indexOid = index->oid();
    ASSERT_TRUE(state_.intern(index->self(), volume));
  }
  for (int round = 0; round < 5; ++round) {
    {
      JtOIDRefBase found;
      state_.queryObject(indexOid, found, nullptr);
      JtProtector<JtGenericIndex> index(found.demand());
      ASSERT_TRUE(index.valid());
      for (int step = 0; step < 300; ++step) {
        const std::string text = randomText();
        const auto entry = model.find(text);
        const OID* value = index->find(key(text));
        // Presence is compared before the step changes anything, so a wrong insert or removal
        // shows the next time the same text is drawn.
        ASSERT_EQ(value != nullptr, entry != model.end()) << round << " " << step;
        if (value) {
          EXPECT_EQ(value->tickBits(), entry->second);
        }
        // A text that is present is removed about one time in three and otherwise left alone; one
        // that is absent is interned. No key is therefore interned while it is still there.
        if (entry != model.end() && random() % 3 == 0) {
          ASSERT_TRUE(index->remove(key(text)));
          model.erase(entry);
        } else if (entry == model.end()) {
          // Round 2, step 17 gives 2018. With 300 steps to a round the ranges do not overlap, so a
          // value left over from an earlier insert of the same text cannot match, and no tick is
          // zero.
          const unsigned int tick = round * 1000 + step + 1;
          ASSERT_TRUE(index->intern(key(text), OID(1, 1, tick)));
          model[text] = tick;
        }
      }
      std::map<std::string, unsigned int> walked;
      for (JtGenericIndex::Cursor cursor(*index, true); cursor.valid(); cursor.step(1)) {
        const String& text = cursor.key()->asString();
        // The size is passed along for the same reason as in `key`: a text may have a zero byte
        // inside.
        walked[std::string(text, text.size())] = cursor.value().tickBits();
      }
      EXPECT_EQ(walked, model) << round;
    }
    // Outside the block above, so the index is no longer held when it is saved and the volume
    // detached; the next round searches nodes loaded from the file.
    state_.flush();
    ASSERT_TRUE(state_.detatchVol(volume));
    volume = attach("texts.j", kCreatable);
  }
  ASSERT_TRUE(state_.detatchVol(volume));
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(StoreStateTest, QueriesAskTheGivenVolumeOnlyOrEveryVolumeInOrder) {
  JtVolume* a = attach("a.j", kCreatable);
  JtVolume* c = attach("c.j", kCreatable);
  std::vector<JtOIDRefBase> inC = internItems(c, 0, 3);
  JtOIDRefBase found;
  // Goes in and comes out: a volume given here limits the search to it, while null searches them
  // all and receives the one that holds the object.
  JtVolume* asked = a;
  state_.queryObject(inC[1].oid(), found, &asked);
  EXPECT_FALSE(found.valid());
  asked = nullptr;
  state_.queryObject(inC[1].oid(), found, &asked);
  EXPECT_EQ(found, inC[1]);
  EXPECT_EQ(asked, c);
  EXPECT_EQ(state_.findVolume(inC[1]), c);
  EXPECT_EQ(state_.findVolume(JtOIDRefBase()), nullptr);

  JtOIDRefBase resident;
  state_.queryResidentObject(inC[2].oid(), resident);
  EXPECT_EQ(resident, inC[2]);
  state_.flush();
  // Displaced after the flush, so its contents are in the file when it leaves memory.
  inC[2].displace();
  // `resident` still holds the earlier answer, so the query has to clear it when it finds nothing
  // in memory.
  state_.queryResidentObject(inC[2].oid(), resident);
  EXPECT_FALSE(resident.valid());

  JtVolume* none = nullptr;
  EXPECT_EQ(state_.queryMetaObject(StoreItem::thisClassName(), &none), StoreItem::classKnownMeta());
  // A built-in class is known without any volume, so no holder is reported.
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(state_.queryMetaObject("NoSuchClass", &none).valid());
}

TEST_F(StoreStateTest, StoringAPackedObjectRefusesAnOidTheVolumeHolds) {
  JtVolume* volume = attach("a.j", kCreatable);
  std::vector<JtOIDRefBase> items = internItems(volume, 0, 1);
  state_.flush();
  DStream image = items[0].info()->persistentImage();
  ASSERT_GT(image.size(), 0u);
  // The end of the volume before the refused intern; if it moved, bytes would have been appended
  // for an object that was turned down.
  const unsigned int end = volume->vol().pLimit();
  // The refused call gets a copy, so `image` is still unread for the one that should succeed.
  DStream copy(image);
  EXPECT_FALSE(state_.intern(copy, items[0].oid(), StoreItem::classKnownMeta(), volume).valid());
  EXPECT_EQ(volume->vol().pLimit(), end);

  OID fresh;
  fresh.generate();
  // With null for the volume the store chooses one; a.j is the only one mounted.
  JtOIDRefBase stored = state_.intern(image, fresh, StoreItem::classKnownMeta(), nullptr);
  ASSERT_TRUE(stored.valid());
  EXPECT_EQ(volume->index()->find(fresh), stored.info());
  JtProtector<StoreItem> item(stored.demand());
  ASSERT_TRUE(item.valid());
  // The image was packed from the item of value 0, so the new object has its contents under
  // another OID.
  EXPECT_EQ(item->value, 0);
  // The volume holds `fresh` by now, so the OID is refused here as well.
  EXPECT_FALSE(state_.intern(image, fresh, JtOIDRefBase(), volume).valid());
}

TEST_F(StoreStateTest, IterationGoesInVolumeOrderThenOidOrderWithAndWithoutAClassFilter) {
  // Flags 7 put this volume ahead of the one with flags 4, so the iteration should visit it first.
  JtVolume* a = attach("a.j", 7);
  JtVolume* c = attach("c.j", kCreatable);
  std::vector<JtOIDRefBase> held = internItems(c, 0, 1500);
  for (int i = 0; i < 40; ++i) {
    OtherItem* other = new OtherItem;
    other->value = i;
    held.push_back(other->self());
    // Odd values go to a and even ones to c, twenty each.
    ASSERT_TRUE(state_.intern(held.back(), i % 2 ? a : c));
  }
  std::vector<JtOIDRefBase> inA = internItems(a, 2000, 30);
  state_.flush();

  struct Case {
    // A null filter expects both classes: 30 + 20 = 50 objects in a and 1500 + 20 = 1520 in c.
    OID filter;
    unsigned int expectedInA;
    unsigned int expectedInC;
  } cases[] = {{OID::nullOID(), 50, 1520}, {StoreItem::classKnownMeta().oid(), 30, 1500},
               {OtherItem::classKnownMeta().oid(), 20, 20}};
  for (const Case& c2 : cases) {
    unsigned int inVolume[2] = {0, 0};
    JtVolume* last = nullptr;
    OID previous = OID::nullOID();
    for (JtStoreIter it(state_, c2.filter); it.valid(); ++it) {
      JtOIDRefBase object = *it;
      ASSERT_TRUE(object.valid());
      if (it.currentVol() != last) {
        // Allows the sequence a, then c, and no other: the first volume seen must be a, and c may
        // only follow a. Going back to a would find `last` at c and fail.
        EXPECT_EQ(last, it.currentVol() == a ? nullptr : a);
        last = it.currentVol();
        // OID order holds within one volume, so the comparison starts over at each change of
        // volume.
        previous = OID::nullOID();
      } else {
        // Requires a strict step forward, so an object visited twice in a row fails as well as one
        // out of order.
        EXPECT_EQ(previous.compare(object.oid()), 1);
      }
      previous = object.oid();
      if (c2.filter.valid()) {
        EXPECT_TRUE(object.metaOID() == c2.filter);
      }
      ++inVolume[it.currentVol() == a ? 0 : 1];
    }
    EXPECT_EQ(inVolume[0], c2.expectedInA);
    EXPECT_EQ(inVolume[1], c2.expectedInC);
  }
  unsigned int fixed = 0;
  // Given a volume instead of the state, the iterator must stay in it: twenty of the forty
  // OtherItems, not all.
  for (JtStoreIter it(c, OtherItem::classKnownMeta().oid()); it.valid(); ++it) {
    EXPECT_EQ(it.currentVol(), c);
    ++fixed;
  }
  EXPECT_EQ(fixed, 20u);
  JtVolume* empty = attach("e.j", kCreatable);
  EXPECT_FALSE(JtStoreIter(empty, StoreItem::classKnownMeta().oid()).valid());
}

TEST_F(StoreStateTest, RelocateCopiesAndMovesBetweenCreatableVolumes) {
  JtVolume* a = attach("a.j", kCreatable);
  JtVolume* c = attach("c.j", kCreatable);
  // Its file is opened with store access 4 like the others; it is the access flags of 0 that make
  // it refuse new objects.
  JtVolume* readOnly = attach("r.j", 0);
  std::vector<JtOIDRefBase> items = internItems(a, 0, 2);
  state_.flush();

  // The three refusals: the volume the object is in already, one that takes no new objects, and
  // none at all.
  EXPECT_FALSE(state_.relocate(items[0], a, false).valid());
  EXPECT_FALSE(state_.relocate(items[0], readOnly, false).valid());
  EXPECT_FALSE(state_.relocate(items[0], nullptr, false).valid());

  // Leaves only the stored bytes, so the copy below has to work for an object that is not in
  // memory.
  items[0].displace();
  ASSERT_FALSE(items[0].resident());
  JtOIDRefBase copy = state_.relocate(items[0], c, false);
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.oid(), items[0].oid());
  EXPECT_EQ(state_.findVolume(copy), c);
  // A copy leaves the original record where it was, so the same OID is now in both volumes.
  EXPECT_EQ(a->index()->find(items[0].oid()), items[0].info());

  JtOIDRefBase moved = state_.relocate(items[1], c, true);
  ASSERT_TRUE(moved.valid());
  EXPECT_EQ(moved.oid(), items[1].oid());
  EXPECT_EQ(a->index()->find(items[1].oid()), nullptr);
  EXPECT_EQ(c->index()->find(items[1].oid()), moved.info());
  // The old reference outlives the move but points at a record that no index holds any more.
  EXPECT_FALSE(items[1].isInterned());
  state_.flush();
  ASSERT_TRUE(state_.detatchVol(c));

  c = attach("c.j", kCreatable);
  for (int i = 0; i < 2; ++i) {
    JtOIDRefBase found;
    // Limits the query to c: the first item exists in a too, and a search of all volumes could be
    // answered from there.
    JtVolume* holder = c;
    state_.queryObject(items[i].oid(), found, &holder);
    JtProtector<StoreItem> item(found.demand());
    ASSERT_TRUE(item.valid()) << i;
    EXPECT_EQ(item->value, i);
  }
}

TEST_F(StoreStateTest, DisplacedObjectsAndSwappedNodesComeBackOnDemand) {
  JtVolume* volume = attach("a.j", kCreatable);
  std::vector<OID> oids;
  // The temporary vector lasts for the whole loop and then drops its references; the items stay in
  // memory all the same, as the check of resident() below shows.
  for (const JtOIDRefBase& item : internItems(volume, 0, 3000)) oids.push_back(item.oid());
  state_.flush();
  for (const OID& oid : oids) {
    JtOIDRefBase item(oid, volume->index());
    ASSERT_TRUE(item.resident());
    // Objects first, nodes after: the swap below is asked to put out index nodes once the items
    // they lead to have left memory.
    EXPECT_TRUE(item.displace());
  }
  const unsigned int displaced = volume->index()->swapNodes();
  EXPECT_GT(displaced, 0u);
  state_.swapNodes();
  state_.revertAll();
  for (size_t i = 0; i < oids.size(); ++i) {
    JtOIDRefBase found;
    state_.queryObject(oids[i], found, nullptr);
    // Needs the node found again and then the object read, both from the file.
    JtProtector<StoreItem> item(found.demand());
    ASSERT_TRUE(item.valid()) << i;
    EXPECT_EQ(item->value, static_cast<int>(i));
    EXPECT_EQ(std::string(item->label), std::string(labelFor(static_cast<int>(i))));
  }
}

TEST_F(StoreStateTest, ANewObjectIsALightObjectUntilItIsInterned) {
  JtVolume* volume = attach("a.j", kCreatable);
  // Other objects of the process may be light objects as well, so the test compares against this
  // count and not against zero.
  const unsigned int before = state_.lightObjectCount();
  JtOIDRefBase item = newItem(1);
  EXPECT_EQ(state_.lightObjectCount(), before + 1);
  EXPECT_EQ(state_._queryLightTree(item.oid()), item.info());
  JtOIDRefBase resident;
  state_.queryResidentObject(item.oid(), resident);
  EXPECT_EQ(resident, item);
  {
    JtProtector<StoreItem> pin(item.demand());
    StoreItem copy(*pin);
    // A copy made in C++ shares the record of the object it was copied from, so it is no new light
    // object and the count stays.
    EXPECT_EQ(copy.self(), item);
    EXPECT_EQ(state_.lightObjectCount(), before + 1);
  }
  ASSERT_TRUE(state_.intern(item, volume));
  // Interning hands the record over from the light objects to the volume's index, so it is not in
  // both.
  EXPECT_EQ(state_.lightObjectCount(), before);
  EXPECT_EQ(state_._queryLightTree(item.oid()), nullptr);

  JtOIDRefBase transient = newItem(2);
  const OID oid = transient.oid();
  // Drops the last reference to an object that no volume holds, which takes it out of the light
  // objects. The OID was copied before, since the reference no longer gives it.
  transient.invalidate();
  EXPECT_EQ(state_.lightObjectCount(), before);
  EXPECT_EQ(state_._queryLightTree(oid), nullptr);
}

TEST_F(StoreStateTest, RemovingALightObjectRemovesOnlyItsOwnRecord) {
  OID oid;
  oid.generate();
  JtOIDRefBase first(new OIDInfo(oid));
  // Two separate records under one OID, to tell removal by record from removal by OID.
  JtOIDRefBase second(new OIDInfo(oid));
  const unsigned int before = state_.lightObjectCount();
  state_.addLightObject(oid, first.info());
  state_.addLightObject(oid, second.info());
  // Adding the same record again has no effect: three calls, but the count rises by two.
  state_.addLightObject(oid, second.info());
  EXPECT_EQ(state_.lightObjectCount(), before + 2);
  EXPECT_TRUE(state_.removeLightObject(second.info()));
  EXPECT_EQ(state_._queryLightTree(oid), first.info());
  // The record is gone after the first removal; the other one under the same OID must not be taken
  // in its place.
  EXPECT_FALSE(state_.removeLightObject(second.info()));
  EXPECT_TRUE(state_.removeLightObject(first.info()));
  EXPECT_EQ(state_.lightObjectCount(), before);

  const OID meta = oid.reSpace(15);
  JtOIDRefBase described(new OIDInfo(meta));
  state_.addLightObject(meta, described.info());
  // An OID moved to space 15 is not answered by this query, yet the removal below still finds the
  // record.
  EXPECT_EQ(state_._queryLightTree(meta), nullptr);
  EXPECT_TRUE(state_.removeLightObject(described.info()));
}

TEST_F(StoreStateTest, InterningNeedsAVolumeThatAcceptsNewObjects) {
  attach("r.j", 0);
  JtOIDRefBase item = newItem(3);
  // With null the store looks for a volume that takes new objects, and the only one mounted has
  // flags 0.
  EXPECT_FALSE(state_.intern(item, nullptr));
  EXPECT_FALSE(item.isInterned());
  EXPECT_FALSE(state_.internSingle(JtOIDRefBase(), nullptr));
  JtVolume* volume = attach("a.j", kCreatable);
  EXPECT_TRUE(state_.internSingle(item, nullptr));
  EXPECT_EQ(state_.findVolume(item), volume);
  // Interning an object that is in a volume already succeeds and is not an error.
  EXPECT_TRUE(state_.internSingle(item, nullptr));
}

TEST_F(StoreStateTest, AClassDescriptionIsCopiedIntoAVolumeThatLacksIt) {
  JtMetaObject* described = JdpTest::describeClass("StsMoved", nullptr, {{"count", "I", 0}});
  OID oid;
  oid.generate();
  JtOIDRefBase record(new OIDInfo(oid));
  record.info()->metaRef(described->self());
  JtVolume* target = attach("t.j", kCreatable);
  const JtOIDRefBase copied = record.info()->transplantMeta(target);
  ASSERT_TRUE(copied.valid());
  EXPECT_NE(copied, described->self());
  // The copy is a record of its own under the same OID, so references by OID lead to it in the
  // target volume.
  EXPECT_EQ(copied.oid(), described->oid());
  EXPECT_EQ(state_.findVolume(copied), target);
  EXPECT_EQ(target->index()->findClassByName(String("StsMoved")), copied);
  // The second call finds the description in the target and returns it instead of making another
  // copy.
  EXPECT_EQ(record.info()->transplantMeta(target), copied);
  EXPECT_EQ(record.info()->transplantMeta(nullptr), JtOIDRefBase());

  JtOIDRefBase builtIn(new OIDInfo(oid));
  builtIn.info()->metaRef(StoreItem::classKnownMeta());
  // A built-in class comes back as it is: its description is known without being stored in the
  // volume.
  EXPECT_EQ(builtIn.info()->transplantMeta(target), StoreItem::classKnownMeta());
}

TEST_F(StoreStateTest, IndexedReferencesReleaseTheirRecordsByTheStoresRule) {
  JtOIDRefBase item = newItem(5);
  OIDInfo* record = item.info();
  {
    JtOIDiRef indexed(record);
    JtOIDLiRef plain(record);
    JtOIDLiRef copy(plain);
    // Two from before, as the count after this block shows, and one each for `indexed`, `plain`
    // and `copy`: 2 + 3 = 5. Assigning to `other` makes it 6.
    EXPECT_EQ(record->refCount(), 5u);
    EXPECT_TRUE(copy == plain);
    JtOIDiRef other;
    other = indexed;
    EXPECT_EQ(record->refCount(), 6u);
  }
  EXPECT_EQ(record->refCount(), 2u);
  EXPECT_TRUE(item.resident());
  const OID oid = item.oid();
  {
    JtOIDiRef last(record);
    // Only `last` refers to the record from here on among the test's references, and that must be
    // enough to keep the object in memory; once it goes too, the light object is gone.
    item.invalidate();
    EXPECT_TRUE(last.info()->resident());
  }
  EXPECT_EQ(state_._queryLightTree(oid), nullptr);
}

TEST_F(StoreStateTest, ARebuiltObjectTakesAFreshOidWhenAVolumeHoldsTheOneAskedFor) {
  JtVolume* volume = attach("a.j", kCreatable);
  std::vector<JtOIDRefBase> items = internItems(volume, 0, 1);
  JtRegBlank taken(items[0].oid());
  StoreItem* clash = new StoreItem(&taken);
  // Holds the object for the rest of the test, as a bare pointer to a new object does not.
  const JtOIDRefBase clashRef(clash->self());
  // The blank's OID is a wish: it is honoured only if no volume holds it, as the second half of
  // the test shows with an unused one.
  EXPECT_NE(clash->oid(), items[0].oid());
  OID unused;
  unused.generate();
  JtRegBlank free(unused);
  StoreItem* wanted = new StoreItem(&free);
  const JtOIDRefBase wantedRef(wanted->self());
  EXPECT_EQ(wanted->oid(), unused);
}

TEST_F(StoreStateTest, ADetachedVolumeTakesItsObjectsAndTheirMemoryOutOfTheWorkingSet) {
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  std::vector<JtOIDRefBase> counters;
  // Returns nothing because it uses ASSERT, and such a failure leaves only this lambda, not the
  // test; the exact counts checked after each call catch a short fill.
  const auto fill = [&](JtVolume* volume, int count) {
    JtProtectorBase described;
    ASSERT_EQ(JtClassDescriptions::theDescriptions().metaRef(String("StsCounter")).demand(described), 0u);
    // Each volume gets a clone of the description, since the counters interned next name it as
    // their class and it must be in the same volume as they are.
    const JtOIDRefBase description(static_cast<JtMetaObject*>(*described)->clone(nullptr)->self());
    ASSERT_TRUE(state_.intern(description, JtMetaObject::classKnownMeta(), volume, false));
    for (int i = 0; i < count; ++i) {
      StsCounter* counter = new StsCounter;
      counters.push_back(counter->JtStorableBase::self());
      ASSERT_TRUE(state_.intern(counters.back(), description, volume, false));
    }
    state_.flush();
  };
  JtVolume* kept = attach("a.j", kCreatable);
  fill(kept, 300);
  const unsigned int keptMemory = manager.memoryAllocated();
  // Exactly the counters: the description interned beside them is not counted in the working set.
  ASSERT_EQ(manager.objectCount(), 300u);
  ASSERT_GT(keptMemory, 0u);
  JtVolume* detached = attach("b.j", kCreatable);
  fill(detached, 500);
  ASSERT_EQ(manager.objectCount(), 800u);
  ASSERT_GT(manager.memoryAllocated(), keptMemory);
  // Drops the references to the counters of both volumes; those of a.j must stay in the working
  // set nevertheless, because their volume is still mounted.
  counters.clear();
  ASSERT_TRUE(state_.detatchVol(detached));
  EXPECT_EQ(manager.objectCount(), 300u);
  // Back to the very number noted before b.j was filled, so nothing the detached volume brought in
  // is still accounted for.
  EXPECT_EQ(manager.memoryAllocated(), keptMemory);
  ASSERT_TRUE(state_.detatchVol(kept));
  EXPECT_EQ(manager.objectCount(), 0u);
  EXPECT_EQ(manager.memoryAllocated(), 0u);
  EXPECT_EQ(manager.workingSetHead(), nullptr);
}

TEST_F(StoreStateTest, ObjectsThatASwapPassFreedComeBackOnDemandWithTheirContents) {
  JtVolume* volume = attach("a.j", kCreatable);
  JtProtectorBase described;
  ASSERT_EQ(JtClassDescriptions::theDescriptions().metaRef(String("StsCounter")).demand(described), 0u);
  const JtOIDRefBase description(static_cast<JtMetaObject*>(*described)->clone(nullptr)->self());
  ASSERT_TRUE(state_.intern(description, JtMetaObject::classKnownMeta(), volume, false));
  std::vector<JtOIDRefBase> counters;
  for (int i = 0; i < 2000; ++i) {
    StsCounter* counter = new StsCounter;
    counter->count = i;
    counter->weight = i * 0.5;
    counters.push_back(counter->JtStorableBase::self());
    ASSERT_TRUE(state_.intern(counters.back(), description, volume, false));
    ASSERT_TRUE(counters.back().isGeneric());
  }
  // The objects must be in the file before the swap, which frees the memory that holds them.
  state_.flush();
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  EXPECT_EQ(manager.objectCount(), 2000u);
  const unsigned int held = manager.memoryAllocated();
  EXPECT_GT(held, 0u);
  // Half of what is in use, so the swap has to free something but has a point at which to stop.
  manager.lowWatermark(held / 2);
  OIDInfo::swap(false);
  EXPECT_LE(manager.memoryAllocated(), held / 2);
  // The pass ends at the watermark instead of emptying the working set; the revert below deals
  // with the rest.
  EXPECT_GT(manager.memoryAllocated(), 0u);
  state_.revertAll();
  EXPECT_EQ(manager.objectCount(), 0u);
  EXPECT_EQ(manager.memoryAllocated(), 0u);
  // Raised again to 10 MiB: the manager serves the whole process, and a low mark left behind would
  // affect the tests that follow.
  manager.lowWatermark(0xA00000u);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_FALSE(counters[i].resident());
    JtProtector<StsCounter> counter(counters[i].demand());
    ASSERT_TRUE(counter.valid()) << i;
    EXPECT_EQ(counter->count, i);
    // Exact comparison is right here, since halves of small integers have an exact form in a
    // double.
    EXPECT_EQ(counter->weight, i * 0.5);
  }
  EXPECT_EQ(manager.objectCount(), 2000u);
  // Starts as true so that the false checked below must have been set by the call.
  bool sizeFlag = true;
  EXPECT_EQ(state_.queryObjectMetaSize(counters[0], sizeFlag), sizeof(StsCounter));
  EXPECT_FALSE(sizeFlag);
  EXPECT_EQ(state_.queryObjectSize(counters[0]), sizeof(StsCounter));
  EXPECT_EQ(state_.queryObjectMetaSize(JtOIDRefBase(), sizeFlag), 0u);
  EXPECT_TRUE(log_.errors->lines.empty());
}
