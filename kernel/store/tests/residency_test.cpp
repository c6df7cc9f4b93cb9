#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/store_manager.h"
#include "store_test_support.h"

namespace {

// An object index held in memory: elements are byte strings at positions 8, 16, ...
class MemoryIndex : public OIDIndexable {
 public:
  unsigned int read(unsigned int position, unsigned int, DStream& stream) override {
    auto found = elements.find(position);
    if (found == elements.end()) return 0x80040002u;
    for (char c : found->second) stream.putChar(c);
    return 0;
  }
  unsigned int write(DStream& stream, unsigned int oldPosition) override {
    ++writes;
    if (oldPosition) elements.erase(oldPosition);
    nextPosition += 8;
    elements[nextPosition] = StoreTest::bytesOf(stream);
    return nextPosition;
  }
  void markNodeModified(OIDInfo* record) override { modifiedNodes.push_back(record); }
  bool remove(OIDInfo*) override {
    ++removals;
    return removable;
  }
  void destroyElement(unsigned int position) override { destroyed.push_back(position); }
  bool volumeAccess(unsigned int& access, bool& retain) const override {
    access = storeAccess;
    retain = retainChangedObjects;
    return hasVolume;
  }

  std::map<unsigned int, std::string> elements;
  unsigned int nextPosition = 0;
  int writes = 0;
  int removals = 0;
  bool removable = true;
  std::vector<OIDInfo*> modifiedNodes;
  std::vector<unsigned int> destroyed;
  unsigned int storeAccess = 7;
  bool retainChangedObjects = false;
  bool hasVolume = true;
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
    OID metaClass = genWellKnownOid("JtMetaObject");
    description_ = JtOIDRefBase(new OIDInfo(OID::nullOID()));
    OID descriptionOid;
    descriptionOid.generate();
    description_.info()->oid(descriptionOid);
    description_.info()->metaRef(JtOIDRefBase(new OIDInfo(metaClass)));
  }
  ~ResidencyTest() override {
    for (JtOIDRefBase& held : held_) {
      if (held.info()) held.info()->mIndex(nullptr);
    }
    manager_.demandStartHook(nullptr);
    manager_.demandEndHook(nullptr);
    manager_.lowWatermark(0xA00000u);
    manager_.swappingOn(true);
  }

  // An unpinned, unchanged, interned object of a described class; `self` and the test hold its record.
  SwapItem* makeItem(unsigned int loadSize, MemoryIndex& index) {
    SwapItem* item = new SwapItem(&deletions_);
    OIDInfo* record = item->self().info();
    record->mIndex(&index);
    record->metaRef(description_);
    item->loadSize(loadSize);
    item->modified(false);
    held_.push_back(item->self());
    return item;
  }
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
  manager.lowWatermark(0x200000u);
  EXPECT_EQ(manager.highWatermark(), 0x300000u);
  EXPECT_EQ(manager.overflow(), 0u);
  EXPECT_EQ(manager.swapPoolFree(), 0x200000);
  EXPECT_FALSE(manager.needToSwap());
}

TEST_F(ResidencyTest, NeedToSwapOnlyAboveTheLowWatermarkWhileSwappingIsOn) {
  MemoryIndex index;
  SwapItem* item = makeItem(100, index);
  release(item);
  ASSERT_EQ(manager_.memoryAllocated(), 100u);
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
  OIDInfo::swap(true);
  EXPECT_EQ(deletions_, 1);
  EXPECT_EQ(manager_.objectCount(), 0u);
}

