/*
 * Exercises how objects enter and leave memory: loading on demand through an index, pinning,
 * swapping, flushing and uninterning. A protector pins an object; when the last pin goes, a record
 * that qualifies is appended to the working set, from whose head a swap pass takes objects to
 * displace. Most tests share the process-wide store manager, so the fixture's destructor restores
 * its watermark, swap switch and hooks. Objects are observed through counters they raise and
 * through records the fixture holds, which outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkstore/btree.h"
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_iref.h"
#include "jkstore/storable.h"
#include "jkstore/store_manager.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

// An object index on a volume file of the test's own.
class FileIndex : private StoreTest::TempFolder, public StoreTest::IndexedVolume {
 public:
  // The folder is the first base, so it exists before file() gives the volume its path, and it is
  // destroyed after the volume.
  FileIndex() : StoreTest::IndexedVolume(file("residency.j")) {}
  operator OIDIndex*() { return &index; }
};

// An index without a volume: it holds nothing.
class VolumelessIndex : public OIDIndexable {
 public:
  OIDInfo* find(const OID&) override { return nullptr; }
  OIDInfo* findIfResident(const OID&) override { return nullptr; }
  // Counts the calls, so that a test can show that a refused unintern never got this far.
  bool remove(const JtOIDRefBase&) override {
    ++removals;
    return true;
  }
  JtOIDRef<JtMetaObject> findClassByName(const String&) override { return JtOIDRef<JtMetaObject>(); }

  int removals = 0;
};

// A built-in (registered) class: its meta OID is reserved.
class ResidentPart : public JtStorable<ResidentPart> {
 public:
  ResidentPart() {}
  explicit ResidentPart(JtRegBlank* blank) : JtStorable<ResidentPart>(blank) {}
  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  void loaded() override { ++loads; }
  JT_STREAMABLE_MEMBERS(ResidentPart)

  int value = 0;
  int loads = 0;
};

// An object of a described class: its record's meta record is of the meta object class.
class SwapItem : public JtStorableBase {
 public:
  explicit SwapItem(int* deletions) : deletions_(deletions) {}
  ~SwapItem() override { ++*deletions_; }
  bool swappable() const override { return swappable_; }
  void saving() override {
    if (stopSwappingWhenSaved) swappable_ = false;
  }

  bool swappable_ = true;
  bool stopSwappingWhenSaved = false;

 private:
  int* deletions_;
};

std::vector<std::string> hookCalls;
void startHook(const JtOIDRefBase& reference, void* data) {
  hookCalls.push_back("start " + std::string(reference.oid().asText()) + (data ? " slot" : " none"));
}
void endHook(const JtOIDRefBase& reference, void* data) {
  hookCalls.push_back("end " + std::string(reference.oid().asText()) + (data ? " data" : " null"));
}

}  // namespace

JT_DEFINE_STORABLE(ResidentPart)

class ResidencyTest : public ::testing::Test {
 protected:
  ResidencyTest() : manager_(JtStoreManager::theStoreManager()) {
    // The description gets a generated OID and itself refers to the reserved OID of JtMetaObject;
    // objects that point to it count as generic and can enter the working set.
    OID metaClass = genWellKnownOid("JtMetaObject");
    description_ = JtOIDRefBase(new OIDInfo(OID::nullOID()));
    OID descriptionOid;
    descriptionOid.generate();
    description_.info()->oid(descriptionOid);
    description_.info()->metaRef(JtOIDRefBase(new OIDInfo(metaClass)));
  }
  ~ResidencyTest() override {
    for (JtOIDRefBase& held : held_) {
      // The records outlive the FileIndex local to a test, so their pointers to it are cleared
      // here before the references in held_ go.
      if (held.info()) held.info()->mIndex(nullptr);
    }
    manager_.demandStartHook(nullptr);
    manager_.demandEndHook(nullptr);
    manager_.lowWatermark(0xA00000u);
    manager_.swappingOn(true);
  }

  // An unpinned, unchanged, interned object of a described class; `self` and the test hold its record.
  SwapItem* makeItem(unsigned int loadSize, FileIndex& index) {
    // The returned pointer is not owning: once the object is released, a swap pass may delete it,
    // after which only the record in held_ may be asked.
    SwapItem* item = new SwapItem(&deletions_);
    OIDInfo* record = item->self().info();
    record->mIndex(index);
    record->metaRef(description_);
    item->loadSize(loadSize);
    item->modified(false);
    held_.push_back(item->self());
    return item;
  }
  // Pinning and unpinning at once makes this the last release, the moment at which a qualified
  // record joins the working set.
  static void release(JtStorableBase* object) { JtProtectorBase pin(object); }

  JtStoreManager& manager_;
  JtOIDRefBase description_;
  std::vector<JtOIDRefBase> held_;
  int deletions_ = 0;
  StoreTest::LogCapture log_;
};

TEST(StoreManagerTest, WatermarksAndSwapDecision) {
  JtStoreManager manager;
  EXPECT_EQ(manager.lowWatermark(), 0xA00000u);
  EXPECT_EQ(manager.highWatermark(), 0xB00000u);
  EXPECT_EQ(manager.overflow(), 0u);
  EXPECT_TRUE(manager.swappingOn());
  EXPECT_EQ(manager.demandStartHook(), nullptr);
  EXPECT_EQ(manager.demandEndHook(), nullptr);
  EXPECT_EQ(manager.workingSetHead(), nullptr);
  manager.overflow(5);
  // Setting the low watermark also moves the high one to 0x100000 above it, here 0x200000 to
  // 0x300000, and resets the overflow to 0. With nothing allocated, the whole low watermark counts
  // as free.
  manager.lowWatermark(0x200000u);
  EXPECT_EQ(manager.highWatermark(), 0x300000u);
  EXPECT_EQ(manager.overflow(), 0u);
  EXPECT_EQ(manager.swapPoolFree(), 0x200000);
  EXPECT_FALSE(manager.needToSwap());
}

TEST_F(ResidencyTest, NeedToSwapOnlyAboveTheLowWatermarkWhileSwappingIsOn) {
  FileIndex index;
  SwapItem* item = makeItem(100, index);
  release(item);
  ASSERT_EQ(manager_.memoryAllocated(), 100u);
  // The comparison is strict: 100 allocated bytes need no swap at a watermark of 100 but do at 99,
  // unless swapping is off.
  struct Case {
    unsigned int low;
    bool on;
    bool expected;
  } cases[] = {{100, true, false}, {99, true, true}, {99, false, false}};
  for (const Case& c : cases) {
    manager_.lowWatermark(c.low);
    manager_.swappingOn(c.on);
    EXPECT_EQ(manager_.needToSwap(), c.expected) << c.low << " " << c.on;
  }
  // The last case left swapping off, yet a forced pass still displaces the object.
  OIDInfo::swap(true);
  EXPECT_EQ(deletions_, 1);
  EXPECT_EQ(manager_.objectCount(), 0u);
}

TEST_F(ResidencyTest, PinsTakeARecordOutOfTheWorkingSetAndTheLastReleaseAppendsIt) {
  FileIndex index;
  SwapItem* first = makeItem(10, index);
  SwapItem* second = makeItem(20, index);
  release(first);
  release(second);
  EXPECT_EQ(manager_.objectCount(), 2u);
  EXPECT_EQ(manager_.memoryAllocated(), 30u);
  EXPECT_EQ(manager_.workingSetHead(), static_cast<DListRec*>(first->self().info()));

  // Two protectors on one object: the first pin takes its 10 bytes out of the set, leaving 20, and
  // the second only raises the reference count to 2.
  JtProtectorBase a;
  JtProtectorBase b;
  ASSERT_EQ(first->self().info()->demand(a), 0u);
  ASSERT_EQ(first->self().info()->demand(b), 0u);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(first->refCount(), 2u);
  EXPECT_TRUE(first->self().info()->orphan());
  EXPECT_EQ(manager_.objectCount(), 1u);
  EXPECT_EQ(manager_.memoryAllocated(), 20u);
  a.invalidate();
  EXPECT_TRUE(first->self().info()->orphan());
  b.invalidate();
  EXPECT_FALSE(first->self().info()->orphan());
  EXPECT_EQ(manager_.workingSetHead(), static_cast<DListRec*>(second->self().info()));
  EXPECT_EQ(manager_.memoryAllocated(), 30u);
  OIDInfo::swap(true);
  EXPECT_EQ(deletions_, 2);
  EXPECT_EQ(manager_.memoryAllocated(), 0u);
  EXPECT_EQ(manager_.objectCount(), 0u);
  EXPECT_EQ(manager_.workingSetHead(), nullptr);
}

// Each of three records fails one condition: the first object refuses swapping, the second has no
// index, the third is of a built-in class. Releasing them must leave the working set empty.
TEST_F(ResidencyTest, UnqualifiedRecordsNeverEnterTheWorkingSet) {
  FileIndex index;
  SwapItem* unswappable = makeItem(10, index);
  unswappable->swappable_ = false;
  release(unswappable);
  SwapItem* light = makeItem(10, index);
  light->self().info()->mIndex(nullptr);
  release(light);
  ResidentPart* builtIn = new ResidentPart;
  held_.push_back(builtIn->self());
  builtIn->self().info()->mIndex(index);
  release(builtIn);
  EXPECT_EQ(manager_.objectCount(), 0u);
  EXPECT_TRUE(unswappable->self().info()->orphan());
  EXPECT_TRUE(builtIn->self().info()->orphan());
  EXPECT_FALSE(builtIn->self().info()->isGeneric());
  EXPECT_TRUE(unswappable->self().info()->isGeneric());
}

// The same kill under a pin ends in two ways. A changed object of an interned record is kept at
// the last release, its dead mark is cleared and it joins the working set; once unchanged, it is
// deleted at that release.
TEST_F(ResidencyTest, DeadChangedInternedObjectStaysAndReturnsToTheTail) {
  FileIndex index;
  SwapItem* item = makeItem(10, index);
  item->modified(true);
  {
    JtProtectorBase pin(item);
    item->self().info()->kill();
  }
  EXPECT_EQ(deletions_, 0);
  EXPECT_FALSE(item->self().info()->dead());
  EXPECT_EQ(manager_.workingSetHead(), static_cast<DListRec*>(item->self().info()));
  item->modified(false);
  {
    JtProtectorBase pin(item);
    item->self().info()->kill();
  }
  EXPECT_EQ(deletions_, 1);
  EXPECT_FALSE(held_.back().resident());
  EXPECT_EQ(manager_.objectCount(), 0u);
}

TEST_F(ResidencyTest, DemandLoadsABuiltInObjectThroughTheIndexBetweenTheHooks) {
  FileIndex index;
  DStream image;
  {
    ResidentPart original;
    original.value = 42;
    ASSERT_EQ(image.put(static_cast<const JtStreamable&>(original)), 0u);
  }
  const unsigned int position = index.put(image);
  OID oid;
  oid.generate();
  JtOIDRefBase reference(new OIDInfo(oid, ResidentPart::classKnownMeta(), position, image.size()));
  reference.info()->mIndex(index);
  held_.push_back(reference);
  manager_.demandStartHook(startHook);
  manager_.demandEndHook(endHook);
  hookCalls.clear();

  JtProtector<ResidentPart> pin(reference.demand());
  ASSERT_TRUE(pin.valid());
  EXPECT_EQ(pin->value, 42);
  EXPECT_EQ(pin->loads, 1);
  EXPECT_EQ(pin->refCount(), 1u);
  EXPECT_EQ(pin->self().info(), reference.info());
  // Loading reports the class's meta OID to the start hook with a data pointer, and the object's
  // OID to the end hook without one.
  const std::string metaText(ResidentPart::classKnownMeta().oid().asText());
  const std::string oidText(oid.asText());
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"start " + metaText + " slot", "end " + oidText + " null"}));
  pin.invalidate();
  EXPECT_TRUE(reference.resident());
  EXPECT_TRUE(reference.info()->orphan());
  // A built-in object does not join the working set when released, so no swap pass would find it;
  // it is displaced explicitly.
  reference.info()->tryDisplace();
  EXPECT_FALSE(reference.resident());
}

TEST_F(ResidencyTest, ARecordNeverWrittenHasNoPersistentData) {
  FileIndex index;
  OID oid;
  oid.generate();
  // Position 0 and size 0 mark a record that has never been written. The demand fails and leaves
  // the pin empty, but the reference itself stays valid.
  JtOIDRefBase reference(new OIDInfo(oid, ResidentPart::classKnownMeta(), 0, 0));
  reference.info()->mIndex(index);
  held_.push_back(reference);
  JtProtectorBase pin;
  EXPECT_EQ(reference.info()->demand(pin), 0x80040002u);
  EXPECT_FALSE(pin.valid());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines,
                                               "object " + std::string(oid.asText()) + " has no persistent data."));
  EXPECT_TRUE(reference.valid());
  EXPECT_FALSE(reference.resident());
}

TEST_F(ResidencyTest, UnforcedSwapStopsAtTheLowWatermarkOldestFirst) {
  FileIndex index;
  std::vector<SwapItem*> items;
  for (int i = 0; i < 4; ++i) items.push_back(makeItem(100, index));
  for (SwapItem* item : items) release(item);
  // The four objects take 400 bytes. Dropping the two oldest gives 300, then 200, which is no
  // longer above the watermark, so the pass stops there.
  manager_.lowWatermark(200);
  OIDInfo::swap(false);
  EXPECT_EQ(deletions_, 2);
  EXPECT_EQ(manager_.memoryAllocated(), 200u);
  EXPECT_FALSE(held_[0].resident());
  EXPECT_FALSE(held_[1].resident());
  EXPECT_TRUE(held_[2].resident());
  EXPECT_EQ(manager_.workingSetHead(), static_cast<DListRec*>(held_[2].info()));
  OIDInfo::swap(true);
  EXPECT_EQ(deletions_, 4);
}

TEST_F(ResidencyTest, ReadOnlyVolumeKeepsOrDropsChangedObjects) {
  for (bool retain : {true, false}) {
    FileIndex index;
    index.volume.storeAccess(0);
    index.volume.retainChangedObjects(retain);
    const unsigned int end = index.volume.pLimit();
    int before = deletions_;
    SwapItem* item = makeItem(10, index);
    item->modified(true);
    release(item);
    // With retain set, the changed object must survive both passes and still be in the working set
    // after them; without it, the object is dropped unsaved, and the second pass finds nothing.
    OIDInfo::swap(true);
    OIDInfo::swap(true);
    EXPECT_EQ(index.volume.pLimit(), end);
    if (retain) {
      EXPECT_TRUE(held_.back().resident());
      EXPECT_TRUE(held_.back().modified());
      EXPECT_FALSE(held_.back().info()->orphan());
      held_.back().info()->changed(false);
      OIDInfo::swap(true);
    }
    EXPECT_EQ(deletions_, before + 1) << retain;
    EXPECT_EQ(manager_.objectCount(), 0u);
  }
}

TEST_F(ResidencyTest, SwapPassStopsWhenItsFailedRecordLeftAnEmptySet) {
  FileIndex index;
  SwapItem* item = makeItem(10, index);
  item->modified(true);
  // The object becomes unswappable while the pass is saving it, so its record can't go back into
  // the working set. The pass then has no next record and must end, with the object still resident
  // and modified.
  item->stopSwappingWhenSaved = true;
  release(item);
  ASSERT_EQ(manager_.objectCount(), 1u);
  OIDInfo::swap(true);
  EXPECT_TRUE(held_.back().resident());
  EXPECT_TRUE(held_.back().modified());
  EXPECT_EQ(manager_.objectCount(), 0u);
  EXPECT_EQ(manager_.memoryAllocated(), 0u);
  EXPECT_EQ(manager_.workingSetHead(), nullptr);
  held_.back().info()->tryDisplace();
}

TEST_F(ResidencyTest, FlushWritesExactlyTheInternedChangedRecords) {
  FileIndex index;
  ResidentPart* part = new ResidentPart;
  part->value = 7;
  JtOIDRefBase reference(part->self());
  held_.push_back(reference);
  OIDInfo* record = reference.info();
  const unsigned int emptyEnd = index.volume.pLimit();
  // Before the record is interned, a flush reports success but writes nothing, and the end of the
  // volume stays put.
  EXPECT_TRUE(record->flush());
  EXPECT_EQ(index.volume.pLimit(), emptyEnd);
  ASSERT_TRUE(index.index.intern(reference, ResidentPart::classKnownMeta()));
  JtOIDRefBase node(index.index.tree().top());
  // Clearing the node's flag lets the test see the flush set it again: writing the object gives
  // its record a new position, which the index must save too.
  node.modified(false);
  ASSERT_TRUE(record->changed());
  EXPECT_TRUE(record->flush());
  EXPECT_FALSE(record->changed());
  EXPECT_NE(record->pPos(), 0u);
  EXPECT_TRUE(node.modified());
  const unsigned int writtenEnd = index.volume.pLimit();
  EXPECT_GT(writtenEnd, emptyEnd);
  EXPECT_TRUE(record->flush());
  EXPECT_EQ(index.volume.pLimit(), writtenEnd);

  DStream stored = record->persistentImage();
  EXPECT_EQ(stored.size(), record->pSize());
  ResidentPart copy;
  ASSERT_EQ(stored.get(static_cast<JtStreamable&>(copy)), 0u);
  EXPECT_EQ(copy.value, 7);
  record->tryDisplace();
}

TEST_F(ResidencyTest, UninternClearsTheRecordOnlyWhenItIsAllowed) {
  // Uninterning with removal needs a writable volume, an index that has one and an entry in that
  // index; without removal, a read-only volume is no obstacle.
  struct Case {
    unsigned int access;
    bool hasVolume;
    bool inIndex;
    bool remove;
    bool expected;
  } cases[] = {{0, true, true, true, false}, {4, false, true, true, false}, {4, true, false, true, false},
               {4, true, true, true, true},  {0, true, true, false, true}};
  for (const Case& c : cases) {
    FileIndex index;
    VolumelessIndex volumeless;
    OID oid;
    oid.generate();
    const unsigned int position = index.put(StoreTest::streamOf("payload"));
    JtOIDRefBase reference(new OIDInfo(oid, description_, position, 7));
    if (c.hasVolume && c.inIndex) {
      ASSERT_TRUE(index.index.intern(reference, description_));
    }
    OIDIndexable* holder = c.hasVolume ? static_cast<OIDIndexable*>(&index.index) : &volumeless;
    reference.info()->mIndex(holder);
    index.volume.storeAccess(c.access);
    OIDInfo* record = reference.info();
    const std::string label = std::to_string(c.access) + (c.hasVolume ? " volume" : "") +
                              (c.inIndex ? " indexed" : "") + (c.remove ? " remove" : "");
    EXPECT_EQ(record->unintern(c.remove, false), c.expected) << label;
    if (c.expected) {
      EXPECT_EQ(record->pPos(), 0u);
      EXPECT_EQ(record->pSize(), 0u);
      EXPECT_FALSE(record->isInterned());
      EXPECT_TRUE(record->marked());
      // Without removal the record is still cleared and marked, but its bytes in the volume and
      // its index entry stay.
      EXPECT_EQ(index.volume.internalFreeSpace() > 0, c.remove) << label;
      EXPECT_EQ(index.index.find(oid) == nullptr, c.remove) << label;
    } else {
      EXPECT_EQ(record->pPos(), position);
      EXPECT_EQ(record->pSize(), 7u);
      EXPECT_EQ(record->mIndex(), holder);
      EXPECT_FALSE(record->marked());
      EXPECT_EQ(index.volume.internalFreeSpace(), 0u);
    }
    EXPECT_EQ(volumeless.removals, 0);
    index.index.remove(reference);
    record->mIndex(nullptr);
  }
}

TEST_F(ResidencyTest, ANestedSwapPassReturnsAtOnce) {
  struct NestingItem : SwapItem {
    using SwapItem::SwapItem;
    // Runs while the outer pass is deleting this object, so the call is a nested pass.
    ~NestingItem() override { OIDInfo::swap(true); }
  };
  FileIndex index;
  NestingItem* first = new NestingItem(&deletions_);
  OIDInfo* record = first->self().info();
  record->mIndex(index);
  record->metaRef(description_);
  first->loadSize(100);
  first->modified(false);
  held_.push_back(first->self());
  release(first);
  SwapItem* second = makeItem(100, index);
  release(second);
  manager_.lowWatermark(100);
  // From 200 bytes the outer pass has to free 100, so it deletes the first item alone. If the
  // forced pass nested in that deletion did run, the second would go too and the count would be 2.
  OIDInfo::swap(false);
  EXPECT_EQ(deletions_, 1);
  EXPECT_TRUE(held_.back().resident());
  OIDInfo::swap(true);
  EXPECT_EQ(deletions_, 2);
}

TEST_F(ResidencyTest, NullReferenceForwardersAnswerSafely) {
  FileIndex index;
  JtOIDRefBase null;
  // The pin starts on a real object so that probe() through a null reference can be seen to empty
  // it, though it returns 0.
  JtProtectorBase pin(makeItem(1, index));
  EXPECT_EQ(null.destroy(), 0x80000000u);
  EXPECT_EQ(null.probe(pin, true), 0u);
  EXPECT_FALSE(pin.valid());
  EXPECT_FALSE(null.flush());
  EXPECT_FALSE(null.displace());
  EXPECT_FALSE(null.resident(true));
}

TEST(OIDInfoLayoutTest, RecordsComeFromTheirAllocatorWithoutPadding) {
  EXPECT_EQ(OIDInfo::instanceSize(), sizeof(OIDInfo));
  // The sum counts the record's parts without gaps, so an added field or padding between fields
  // fails here.
  EXPECT_EQ(sizeof(OIDInfo), 2 * sizeof(void*) + sizeof(DListRec) + 4 * sizeof(uint32_t) + 2 * sizeof(Utils::UID) +
                                 3 * sizeof(void*));
  OIDInfo* record = new OIDInfo;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 64, 0u);
  delete record;
}

TEST_F(ResidencyTest, DonatedLoadGoesToTheDonorRecord) {
  FileIndex index;
  DStream image;
  {
    ResidentPart original;
    original.value = 9;
    ASSERT_EQ(image.put(static_cast<const JtStreamable&>(original)), 0u);
  }
  const unsigned int position = index.put(image);
  const unsigned int emptyPosition = index.put(DStream());
  OID oid;
  oid.generate();
  JtOIDRefBase source(new OIDInfo(oid, ResidentPart::classKnownMeta(), position, image.size()));
  source.info()->mIndex(index);
  // The donor shares the OID but has no class or position; the source's data are loaded, and the
  // object is bound to the donor's record while the source stays non-resident.
  JtOIDRefBase donor(new OIDInfo(oid));
  held_.push_back(source);
  held_.push_back(donor);
  JtProtector<ResidentPart> pin;
  ASSERT_EQ(source.info()->demandAndDonate(pin, donor.info()), 0u);
  EXPECT_EQ(pin->value, 9);
  EXPECT_EQ(pin->self().info(), donor.info());
  EXPECT_FALSE(source.resident());
  EXPECT_TRUE(donor.resident());

  // A size of 0 at the position of an empty element gives the same code as a record never written,
  // but a different message.
  source.info()->pPos(emptyPosition);
  source.info()->pSize(0);
  JtProtectorBase empty;
  EXPECT_EQ(source.info()->demand(empty), 0x80040002u);
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "no persistent data read for " +
                                                                     std::string(oid.asText())));
  pin.invalidate();
  donor.info()->tryDisplace();
  EXPECT_FALSE(donor.resident());
}
