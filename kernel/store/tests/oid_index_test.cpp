// The object index of a volume: interning, finding through stored nodes, flushing and reopening, removal,
// node displacement, the brute-force search, the refusal of a volume whose index root is damaged, and a
// stored index whose nodes build their records when reached against one whose nodes build them all.
#include "jkstore/oid_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/class_registrar.h"
#include "jkstore/field_codes.h"
#include "jkstore/generic_index.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_iref.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/storable.h"
#include "jkstore/volume.h"
#include "jsys/file_test_hooks.h"
#include "jdparser_test_support.h"
#include "saved_bytes_support.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::IndexedVolume;
using StoreTest::LogCapture;

// A built-in class: it packs and unpacks itself.
class IndexedPart : public JtStorable<IndexedPart> {
 public:
  IndexedPart() {}
  // Takes the identity of the new part from the blank. The randomized comparison further down uses
  // it to give a second part the OID that the first one already has.
  explicit IndexedPart(JtRegBlank* blank) : JtStorable<IndexedPart>(blank) {}
  // The stored form is the one int, so unpack must read back exactly what pack put.
  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  unsigned int loadSize() const override { return sizeof(IndexedPart); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(IndexedPart)

  int value = 0;
};

// Reads in binary mode so that positions inside the string equal positions in the file. A file
// that cannot be opened gives an empty string, not a failure.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

JT_DEFINE_STORABLE(IndexedPart)

class OIDIndexTest : public ::testing::Test {
 protected:
  std::string path() const { return folder_.file("index.j"); }

  // Interns `count` new parts with values 0 to count - 1 and returns references to them.
  static std::vector<JtOIDRefBase> internParts(OIDIndex& index, int count) {
    // A part's place in the returned vector equals its value, and the tests lean on this: after a
    // reopen they expect the object under the ith OID to hold i.
    std::vector<JtOIDRefBase> parts;
    for (int i = 0; i < count; ++i) {
      IndexedPart* part = new IndexedPart;
      part->value = i;
      parts.push_back(part->self());
      EXPECT_TRUE(index.intern(parts.back(), IndexedPart::classKnownMeta()));
    }
    return parts;
  }