TEST_F(ResidencyTest, PinsTakeARecordOutOfTheWorkingSetAndTheLastReleaseAppendsIt) {
  MemoryIndex index;
  SwapItem* first = makeItem(10, index);
  SwapItem* second = makeItem(20, index);
  release(first);
  release(second);
  EXPECT_EQ(manager_.objectCount(), 2u);
  EXPECT_EQ(manager_.memoryAllocated(), 30u);
  EXPECT_EQ(manager_.workingSetHead(), static_cast<DListRec*>(first->self().info()));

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

TEST_F(ResidencyTest, UnqualifiedRecordsNeverEnterTheWorkingSet) {
  MemoryIndex index;
  SwapItem* unswappable = makeItem(10, index);
  unswappable->swappable_ = false;
  release(unswappable);
  SwapItem* light = makeItem(10, index);
  light->self().info()->mIndex(nullptr);
  release(light);
  ResidentPart* builtIn = new ResidentPart;
  held_.push_back(builtIn->self());
  builtIn->self().info()->mIndex(&index);
  release(builtIn);
  EXPECT_EQ(manager_.objectCount(), 0u);
  EXPECT_TRUE(unswappable->self().info()->orphan());
  EXPECT_TRUE(builtIn->self().info()->orphan());
  EXPECT_FALSE(builtIn->self().info()->isGeneric());
  EXPECT_TRUE(unswappable->self().info()->isGeneric());
}

TEST_F(ResidencyTest, DeadChangedInternedObjectStaysAndReturnsToTheTail) {
  MemoryIndex index;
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
  MemoryIndex index;
  DStream image;
  {
    ResidentPart original;
    original.value = 42;
    ASSERT_EQ(image.put(static_cast<const JtStreamable&>(original)), 0u);
  }
  index.elements[8] = StoreTest::bytesOf(image);
  OID oid;
  oid.generate();
  JtOIDRefBase reference(new OIDInfo(oid, ResidentPart::classKnownMeta(), 8, image.size()));
  reference.info()->mIndex(&index);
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
  const std::string metaText(ResidentPart::classKnownMeta().oid().asText());
  const std::string oidText(oid.asText());
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"start " + metaText + " slot", "end " + oidText + " null"}));
  pin.invalidate();
  EXPECT_TRUE(reference.resident());
  EXPECT_TRUE(reference.info()->orphan());
  reference.info()->tryDisplace();
  EXPECT_FALSE(reference.resident());
}

TEST_F(ResidencyTest, ARecordNeverWrittenHasNoPersistentData) {
  MemoryIndex index;
  OID oid;
  oid.generate();
  JtOIDRefBase reference(new OIDInfo(oid, ResidentPart::classKnownMeta(), 0, 0));
  reference.info()->mIndex(&index);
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
  MemoryIndex index;
  std::vector<SwapItem*> items;
  for (int i = 0; i < 4; ++i) items.push_back(makeItem(100, index));
  for (SwapItem* item : items) release(item);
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
    MemoryIndex index;
    index.storeAccess = 0;
    index.retainChangedObjects = retain;
    int before = deletions_;
    SwapItem* item = makeItem(10, index);
    item->modified(true);
    release(item);
    OIDInfo::swap(true);
    OIDInfo::swap(true);
    EXPECT_EQ(index.writes, 0);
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
  MemoryIndex index;
  SwapItem* item = makeItem(10, index);
  item->modified(true);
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
  MemoryIndex index;
  ResidentPart* part = new ResidentPart;
  part->value = 7;
  JtOIDRefBase reference(part->self());
  held_.push_back(reference);
  OIDInfo* record = reference.info();
  EXPECT_TRUE(record->flush());
  EXPECT_EQ(index.writes, 0);
  record->mIndex(&index);
  ASSERT_TRUE(record->changed());
  EXPECT_TRUE(record->flush());
  EXPECT_EQ(index.writes, 1);
  EXPECT_FALSE(record->changed());
  EXPECT_EQ(record->pPos(), 8u);
  EXPECT_EQ(record->pSize(), index.elements[8].size());
  EXPECT_EQ(index.modifiedNodes, std::vector<OIDInfo*>{record});
  EXPECT_TRUE(record->flush());
  EXPECT_EQ(index.writes, 1);

  DStream stored = StoreTest::streamOf(index.elements[8]);
  ResidentPart copy;
  ASSERT_EQ(stored.get(static_cast<JtStreamable&>(copy)), 0u);
  EXPECT_EQ(copy.value, 7);
  record->tryDisplace();
}

