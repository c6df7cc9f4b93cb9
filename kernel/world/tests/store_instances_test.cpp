// The store's container instances as the world library uses them: their stream forms byte for byte, the
// interval set's merging and skipping on reading, the index node's order-and-flags word, the load sizes of
// an empty tree and a bare node, and a tree whose root is not resident destroyed without a load.
#include <gtest/gtest.h>

#include <string>

#include "jkstore/btree.h"
#include "jkstore/btree_node.h"
#include "jkstore/dstream.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/store_manager.h"
#include "jkworld/world.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The metadata name expected in the packed node below spells this type out as
// BTreeNode<OID,JtOIDiRef,0>, so a change of argument here needs the same change in that string.
typedef BTreeNode<OID, JtOIDiRef, 0> IndexNode;
typedef BTree<OID, JtOIDiRef, 0> IndexTree;

// Builds the expected form of a 32-bit value by hand: the letter i, then four bytes with the
// lowest first. tagged(20) is the letter followed by 0x14, 0, 0, 0. Shifting instead of copying
// memory keeps the result independent of the host's byte order.
std::string tagged(unsigned int value) {
  std::string out("i");
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Takes the bytes from the stream itself, so the comparisons using it check where an OID stands,
// while the null OID test pins the form. EXPECT is used because ASSERT cannot appear in a function
// that returns a value.
std::string oidBytes(const OID& oid) {
  DStream stream;
  EXPECT_EQ(stream.put(oid), 0u);
  return StoreTest::bytesOf(stream);
}

// A type name goes into the stream as the OID generated from its text, so the spelling has to
// match exactly, including the absence of spaces after commas.
std::string metaOf(const char* name) { return oidBytes(genWellKnownOid(String(name))); }

template <class T>
std::string packed(const T& object) {
  DStream stream;
  EXPECT_EQ(object.pack(stream), 0u);
  return StoreTest::bytesOf(stream);
}

TEST(WorldStoreInstances, AnOidIsTaggedAndItsWordsAreTaggedValues) {
  const std::string bytes = oidBytes(OID::nullOID());
  EXPECT_EQ(bytes, "@" + tagged(0) + tagged(0) + tagged(0));
}

TEST(WorldStoreInstances, AnEmptyVectorIsItsCountAlone) {
  StreamableVector<JtOIDiRef> refs;
  EXPECT_EQ(packed(refs), tagged(0));
  StreamableVector<JtOIDiRef> read;
  // The vector starts with one element, so a count of zero after reading shows that unpack
  // replaces the old contents and does not append to them.
  read.add(JtOIDiRef());
  DStream stream = StoreTest::streamOf(tagged(0));
  ASSERT_EQ(read.unpack(stream), 0u);
  EXPECT_EQ(read.count(), 0u);
}

TEST(WorldStoreInstances, TheNodeWritesItsWordParentAndVectorsByValue) {
  // The cast selects the constructor that takes a JtRegBlank pointer, which these tests use for an
  // object that unpack is to fill.
  IndexNode node(static_cast<JtRegBlank*>(nullptr));
  node.order(3);
  node.flags(1);
  EXPECT_TRUE(node.swappable());
  EXPECT_EQ(node.brand(), 349u);
  const OID key("0x1:0x2:0x3");
  node.keys().add(key);
  node.children().add(JtOIDRef<IndexNode>());
  // Order and flags share the first word: flags 1 in the upper half and order 3 in the lower give
  // 0x00010003. The null parent follows, then each vector as its metadata OID, its count and its
  // elements.
  const std::string expected = tagged(0x00010003u) + oidBytes(OID::nullOID()) +
                               metaOf("StreamableOrderedVector<OID>") + tagged(1) + oidBytes(key) +
                               metaOf("StreamableVector<JtOIDiRef>") + tagged(0) +
                               metaOf("StreamableVector<JtOIDRef<BTreeNode<OID,JtOIDiRef,0>>>") + tagged(1) +
                               oidBytes(OID::nullOID());
  const std::string bytes = packed(node);
  EXPECT_EQ(bytes, expected);

  IndexNode read(static_cast<JtRegBlank*>(nullptr));
  DStream stream = StoreTest::streamOf(bytes);
  ASSERT_EQ(read.unpack(stream), 0u);
  EXPECT_EQ(read.order(), 3u);
  EXPECT_EQ(read.flags(), 1u);
  ASSERT_EQ(read.keyCount(), 1u);
  EXPECT_TRUE(read.keys()[0] == key);

  // 0xFFFE sets all sixteen flag bits except bit 0, so a test for nonzero flags would wrongly
  // report the node as swappable.
  read.flags(0xFFFE);
  EXPECT_FALSE(read.swappable()) << "only bit 0 of the flags counts";
}

TEST(WorldStoreInstances, AChildTheStreamCannotResolveIsReadAsAnEmptyReference) {
  IndexNode node(static_cast<JtRegBlank*>(nullptr));
  node.order(4);
  node.keys().add(OID("0x1:0x2:0x3"));
  // This child is a live node that the test never interns in a volume. Its reference is valid when
  // packed but comes back invalid, and unpack still succeeds. The slot is kept, so the count stays
  // 2 and later children do not shift.
  JtOIDRef<IndexNode> child((new IndexNode(4u))->self());
  node.children().add(child);
  node.children().add(JtOIDRef<IndexNode>());
  DStream stream = StoreTest::streamOf(packed(node));
  IndexNode read(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(read.unpack(stream), 0u);
  ASSERT_EQ(read.children().count(), 2u);
  EXPECT_FALSE(read.children()[0].valid());
  EXPECT_FALSE(read.children()[1].valid());
}

TEST(WorldStoreInstances, TheTreeWritesItsOrderThenItsRoot) {
  IndexTree tree(5u);
  EXPECT_EQ(packed(tree), tagged(5) + oidBytes(OID::nullOID()));
  // The blank tree starts with order 0, so the 5 found after reading can only have come from the
  // stream.
  IndexTree read(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(read.order(), 0u);
  DStream stream = StoreTest::streamOf(packed(tree));
  ASSERT_EQ(read.unpack(stream), 0u);
  EXPECT_EQ(read.order(), 5u);
  EXPECT_FALSE(read.top().valid());
}

TEST(WorldStoreInstances, TheIntervalSetMergesTouchingIntervalsAndSkipsEmptyOnes) {
  SIntervalSet<unsigned int> set;
  set.add(0, 10);
  set.add(10, 20);
  EXPECT_EQ(packed(set), tagged(1) + tagged(0) + tagged(20));

  // The old interval 40 to 50 must vanish on reading. Of the four in the stream, 0 to 10 and 10 to
  // 20 touch and become 0 to 20, while 5 to 5 is empty and 30 to 25 runs backwards, so both are
  // skipped and the set packs with a count of 1.
  SIntervalSet<unsigned int> read;
  read.add(40, 50);
  DStream stream = StoreTest::streamOf(tagged(4) + tagged(0) + tagged(10) + tagged(10) + tagged(20) + tagged(5) +
                                       tagged(5) + tagged(30) + tagged(25));
  ASSERT_EQ(read.unpack(stream), 0u);
  EXPECT_EQ(packed(read), tagged(1) + tagged(0) + tagged(20));
}

TEST(WorldStoreInstances, LoadSizesOfAnEmptyTreeAndABareNode) {
  IndexTree tree(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(tree.loadSize(), 28u);
  IndexNode node(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(node.loadSize(), 64u);
}

// Kept at namespace scope because the hook is a plain function that can capture nothing. The test
// resets it just before the part it measures.
unsigned int demandLoads = 0;
void countDemandLoad(const JtOIDRefBase&, void*) { ++demandLoads; }

TEST(WorldStoreInstances, DestroyingATreeWhoseRootIsNotResidentLoadsAndDisplacesNothing) {
  StoreTest::LogCapture log;
  StoreTest::TempFolder folder;
  StoreTest::IndexedVolume volume(folder.file("tree.j"));
  ASSERT_EQ(volume.openResult & 0x80000000u, 0u);
  JtOIDRef<IndexNode> root((new IndexNode(4u))->self());
  JtOIDRef<IndexNode> child((new IndexNode(4u))->self());
  {
    // Both nodes are demanded and protected while they are linked in both directions. The inner
    // scope ends the protectors before the root is displaced.
    JtProtector<IndexNode> rootNode(root.demand());
    JtProtector<IndexNode> childNode(child.demand());
    rootNode->children().add(child);
    childNode->parent(root);
  }
  for (const JtOIDRefBase* node : {static_cast<const JtOIDRefBase*>(&root), static_cast<const JtOIDRefBase*>(&child)}) {
    JtOIDRefBase ref(*node);
    ASSERT_TRUE(volume.index.intern(ref, ref.meta()));
    ref.flush();
  }
  // These assertions fix the starting state: root out of memory, child still in it. With a
  // resident root, a count of zero loads would prove nothing.
  ASSERT_TRUE(root.info()->displace());
  ASSERT_FALSE(root.info()->resident());
  ASSERT_TRUE(child.info()->resident());

  JtStoreManager& manager = JtStoreManager::theStoreManager();
  // Installed after the setup, so the demands made while building the nodes are not counted. The
  // world's own hook is put back before the results are checked, so later tests do not run with
  // this one.
  manager.demandStartHook(&countDemandLoad);
  demandLoads = 0;
  {
    // The tree is destroyed at the end of this scope, while the counting hook is still installed.
    IndexTree tree(static_cast<JtRegBlank*>(nullptr));
    tree.top(root);
  }
  manager.demandStartHook(&JtWorld::onDemandStart);
  EXPECT_EQ(demandLoads, 0u);
  EXPECT_FALSE(root.info()->resident());
  EXPECT_TRUE(child.info()->resident());
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

}  // namespace