  // Members are destroyed in reverse order and after the locals of a test body. An IndexedVolume
  // declared in a test therefore closes while the folder, the resolver and the log capture still
  // exist.
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  LogCapture log_;
};

// An index without entries has no top node at all, yet its tree already knows its order. The three
// lookups must answer null in that state instead of reaching for a node.
TEST_F(OIDIndexTest, ANewVolumeOpensWithAnEmptyIndexOfOrder1020) {
  IndexedVolume stored(path());
  EXPECT_EQ(stored.openResult, 0u);
  EXPECT_EQ(stored.index.tree().order(), 1020u);
  EXPECT_FALSE(stored.index.tree().top().valid());
  OID oid;
  oid.generate();
  EXPECT_EQ(stored.index.find(oid), nullptr);
  EXPECT_EQ(stored.index.findIfResident(oid), nullptr);
  EXPECT_EQ(stored.index.findNode(oid), nullptr);
}

// Interning is repeatable for the same reference and refused for a different record with the same
// OID. The refusal must leave both sides as they were: the index keeps its first record, and the
// refused reference does not count as interned.
TEST_F(OIDIndexTest, InterningTwiceAndInterningAKnownOid) {
  IndexedVolume stored(path());
  std::vector<JtOIDRefBase> parts = internParts(stored.index, 1);
  EXPECT_TRUE(stored.index.intern(parts[0], IndexedPart::classKnownMeta()));
  EXPECT_EQ(stored.index.find(parts[0].oid()), parts[0].info());
  EXPECT_EQ(parts[0].info()->mIndex(), &stored.index);

  // A second record object that carries the OID of the first part. The index answers one record
  // per OID, so accepting this one would leave two records claiming the same object.
  JtOIDRefBase stranger(new OIDInfo(parts[0].oid()));
  EXPECT_FALSE(stored.index.intern(stranger, IndexedPart::classKnownMeta()));
  EXPECT_FALSE(stranger.isInterned());
  EXPECT_FALSE(stored.index.intern(JtOIDRefBase(new OIDInfo), JtOIDRefBase()));
}

// With 3000 entries and an order of 1020 the index cannot fit in one node, so the reopen has to go
// through stored child nodes. The inner block ends before the reopen, which closes the first
// volume on the same file.
TEST_F(OIDIndexTest, FlushAndReopenKeepPositionsSizesAndContents) {
  struct Stored {
    OID oid;
    unsigned int pos;
    unsigned int size;
  };
  std::vector<Stored> expected;
  {
    IndexedVolume stored(path());
    std::vector<JtOIDRefBase> parts = internParts(stored.index, 3000);
    // The index flush comes before the volume flush. The positions and sizes are read after both,
    // when every part must have a nonzero position.
    stored.index.flush();
    ASSERT_EQ(stored.volume.flush(), 0u);
    for (const JtOIDRefBase& part : parts) {
      ASSERT_NE(part.info()->pPos(), 0u);
      expected.push_back({part.oid(), part.info()->pPos(), part.info()->pSize()});
    }
    EXPECT_GT(stored.index.tree().top()->keyCount(), 0u);
  }
  IndexedVolume reopened(path());
  ASSERT_EQ(reopened.openResult, 0u);
  EXPECT_EQ(reopened.index.tree().order(), 1020u);
  for (size_t i = 0; i < expected.size(); ++i) {
    OIDInfo* record = reopened.index.find(expected[i].oid);
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(record->pPos(), expected[i].pos);
    EXPECT_EQ(record->pSize(), expected[i].size);
    // Finding a record reads the index alone. The object itself stays unloaded until demand() asks
    // for it, which the next lines do to check its contents.
    EXPECT_FALSE(record->resident());
    JtProtector<IndexedPart> part(JtOIDRefBase(record).demand());
    ASSERT_TRUE(part.valid());
    EXPECT_EQ(part->value, static_cast<int>(i));
  }
  EXPECT_TRUE(log_.errors->lines.empty());
  EXPECT_TRUE(log_.warnings->lines.empty());
}

// The parts are changed after the last explicit flush, so what the reopened volume shows can have
// been written only by the close at the end of the inner block.
TEST_F(OIDIndexTest, ClosingWritesTheRecordsChangedSinceTheLastFlushAndLeavesTheOthersWhereTheyWere) {
  std::vector<OID> oids;
  std::vector<unsigned int> positions;
  {
    IndexedVolume stored(path());
    std::vector<JtOIDRefBase> parts = internParts(stored.index, 2000);
    stored.index.flush();
    ASSERT_EQ(stored.volume.flush(), 0u);
    for (size_t i = 0; i < parts.size(); ++i) {
      oids.push_back(parts[i].oid());
      positions.push_back(parts[i].info()->pPos());
      // Marks parts 0, 7, 14 and so on, 286 of the 2000. Part 0 gets the value -0, which is the 0
      // it had, and is still expected to move below: the modified mark decides about rewriting,
      // not a comparison of contents.
      if (i % 7 != 0) continue;
      JtProtector<IndexedPart> part(parts[i].demand());
      part->value = -static_cast<int>(i);
      part->modified(true);
    }
  }
  IndexedVolume reopened(path());
  ASSERT_EQ(reopened.openResult, 0u);
  for (size_t i = 0; i < oids.size(); ++i) {
    OIDInfo* record = reopened.index.find(oids[i]);
    ASSERT_NE(record, nullptr) << i;
    const bool changed = i % 7 == 0;
    // Both directions are checked: a changed part must have a new position, and an unchanged one
    // must have kept its old position. A save that rewrote everything would fail here too.
    EXPECT_EQ(record->pPos() != positions[i], changed) << i;
    JtProtector<IndexedPart> part(JtOIDRefBase(record).demand());
    ASSERT_TRUE(part.valid());
    EXPECT_EQ(part->value, changed ? -static_cast<int>(i) : static_cast<int>(i)) << i;
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Records where each write of the file lands and how long it is, while it lives.
class WriteSpans {
 public:
  // The hook is a plain function with a data pointer, so the object passes its own address. That
  // is why it cannot be copied, and why the destructor must take the hook away before the address
  // dies.
  WriteSpans() { JIF_SetWriteHook(&WriteSpans::onWrite, this); }
  ~WriteSpans() { JIF_SetWriteHook(nullptr, nullptr); }
  WriteSpans(const WriteSpans&) = delete;
  WriteSpans& operator=(const WriteSpans&) = delete;

  std::vector<std::pair<uint32_t, int32_t>> writes;

 private:
  static int32_t onWrite(void* data, JIF_FileHandle*, uint32_t offset, const void*, int32_t count) {
    static_cast<WriteSpans*>(data)->writes.emplace_back(offset, count);
    return count;
  }
};

// However many of a leaf's entries changed, a save writes the leaf once; the nodes whose entries did not
// change stay where they were, unwritten.
TEST_F(OIDIndexTest, ASaveWritesEachChangedLeafOnceAndNoUnchangedNode) {
  IndexedVolume stored(path());
  std::vector<JtOIDRefBase> parts = internParts(stored.index, 3000);
  stored.index.flush();
  ASSERT_EQ(stored.volume.flush(), 0u);
  // The reference `top` below points into the object that this protector holds, so the protector
  // has to live as long as the reference is used.
  const JtProtector<OIDIndexNode> topPin(stored.index.tree().top().demand());
  ASSERT_TRUE(topPin.valid());
  const OIDIndexNode& top = *topPin;
  // Three children are needed so that leaves 0 and 2 can change while leaf 1 between them serves
  // as the unchanged one.
  ASSERT_GE(top.childCount(), 3u);
  // Remembers where each child and the top node lie after the first save. The records keep their
  // addresses during the test, so comparing pPos() with the remembered number later tells which
  // nodes were written anew.
  std::map<const OIDInfo*, unsigned int> nodesAt;
  for (unsigned int i = 0; i < top.childCount(); ++i) nodesAt[top.child(i).info()] = top.child(i).info()->pPos();
  nodesAt[stored.index.tree().top().info()] = stored.index.tree().top().info()->pPos();
  const JtProtector<OIDIndexNode> first(top.child(0).demand());
  const JtProtector<OIDIndexNode> third(top.child(2).demand());
  ASSERT_TRUE(first.valid() && third.valid());
  std::vector<OID> changed;
  // The two changed leaves are the extremes of interest: the first has every entry changed, the
  // third just ten. Both must cost one node write. The OIDs are copied first, so that the changes
  // do not run while walking the key lists.
  for (unsigned int i = 0; i < first->keyCount(); ++i) changed.push_back(first->keys()[i]);
  for (unsigned int i = 0; i < 10; ++i) changed.push_back(third->keys()[i]);
  for (const OID& oid : changed) {
    JtProtector<IndexedPart> part(JtOIDRefBase(stored.index.find(oid)).demand());
    ASSERT_TRUE(part.valid());
    // The new value differs from the old one for any int: 0 becomes -1 and 5 becomes -6.
    part->value = -part->value - 1;
    part->modified(true);
  }
  // Installed after the first save and after the changes, so that it records the writes of the
  // second save and nothing earlier.
  WriteSpans spans;
  stored.index.flush();
  ASSERT_EQ(stored.volume.flush(), 0u);
  std::map<uint32_t, int> writesAt;
  size_t elementWrites = 0;
  for (const auto& write : spans.writes) {
    ++writesAt[write.first];
    // Dead marks are the type words of superseded heads, and a large element's head is written on its own.
    if (write.second > 16) ++elementWrites;
  }
  std::vector<const OIDInfo*> moved;
  for (const auto& node : nodesAt) {
    // A position points 16 bytes past the start of the write that holds the element, hence the
    // subtraction here and below. A node at pPos 1016, say, shows up as a write at offset 1000.
    if (node.first->pPos() == node.second) {
      EXPECT_EQ(0, writesAt.count(node.second - 16)) << "an unchanged node is written";
      continue;
    }
    moved.push_back(node.first);
    // Indexing the map creates a count of 0 for an offset without a write, so a node that moved
    // without being written there fails the comparison, as does one written twice.
    EXPECT_EQ(1, writesAt[node.first->pPos() - 16]);
  }
  // The lists hold addresses, whose order has nothing to do with the order of the children, so
  // both are sorted before they are compared.
  std::sort(moved.begin(), moved.end());
  std::vector<const OIDInfo*> changedLeaves{top.child(0).info(), top.child(2).info()};
  std::sort(changedLeaves.begin(), changedLeaves.end());
  // The top node is absent from the expected list: although two of its children have new
  // positions, it must itself stay unwritten in its old place.
  EXPECT_EQ(changedLeaves, moved);
  // The changed objects, the two leaves, the master root, the root table, the info element and the header.
  EXPECT_EQ(changed.size() + 2 + 4, elementWrites);
}

namespace {

// The OID of the ith part of a fixed set: most share one machine number and time, every eighth has a time of
// its own, so that some nodes hold keys that cannot wait packed; the ticks are spread, so that parts do not
// arrive in key order.
OID fixedPartOID(int i) {
  // Part 7 gets the other time and tick 7 * 7919 = 55433. Ticks wrap at 100003: part 12 gets 95028
  // and part 13 gets 102947 - 100003 = 2944, so it sorts before part 12. The two factors share no
  // divisor, so the ticks do not repeat within the few thousand parts used here.
  const unsigned int time = i % 8 == 7 ? 0x1234567Au : 0x12345678u;
  return OID(0x4B1D0001u, time, static_cast<unsigned int>((i * 7919) % 100003));
}

// Interns part i of the fixed set under its fixed OID, with value `value`.
JtOIDRefBase internFixedPart(OIDIndex& index, int i, int value) {
  IndexedPart* part = new IndexedPart;
  part->value = value;
  JtOIDRefBase reference = part->self();
  // The part is created with an OID of its own, which is replaced here. This must happen before
  // intern, because the index files the entry under the OID that the record has at that moment.
  reference.info()->oid(fixedPartOID(i));
  EXPECT_TRUE(index.intern(reference, IndexedPart::classKnownMeta()));
  return reference;
}

void changeFixedPart(OIDIndex& index, int i, int value) {
  JtProtector<IndexedPart> part(JtOIDRefBase(index.find(fixedPartOID(i))).demand());
  // A fatal assertion leaves just this helper, not the test that called it. Callers therefore wrap
  // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_TRUE(part.valid()) << i;
  part->value = value;
  part->modified(true);
}

}  // namespace

// The bytes of a save are the stored format: the same objects under the same OIDs give the same file,
// however the index holds its nodes in memory: a first save, a save of changed and added objects, and a
// save of objects changed after a reopen, through nodes loaded from the file. The digests are those of the
// files these saves have always written.
TEST_F(OIDIndexTest, SavesOfTheSameObjectsWriteTheSameBytes) {
  // Three saves go into one file in turn, and a digest of the whole file is taken after each. As
  // each save builds on the file left by the one before, a difference in an early save can carry
  // over into the later digests.
  const StoreTest::GeneratedMachineSet generated;
  std::vector<std::string> digests;
  {
    IndexedVolume stored(path());
    ASSERT_EQ(stored.openResult, 0u);
    std::vector<JtOIDRefBase> parts;
    for (int i = 0; i < 3000; ++i) parts.push_back(internFixedPart(stored.index, i, i));
    stored.index.flush();
    ASSERT_EQ(stored.volume.flush(), 0u);
    digests.push_back(StoreTest::savedBytesDigest(fileBytes(path())));
    // Changes 40 of the 3000 parts, 0 to 2925 in steps of 75, and then adds 100 new ones, so that
    // the second save mixes rewritten and added entries.
    for (int i = 0; i < 3000; i += 75) ASSERT_NO_FATAL_FAILURE(changeFixedPart(stored.index, i, -i));
    for (int i = 3000; i < 3100; ++i) parts.push_back(internFixedPart(stored.index, i, i));
    stored.index.flush();
    ASSERT_EQ(stored.volume.flush(), 0u);
    digests.push_back(StoreTest::savedBytesDigest(fileBytes(path())));
  }
  {
    IndexedVolume stored(path());
    ASSERT_EQ(stored.openResult, 0u);
    // Changes 51 parts, 1 to 3051 in steps of 61. The last one, 3051, comes from the hundred that
    // were added before the second save, so both generations of entries are touched through the
    // reopened index.
    for (int i = 1; i < 3100; i += 61) ASSERT_NO_FATAL_FAILURE(changeFixedPart(stored.index, i, 2 * i));
    stored.index.flush();
    ASSERT_EQ(stored.volume.flush(), 0u);
    digests.push_back(StoreTest::savedBytesDigest(fileBytes(path())));
  }
  // These digests pin the file format byte for byte. A change in node layout, in the order of
  // writes or in the placing of elements shows up here even if the reopened contents are still
  // right.
  const std::vector<std::string> golden = {"952c3cef492ee9cce069402bd8e07140", "0dbdabd5787064fabd6c961f2d6cda8b",
                                           "45d159b76f75ab7274f1cca68f02cabd"};
  EXPECT_EQ(golden, digests);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(OIDIndexTest, FindLoadsNodesThatFindIfResidentCannotSee) {
  std::vector<OID> oids;
  {
    IndexedVolume stored(path());
    // The references returned by internParts live only as long as this loop, so the OIDs are
    // copied out for use after the reopen.
    for (const JtOIDRefBase& part : internParts(stored.index, 2500)) oids.push_back(part.oid());
    stored.index.flush();
  }
  IndexedVolume reopened(path());
  ASSERT_EQ(reopened.openResult, 0u);
  ASSERT_FALSE(reopened.index.tree().top()->isLeaf());
  // The order of the three loops matters. The resident lookups must come first, while some nodes
  // are still on disk; find then loads the nodes it passes through, after which the same resident
  // lookups must succeed for every OID.
  unsigned int missing = 0;
  for (const OID& oid : oids) {
    if (!reopened.index.findIfResident(oid)) ++missing;
  }
  EXPECT_GT(missing, 0u);
  for (const OID& oid : oids) EXPECT_NE(reopened.index.find(oid), nullptr);
  for (const OID& oid : oids) EXPECT_NE(reopened.index.findIfResident(oid), nullptr);
}

// The first call to swapNodes comes while the parts are in memory and must displace nothing. After
// the reopen the objects are loaded and displaced one by one, which frees their nodes to go as
// well.
TEST_F(OIDIndexTest, SwapNodesDisplacesOnlyNodesWhoseObjectsAreGone) {
  std::vector<OID> oids;
  {
    IndexedVolume stored(path());
    std::vector<JtOIDRefBase> parts = internParts(stored.index, 2500);
    EXPECT_EQ(stored.index.swapNodes(), 0u);
    for (const JtOIDRefBase& part : parts) oids.push_back(part.oid());
    stored.index.flush();
  }
  IndexedVolume reopened(path());
  for (const OID& oid : oids) {
    JtOIDRefBase record(oid, &reopened.index);
    // Passing true must bring the object into memory, so that the displace that follows has an
    // object to drop.
    ASSERT_TRUE(record.resident(true));
    record.displace();
  }
  const unsigned int displaced = reopened.index.swapNodes();
  EXPECT_GT(displaced, 0u);
  // The top node must survive, since a lookup starts from it. The entries that cannot be found as
  // resident afterwards belong to displaced nodes below it.
  EXPECT_TRUE(reopened.index.tree().top().resident());
  unsigned int missing = 0;
  for (const OID& oid : oids) {
    if (!reopened.index.findIfResident(oid)) ++missing;
  }
  EXPECT_GT(missing, 0u);
  // Displacement must lose nothing: reaching each object through its OID has to load the missing
  // nodes again and give the value that the part was interned with.
  for (size_t i = 0; i < oids.size(); ++i) {
    JtProtector<IndexedPart> part(JtOIDRefBase(oids[i], &reopened.index).demand());
    ASSERT_TRUE(part.valid());
    EXPECT_EQ(part->value, static_cast<int>(i));
  }
}

// Takes out all entries but the last one, so that whole leaves run empty. Their disappearance is
// seen in two ways: fewer of the former children are still known to the index, and the volume has
// more free space inside.
TEST_F(OIDIndexTest, RemoveAnswersWhetherTheEntryWasThereAndFreesEmptiedNodes) {
  IndexedVolume stored(path());
  std::vector<JtOIDRefBase> parts = internParts(stored.index, 2500);
  stored.index.flush();
  std::vector<OID> children;
  {
    // Copies the OIDs of the children instead of holding references to them, and drops the
    // protector at the end of the block, so that the test itself does not hold on to nodes that
    // the removals should free.
    JtProtector<OIDIndexNode> top(stored.index.tree().top().demand());
    for (uint32_t i = 0; i < top->children().count(); ++i) children.push_back(top->children()[i].oid());
  }
  ASSERT_GT(children.size(), 1u);
  const unsigned int freeBefore = stored.volume.internalFreeSpace();
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    EXPECT_TRUE(stored.index.remove(parts[i])) << i;
    EXPECT_EQ(stored.index.find(parts[i].oid()), nullptr);
  }
  // A second removal of the same entry and the removal of an invalid reference both answer false
  // and do no harm to the entry that is left.
  EXPECT_FALSE(stored.index.remove(parts[0]));
  EXPECT_FALSE(stored.index.remove(JtOIDRefBase()));
  EXPECT_EQ(stored.index.find(parts.back().oid()), parts.back().info());
  unsigned int listed = 0;
  for (const OID& child : children) {
    if (stored.index.findNode(child)) ++listed;
  }
  EXPECT_LT(listed, children.size());
  EXPECT_GT(stored.volume.internalFreeSpace(), freeBefore);
}

TEST_F(OIDIndexTest, BruteForceFindsEveryEntryOfASoundTree) {
  IndexedVolume stored(path());
  std::vector<JtOIDRefBase> parts = internParts(stored.index, 1500);
  for (const JtOIDRefBase& part : parts) EXPECT_EQ(stored.index.findBruteForce(part.oid()), part.info());
  // A miss in a sound tree is an ordinary answer: null, with no error logged.
  OID stranger;
  stranger.generate();
  EXPECT_EQ(stored.index.findBruteForce(stranger), nullptr);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(OIDIndexTest, ADamagedMasterIndexFailsTheOpenAndTheFileStaysAsItWas) {
  {
    IndexedVolume stored(path());
    internParts(stored.index, 10);
    stored.index.flush();
    stored.volume.flush();
  }
  unsigned int size = 0;
  unsigned int position = 0;
  {
    // Opens the volume without an index, just to learn where the root lies and how long it is. The
    // block closes it again before the file is rewritten from outside.
    Volume volume(String(path().c_str()));
    ASSERT_EQ(volume.open(), 0u);
    position = volume.getRootPosition(String("masterIndex"), size);
    ASSERT_NE(position, 0u);
  }
  std::string bytes = fileBytes(path());
  // Flips bits in the middle of the root's data and leaves the length of the file alone. XOR with
  // a nonzero mask changes the byte whatever it was.
  bytes[position + size / 2] ^= 0x5A;
  {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  {
    IndexedVolume damaged(path());
    EXPECT_EQ(damaged.openResult, 0x80040004u);
    EXPECT_FALSE(damaged.volume.isOpen());
    // The index object still exists after the refused open. Flushing it, and destroying it at the
    // end of the block, must not write to the file, which is why the bytes are compared after the
    // block.
    damaged.index.flush();
  }
  EXPECT_EQ(fileBytes(path()), bytes);
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, "corrupt object index"));
}

// In contrast to a damaged master index, which fails the open, a bad class name root costs only
// the name index: the error is logged, classNameIndex() stays invalid and the volume opens.
TEST_F(OIDIndexTest, AClassNameRootWithoutAReferenceIsReportedAndTheOpenGoesOn) {
  {
    IndexedVolume stored(path());
    DStream stream;
    // The root that gets written holds a null OID in place of a reference to a stored name index.
    stream.put(OID::nullOID());
    ASSERT_NE(stored.index.writeRoot(stream, String("classNameIndex")), 0u);
  }
  IndexedVolume reopened(path());
  EXPECT_EQ(reopened.openResult, 0u);
  EXPECT_FALSE(reopened.index.classNameIndex().valid());
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, "Failed to restore classNameIndex"));
}

TEST_F(OIDIndexTest, AReferenceFieldIsWrittenAsItsOidAndResolvedThroughTheIndex) {
  IndexedVolume stored(path());
  std::vector<JtOIDRefBase> parts = internParts(stored.index, 2);
  DStream stream;
  // Gives the stream the index that turns the OID back into a reference when the field is
  // restored. The restored field must equal the original reference, not just carry the same OID.
  stream.mIndex(&stored.index);
  ASSERT_EQ(displaceGenericOp(stream, '@', &parts[1], sizeof(JtOIDRefBase)), 0u);
  DStream expected;
  expected.put(parts[1].oid());
  EXPECT_EQ(StoreTest::bytesOf(stream), StoreTest::bytesOf(expected));
  JtOIDRefBase field;
  ASSERT_EQ(restoreGenericOp(stream, '@', &field, sizeof field), 0u);
  EXPECT_EQ(field, parts[1]);
}

// Interning a class description does more than interning a part: it moves the description to the
// OID of its class, creates the name index if there is none yet, and files the description there
// by name.
TEST_F(OIDIndexTest, AClassDescriptionIsFiledByNameInTheClassNameIndex) {
  JtMetaObject* described = JdpTest::describeClass("IdxDescribed", nullptr, {{"count", "I", 0}});
  JtMetaObject* copy = described->clone(nullptr);
  const JtOIDRefBase description(copy->self());
  // Taken before interning, to show below that the clone had a different OID at first and got the
  // one of the described class through intern.
  const OID firstOid = description.oid();
  {
    IndexedVolume stored(path());
    EXPECT_FALSE(stored.index.classNameIndex().valid());
    ASSERT_TRUE(stored.index.intern(description, copy->knownMeta()));
    ASSERT_TRUE(stored.index.classNameIndex().valid());
    EXPECT_EQ(stored.index.classNameIndex()->order(), 120u);
    EXPECT_TRUE(stored.index.classNameIndex().isInterned());
    EXPECT_TRUE(description.oid().isMetaOID());
    EXPECT_NE(description.oid(), firstOid);
    EXPECT_EQ(description.oid(), described->oid());
    EXPECT_EQ(stored.index.findClassByName(String("IdxDescribed")), description);
    EXPECT_FALSE(stored.index.findClassByName(String("IdxMissing")).valid());
    EXPECT_EQ(std::string(description.nameString()), "IdxDescribed");
    stored.index.flush();
  }
  // The reference was declared outside the block and outlives the index. Once the index is gone,
  // it must no longer count as interned.
  EXPECT_FALSE(description.isInterned());
  IndexedVolume reopened(path());
  ASSERT_EQ(reopened.openResult, 0u);
  ASSERT_TRUE(reopened.index.classNameIndex().valid());
  const JtOIDRef<JtMetaObject> found = reopened.index.findClassByName(String("IdxDescribed"));
  ASSERT_TRUE(found.valid());
  EXPECT_EQ(found.oid(), described->oid());
  // Removing the description from the index must take its name out of the name index too, or the
  // lookup by name would still lead to it.
  EXPECT_TRUE(reopened.index.remove(found));
  EXPECT_FALSE(reopened.index.findClassByName(String("IdxDescribed")).valid());
  EXPECT_TRUE(log_.warnings->lines.empty());
}

// Both clones describe the same class, so both end up with the same OID. The second one has
// already been given that OID when it is refused, which is why it equals the first one's
// afterwards although it is not interned.
TEST_F(OIDIndexTest, ASecondCopyOfAHeldDescriptionIsRefused) {
  JtMetaObject* described = JdpTest::describeClass("IdxTwice", nullptr, {{"count", "I", 0}});
  const JtOIDRefBase first(described->clone(nullptr)->self());
  const JtOIDRefBase second(described->clone(nullptr)->self());
  IndexedVolume stored(path());
  ASSERT_TRUE(stored.index.intern(first, described->knownMeta()));
  EXPECT_FALSE(stored.index.intern(second, described->knownMeta()));
  EXPECT_FALSE(second.isInterned());
  EXPECT_EQ(second.oid(), first.oid());
  EXPECT_EQ(stored.index.findClassByName(String("IdxTwice")), first);
  // Walks the tree itself and counts, because a lookup by key would show one entry even if the
  // refused copy had left a duplicate beside it.
  uint32_t entries = 0;
  for (BTreeCursor<OID, JtOIDiRef, 0> cursor(stored.index.tree(), true); cursor.valid(); cursor.step(1)) {
    if (cursor.key() == first.oid()) ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(OIDIndexTest, BruteForceReportsMisorderedKeysAndStillFindsTheEntry) {
  IndexedVolume stored(path());
  std::vector<JtOIDRefBase> parts = internParts(stored.index, 5);
  JtProtector<OIDIndexNode> top(stored.index.tree().top().demand());
  ASSERT_EQ(top->keyCount(), 5u);
  // Swaps entries 1 and 2 with their values, so that each key still belongs to its record and only
  // the order is wrong. Index 2 is then the first key that does not follow its predecessor, which
  // is the position the error names.
  const OID second = top->keys()[1];
  top->keys()[1] = top->keys()[2];
  top->keys()[2] = second;
  const JtOIDiRef secondValue = top->values()[1];
  top->values()[1] = top->values()[2];
  top->values()[2] = secondValue;
  EXPECT_EQ(stored.index.findBruteForce(second), secondValue.info());
  ASSERT_EQ(log_.errors->lines.size(), 1u);
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, "BTreeNode, key 2 out of order!"));
  // Puts both pairs back in order before the end of the test, so that the closing of the volume
  // works on a sound node.
  top->keys()[2] = top->keys()[1];
  top->keys()[1] = second;
  top->values()[2] = top->values()[1];
  top->values()[1] = secondValue;
}

namespace {

// The records of one entry as a test compares them.
struct EntryFacts {
  OID oid;
  unsigned int pos = 0;
  unsigned int size = 0;
  bool operator==(const EntryFacts& other) const {
    return oid == other.oid && pos == other.pos && size == other.size;
  }
};

EntryFacts factsOf(const OIDInfo* record) {
  EntryFacts facts;
  // A null record gives position 0 and size 0, so a missing entry compares as different from a
  // stored one instead of being dereferenced.
  if (record) facts = {record->oid(), record->pPos(), record->pSize()};
  return facts;
}

// Every entry in cursor order, loading every node.
std::vector<EntryFacts> entriesInOrder(OIDIndex& index) {
  std::vector<EntryFacts> entries;
  for (BTreeCursor<OID, JtOIDiRef, 0> cursor(index.tree(), true); cursor.valid(); cursor.step(1)) {
    // Also checks that each record belongs to the key it is listed under, which matters for nodes
    // that build their records from the keys when reached.
    EXPECT_EQ(cursor.key(), cursor.value().info()->oid());
    entries.push_back(factsOf(cursor.value().info()));
  }
  return entries;
}

// One volume file and its index, closed and opened again on demand.
class ReopenableIndex {
 public:
  explicit ReopenableIndex(std::string path) : path_(std::move(path)) { reopen(); }