TEST_F(ResidencyTest, UninternClearsTheRecordOnlyWhenItIsAllowed) {
  struct Case {
    unsigned int access;
    bool hasVolume;
    bool removable;
    bool remove;
    bool expected;
  } cases[] = {{1, true, true, true, false},  {7, false, true, true, false}, {7, true, false, true, false},
               {7, true, true, true, true},   {1, true, true, false, true}};
  for (const Case& c : cases) {
    MemoryIndex index;
    index.storeAccess = c.access;
    index.hasVolume = c.hasVolume;
    index.removable = c.removable;
    OID oid;
    oid.generate();
    JtOIDRefBase reference(new OIDInfo(oid, description_, 24, 5));
    reference.info()->mIndex(&index);
    OIDInfo* record = reference.info();
    EXPECT_EQ(record->unintern(c.remove, false), c.expected) << c.access << c.hasVolume << c.removable << c.remove;
    if (c.expected) {
      EXPECT_EQ(record->pPos(), 0u);
      EXPECT_EQ(record->pSize(), 0u);
      EXPECT_FALSE(record->isInterned());
      EXPECT_TRUE(record->marked());
      EXPECT_EQ(index.destroyed, c.remove ? std::vector<unsigned int>{24} : std::vector<unsigned int>{});
    } else {
      EXPECT_EQ(record->pPos(), 24u);
      EXPECT_EQ(record->pSize(), 5u);
      EXPECT_EQ(record->mIndex(), &index);
      EXPECT_FALSE(record->marked());
      EXPECT_TRUE(index.destroyed.empty());
    }
    EXPECT_EQ(index.removals, c.remove && c.hasVolume && (c.access & 4) ? 1 : 0);
    record->mIndex(nullptr);
  }
}

TEST_F(ResidencyTest, ANestedSwapPassReturnsAtOnce) {
  struct NestingItem : SwapItem {
    using SwapItem::SwapItem;
    ~NestingItem() override { OIDInfo::swap(true); }
  };
  MemoryIndex index;
  NestingItem* first = new NestingItem(&deletions_);
  OIDInfo* record = first->self().info();
  record->mIndex(&index);
  record->metaRef(description_);
  first->loadSize(100);
  first->modified(false);
  held_.push_back(first->self());
  release(first);
  SwapItem* second = makeItem(100, index);
  release(second);
  manager_.lowWatermark(100);
  OIDInfo::swap(false);
  EXPECT_EQ(deletions_, 1);
  EXPECT_TRUE(held_.back().resident());
  OIDInfo::swap(true);
  EXPECT_EQ(deletions_, 2);
}

TEST_F(ResidencyTest, NullReferenceForwardersAnswerSafely) {
  MemoryIndex index;
  JtOIDRefBase null;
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
  EXPECT_EQ(sizeof(OIDInfo), 2 * sizeof(void*) + sizeof(DListRec) + 4 * sizeof(uint32_t) + 2 * sizeof(Utils::UID) +
                                 3 * sizeof(void*));
  OIDInfo* record = new OIDInfo;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 64, 0u);
  delete record;
}

TEST_F(ResidencyTest, DonatedLoadGoesToTheDonorRecord) {
  MemoryIndex index;
  DStream image;
  {
    ResidentPart original;
    original.value = 9;
    ASSERT_EQ(image.put(static_cast<const JtStreamable&>(original)), 0u);
  }
  index.elements[8] = StoreTest::bytesOf(image);
  index.elements[16] = "";
  OID oid;
  oid.generate();
  JtOIDRefBase source(new OIDInfo(oid, ResidentPart::classKnownMeta(), 8, image.size()));
  source.info()->mIndex(&index);
  JtOIDRefBase donor(new OIDInfo(oid));
  held_.push_back(source);
  held_.push_back(donor);
  JtProtector<ResidentPart> pin;
  ASSERT_EQ(source.info()->demandAndDonate(pin, donor.info()), 0u);
  EXPECT_EQ(pin->value, 9);
  EXPECT_EQ(pin->self().info(), donor.info());
  EXPECT_FALSE(source.resident());
  EXPECT_TRUE(donor.resident());

  source.info()->pPos(16);
  JtProtectorBase empty;
  EXPECT_EQ(source.info()->demand(empty), 0x80040002u);
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "no persistent data read for " +
                                                                     std::string(oid.asText())));
  pin.invalidate();
  donor.info()->tryDisplace();
  EXPECT_FALSE(donor.resident());
}