  OIDIndex& index() { return stored_->index; }
  Volume& volume() { return stored_->volume; }
  void reopen() {
    // The old volume must be closed before the new one opens the same file. Assigning the result
    // of make_unique alone would open the second while the first is still open. References got
    // from index() or volume() end here.
    stored_.reset();
    stored_ = std::make_unique<IndexedVolume>(path_);
    ASSERT_EQ(stored_->openResult, 0u);
  }

 private:
  std::string path_;
  std::unique_ptr<IndexedVolume> stored_;
};

// The index as an eager decoding holds it: every value of every node in memory built.
void buildEveryResidentValue(OIDIndex& index) {
  // Asking a node for its values builds all its records, and that effect is the purpose; the
  // result is dropped. The final false keeps the walk to nodes already in memory, whereas the true
  // in eagerFind loads the others as well.
  index.tree().walk([](OIDIndexNode& node, void*) { node.values(); }, nullptr, false);
}

// The eager answer: the entry found by the search over nodes whose values are all built.
OIDInfo* eagerFind(OIDIndex& index, const OID& oid) {
  index.tree().walk([](OIDIndexNode& node, void*) { node.values(); }, nullptr, true);
  return index.findBruteForce(oid);
}

int partValue(OIDInfo* record) {
  JtProtector<IndexedPart> part(JtOIDRefBase(record).demand());
  // The parts in this comparison hold values from 0 upwards, so -1 for an object that cannot be
  // loaded matches no expected value.
  return part.valid() ? part->value : -1;
}

}  // namespace

// Runs the same random operations on two copies of one volume and on a map that serves as the
// model. One index builds records when they are reached, the other is forced to build them all,
// and both must give the same entries, positions and sizes throughout.
TEST_F(OIDIndexTest, RecordsBuiltWhenReachedGiveTheAnswersOfRecordsBuiltWithTheirNodes) {
  const std::string lazyPath = folder_.file("lazy.j");
  const std::string eagerPath = folder_.file("eager.j");
  // The map is ordered by the tree's own comparison, so that walking it gives the keys in the
  // order in which the cursor lists them.
  std::map<OID, int, bool (*)(const OID&, const OID&)> model(
      [](const OID& a, const OID& b) { return BTreeEntryTraits<OID>::compare(a, b) < 0; });
  {
    IndexedVolume stored(lazyPath);
    for (const JtOIDRefBase& part : internParts(stored.index, 4000)) model[part.oid()] = partValue(part.info());
    stored.index.flush();
    ASSERT_EQ(stored.volume.flush(), 0u);
  }
  {
    // The second volume is a byte copy made after the first was closed. Interning twice would give
    // different OIDs, while the comparisons below need equal OIDs and equal positions in both
    // files.
    std::ifstream in(lazyPath, std::ios::binary);
    std::ofstream out(eagerPath, std::ios::binary);
    out << in.rdbuf();
  }
  ReopenableIndex lazy(lazyPath);
  ReopenableIndex eager(eagerPath);
  // The seed is fixed, so a failing step comes again with the same standard library, although the
  // OIDs are generated anew in each run.
  std::mt19937 random(27);
  int nextValue = 4000;
  auto anyOid = [&]() {
    auto chosen = model.begin();
    // Needs a model that is not empty, since size() - 1 would wrap around at 0. That holds: it
    // starts with 4000 entries, and 400 steps can remove at most 400.
    std::advance(chosen, std::uniform_int_distribution<size_t>(0, model.size() - 1)(random));
    return chosen->first;
  };
  for (int step = 0; step < 400; ++step) {
    // Of 100 possible draws, 45 find a known entry, 7 look for an unknown one, 18 add, 18 remove,
    // 5 compare the whole contents, 4 flush and 3 reopen. Adding and removing are equally likely,
    // so the size stays near 4000.
    const int action = std::uniform_int_distribution<int>(0, 99)(random);
    SCOPED_TRACE(::testing::Message() << "step " << step << ", action " << action);
    if (action < 45) {
      const OID oid = anyOid();
      OIDInfo* found = lazy.index().find(oid);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(factsOf(found), factsOf(eagerFind(eager.index(), oid)));
      EXPECT_EQ(found->metaRef().info(), IndexedPart::classKnownMeta().info());
      EXPECT_EQ(partValue(found), model[oid]);
    } else if (action < 52) {
      OID stranger;
      stranger.generate();
      EXPECT_EQ(lazy.index().find(stranger), nullptr);
      EXPECT_EQ(eagerFind(eager.index(), stranger), nullptr);
    } else if (action < 70) {
      IndexedPart* lazyPart = new IndexedPart;
      lazyPart->value = nextValue;
      const JtOIDRefBase lazyRef = lazyPart->self();
      ASSERT_TRUE(lazy.index().intern(lazyRef, IndexedPart::classKnownMeta()));
      // The lazy side creates its part first and so determines the OID. The blank passes that OID
      // on to the eager side's part, so that both indexes file the same key.
      JtRegBlank sameOid(lazyRef.oid());
      IndexedPart* eagerPart = new IndexedPart(&sameOid);
      eagerPart->value = nextValue;
      ASSERT_EQ(eagerPart->oid(), lazyRef.oid());
      ASSERT_TRUE(eager.index().intern(eagerPart->self(), IndexedPart::classKnownMeta()));
      model[lazyRef.oid()] = nextValue++;
    } else if (action < 88) {
      const OID oid = anyOid();
      EXPECT_TRUE(lazy.index().remove(JtOIDRefBase(lazy.index().find(oid))));
      EXPECT_TRUE(eager.index().remove(JtOIDRefBase(eagerFind(eager.index(), oid))));
      model.erase(oid);
      EXPECT_EQ(lazy.index().find(oid), nullptr);
    } else if (action < 93) {
      const std::vector<EntryFacts> lazyEntries = entriesInOrder(lazy.index());
      buildEveryResidentValue(eager.index());
      ASSERT_EQ(lazyEntries, entriesInOrder(eager.index()));
      ASSERT_EQ(lazyEntries.size(), model.size());
      auto expected = model.begin();
      for (size_t i = 0; i < lazyEntries.size(); ++i, ++expected) ASSERT_EQ(lazyEntries[i].oid, expected->first) << i;
    } else if (action < 97) {
      lazy.index().flush();
      eager.index().flush();
      EXPECT_EQ(lazy.volume().flush(), 0u);
      EXPECT_EQ(eager.volume().flush(), 0u);
    } else {
      lazy.reopen();
      eager.reopen();
    }
    // Nodes that this step loaded or created may still hold unbuilt records. Building them now
    // keeps the eager side eager before the next step.
    buildEveryResidentValue(eager.index());
  }
  // No flush is called here, so the last changes reach the files through the close inside reopen.
  // Everything compared afterwards comes from storage.
  lazy.reopen();
  eager.reopen();
  const std::vector<EntryFacts> lazyEntries = entriesInOrder(lazy.index());
  EXPECT_EQ(lazyEntries, entriesInOrder(eager.index()));
  for (const EntryFacts& entry : lazyEntries) {
    EXPECT_EQ(partValue(lazy.index().find(entry.oid)), model[entry.oid]);
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

namespace {

// A node of three entries whose records each hold an OID, a position and a size.
void fillNode(OIDIndexNode& node, unsigned int children) {
  // The records have positions 100 to 102 and sizes 10 to 12, numbers by which the tests recognise
  // them. The children, if asked for, are references to nothing.
  node.order(1020);
  for (unsigned int i = 0; i < 3; ++i) {
    OID oid;
    oid.generate();
    node.keys().add(oid);
    node.values().add(JtOIDiRef(new OIDInfo(oid, JtOIDRefBase(), 100 + i, 10 + i)));
  }
  for (unsigned int i = 0; i < children; ++i) node.children().add(JtOIDRef<OIDIndexNode>());
}

DStream packed(const OIDIndexNode& node) {
  DStream stream;
  EXPECT_EQ(node.pack(stream), 0u);
  // Rewinds the stream so that the caller can unpack from its beginning.
  stream.restart();
  return stream;
}

}  // namespace

TEST_F(OIDIndexTest, AStoredNodeBuildsEachRecordWhenReachedAndPacksTheSameBytes) {
  // The cast picks the constructor that takes a blank, here with no blank given.
  OIDIndexNode node(static_cast<JtRegBlank*>(nullptr));
  fillNode(node, 4);
  DStream image = packed(node);
  OIDIndexNode loaded(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(loaded.unpack(image), 0u);
  loaded.loaded();
  ASSERT_EQ(loaded.keyCount(), 3u);
  EXPECT_EQ(loaded.builtValue(0), nullptr);
  EXPECT_EQ(loaded.builtValue(2), nullptr);
  // Reaching record 2 must build that one alone: its position is 100 + 2, and record 0 is still
  // unbuilt on the next line.
  EXPECT_EQ(loaded.value(2).info()->pPos(), 102u);
  EXPECT_EQ(loaded.builtValue(0), nullptr);
  ASSERT_NE(loaded.builtValue(2), nullptr);
  // A leaf holds no child list, so its load size counts no child slot.
  EXPECT_EQ(loaded.loadSize(), 28u + (12 + 3 * 16) + (12 + 3 * 20) + 12);
  EXPECT_TRUE(loaded.isLeaf());
  EXPECT_EQ(loaded.childList().count(), 0u);
  // The node was packed with four empty child references and comes back as a leaf with no child
  // list, yet it must pack to the same bytes. Packing also builds what was left: record 0, unbuilt
  // until now, is expected to exist in the loop below.
  const DStream repacked = packed(loaded);
  EXPECT_EQ(std::string(repacked.data(), repacked.size()), std::string(image.data(), image.size()));
  for (unsigned int i = 0; i < 3; ++i) {
    ASSERT_NE(loaded.builtValue(i), nullptr);
    EXPECT_EQ(loaded.values()[i].info()->oid(), node.keys()[i]);
    EXPECT_EQ(loaded.values()[i].info()->pSize(), 10 + i);
  }
}

// The records' OIDs are not kept apart from the keys: each record comes back with its key, whether the node's
// keys share their machine number and time and wait packed, or not.
TEST_F(OIDIndexTest, EachRecordOfAStoredNodeComesBackWithItsKey) {
  OID first;
  first.generate();
  // One time unit earlier than `first`, so the second node's two keys differ in time, while those
  // of the first node differ only in their tick.
  const OID earlier(first.machineNum(), first.timeBits() - 1, first.tickBits());
  const std::vector<std::vector<OID>> nodes = {
      {first, OID(first.machineNum(), first.timeBits(), first.tickBits() + 1)},
      {earlier, OID(first.machineNum(), first.timeBits(), first.tickBits() + 2)}};
  for (const std::vector<OID>& keys : nodes) {
    OIDIndexNode node(static_cast<JtRegBlank*>(nullptr));
    node.order(1020);
    for (unsigned int i = 0; i < keys.size(); ++i) {
      node.keys().add(keys[i]);
      node.values().add(JtOIDiRef(new OIDInfo(keys[i], JtOIDRefBase(), 200 + i, 20 + i)));
    }
    DStream image = packed(node);
    OIDIndexNode loaded(static_cast<JtRegBlank*>(nullptr));
    ASSERT_EQ(loaded.unpack(image), 0u);
    image.restart();
    // Goes from the last entry to the first, so a record must be matched to its key by index and
    // not by the order of building. The condition tests before it decrements, which keeps the
    // unsigned counter from wrapping: for two keys it visits 1, then 0.
    for (unsigned int i = keys.size(); i-- > 0;) {
      EXPECT_EQ(loaded.value(i).info()->oid(), keys[i]);
      EXPECT_EQ(loaded.value(i).info()->pPos(), 200 + i);
    }
    const DStream repacked = packed(loaded);
    EXPECT_EQ(std::string(repacked.data(), repacked.size()), std::string(image.data(), image.size()));
  }
}

TEST_F(OIDIndexTest, StoredNodesCutShortAreRefused) {
  OIDIndexNode node(static_cast<JtRegBlank*>(nullptr));
  fillNode(node, 0);
  const DStream whole = packed(node);
  const std::string bytes(whole.data(), whole.size());
  // Tries every proper prefix, from the empty input to the one that lacks just the last byte.
  // Wherever the cut falls, inside a count, a key or a record, unpack must answer kCorrupt, each
  // time on a fresh node.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    DStream stream = StoreTest::streamOf(bytes.substr(0, cut));
    OIDIndexNode loaded(static_cast<JtRegBlank*>(nullptr));
    EXPECT_EQ(loaded.unpack(stream), DStream::kCorrupt) << cut;
  }
  EXPECT_FALSE(log_.errors->lines.empty());
}
