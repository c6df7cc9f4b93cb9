// The knowledge base's trees: runs of one relation in a connection tree (search lands on the run's first
// entry, the key form of remove takes one entry at a time, equal pairs stay adjacent), the split of a full
// node of order 1000, the object map found from either end, and the node flags after a reload.
#include "jkkb/kb_index_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "../../store/tests/store_files_support.h"
#include "../../store/tests/store_test_support.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_index.h"
#include "jkstore/store_state.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

typedef JtConnectionTree::Node ConnectionNode;
typedef JtObjectMapTree::Node MapNode;

// Makes test OIDs that differ only in their last part; num() reads that part back, so entries can
// be compared as small numbers. num() ignores the rest of the OID, so it also serves OIDs built
// with another middle part.
OID id(unsigned int n) { return OID(1, 0xD0000000u, n); }
unsigned int num(const OID& oid) { return oid.tickBits(); }

// Every entry in entry order, as (key, value) numbers.
template <class Tree>
std::vector<std::pair<unsigned int, unsigned int>> entries(Tree& tree) {
  std::vector<std::pair<unsigned int, unsigned int>> found;
  // Relies on the cursor starting at the first entry and turning invalid after the last, so an
  // empty tree gives an empty list.
  for (typename Tree::Cursor cursor(tree, true); cursor.valid(); cursor.step(1)) {
    found.emplace_back(num(cursor.key()), num(cursor.value()));
  }
  return found;
}

// The value of the entry that a search for the key from the top ends on; 0 when the key is absent.
template <class Tree, class Key>
unsigned int firstValueOf(Tree& tree, const Key& key) {
  // The cursor is reset so that the search starts from the top. As 0 stands for "absent", tests
  // must not store an entry whose value number is 0.
  typename Tree::Cursor cursor(tree, true);
  cursor.reset();
  return cursor.seek(key) ? num(cursor.value()) : 0;
}

TEST(ConnectionTree, ARunOfOneRelationIsSearchedFromItsFirstEntryAndRemovedOneAtATime) {
  // A small order spreads the run of relation 50 over several nodes.
  JtConnectionTree tree(4u);
  // Twelve values in mixed order, all under one key. Entries with equal keys are ordered by value,
  // so the run reads 1, 2, 3, 4, 6 and so on up to 17, whatever the order of insertion.
  const std::vector<unsigned int> values = {17, 3, 12, 8, 1, 15, 6, 10, 4, 13, 2, 9};
  for (unsigned int value : values) EXPECT_TRUE(tree.insert(OID2(id(50)), id(value)));
  // Keys on both sides of 50, two of them directly adjacent, show whether a search or removal
  // strays beyond the run. With them the tree holds 12 + 4 = 16 entries.
  for (unsigned int key : {49u, 51u, 20u, 80u}) EXPECT_TRUE(tree.insert(OID2(id(key)), id(1)));
  ASSERT_TRUE(tree.top().valid());
  EXPECT_EQ(tree.size(), 16u);

  std::vector<unsigned int> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  // Each round must find the smallest remaining value and then remove that very entry: first 1,
  // then 2, then 3. The search has to reach the start of the run even when equal keys also lie in
  // inner nodes, and must keep doing so while the nodes shrink.
  for (unsigned int expected : sorted) {
    EXPECT_EQ(firstValueOf(tree, OID2(id(50))), expected);
    EXPECT_TRUE(tree.remove(OID2(id(50))));
  }
  // The run is used up after twelve removals, so a thirteenth finds nothing and must leave the
  // neighbouring keys alone.
  EXPECT_FALSE(tree.remove(OID2(id(50))));
  const std::vector<std::pair<unsigned int, unsigned int>> rest = {{20, 1}, {49, 1}, {51, 1}, {80, 1}};
  EXPECT_EQ(entries(tree), rest);
}

TEST(ConnectionTree, AnEqualPairIsKeptTwiceAndAPairRemovalTakesOneCopy) {
  JtConnectionTree tree(4u);
  for (unsigned int value = 1; value <= 12; ++value) tree.insert(OID2(id(7)), id(value));
  // Find a pair that sits in an inner node, so that its copy goes to the rightmost leaf before it.
  JtProtector<ConnectionNode> top;
  tree.top().probe(top, true);
  ASSERT_TRUE(top.valid());
  ASSERT_FALSE(top->isLeaf());
  // The top is not a leaf, so its first entry is an inner one. Which value lands there depends on
  // how the nodes split, so the test reads it instead of assuming a number.
  const unsigned int inner = num(top->values()[0]);
  const unsigned int size = tree.size();
  EXPECT_TRUE(tree.insert(OID2(id(7)), id(inner)));
  EXPECT_EQ(tree.size(), size + 1);
  std::vector<std::pair<unsigned int, unsigned int>> expected;
  for (unsigned int value = 1; value <= 12; ++value) {
    expected.emplace_back(7, value);
    // The copy must come directly after its twin in entry order, although the two may sit in
    // different nodes.
    if (value == inner) expected.emplace_back(7, value);
  }
  EXPECT_EQ(entries(tree), expected);
  EXPECT_TRUE(tree.remove(OID2(id(7)), id(inner)));
  EXPECT_EQ(tree.size(), size);
  typename JtConnectionTree::Cursor cursor(tree, true);
  // One copy must survive the removal and still be found by key and value together.
  EXPECT_TRUE(cursor.seekEntry(OID2(id(7)), id(inner)));
}

TEST(ConnectionTree, TheThousandthConnectionSplitsTheTopNode) {
  JtConnectionTree tree(kKBTreeOrder);
  JtConnectionTree::NodeList emptied;
  // Removing from a tree without nodes returns false in both forms and reports no emptied node.
  EXPECT_FALSE(tree.remove(OID2(id(1)), &emptied));
  EXPECT_FALSE(tree.remove(OID2(id(1)), id(1), &emptied));
  EXPECT_EQ(emptied.count(), 0u);

  // Collects the nodes that an insert creates, so that the caller can store them. Inserts append
  // to the list: after 999 entries it still holds only the first node.
  JtConnectionTree::NodeList created;
  ASSERT_TRUE(tree.insert(OID2(id(1)), id(1), &created));
  ASSERT_EQ(created.count(), 1u);
  EXPECT_TRUE(created[0] == tree.top());
  const JtOIDRefBase first = tree.top();
  for (unsigned int n = 2; n <= 999; ++n) tree.insert(OID2(id(n)), id(n), &created);
  EXPECT_EQ(created.count(), 1u);
  {
    // The protector has a block of its own, so it lets go of the node before the next insert
    // splits it. A node of order 1000 is full at 999 keys.
    JtProtector<ConnectionNode> full;
    first.probe(full, true);
    EXPECT_EQ(full->keyCount(), 999u);
    EXPECT_TRUE(full->isLeaf());
  }

  // Starts an empty list so that the count below covers the split alone: one new sibling and one
  // new top.
  created = JtConnectionTree::NodeList();
  tree.insert(OID2(id(1000)), id(1000), &created);
  EXPECT_EQ(created.count(), 2u);
  JtProtector<ConnectionNode> top;
  tree.top().probe(top, true);
  ASSERT_TRUE(top.valid());
  EXPECT_FALSE(tree.top() == first);
  ASSERT_EQ(top->keyCount(), 1u);
  // With keys 1 to 1000 the middle entry 501 moves up, 1 to 500 go left and 502 to 1000 go right:
  // 500 + 1 + 499 = 1000 entries, none lost or doubled.
  EXPECT_EQ(num(top->keys()[0]), 501u);
  JtProtector<ConnectionNode> left;
  JtProtector<ConnectionNode> right;
  top->children()[0].probe(left, true);
  top->children()[1].probe(right, true);
  ASSERT_TRUE(left.valid() && right.valid());
  EXPECT_EQ(left->keyCount(), 500u);
  EXPECT_EQ(right->keyCount(), 499u);
  // The old node keeps the upper half and the new sibling takes the lower one, so a reference held
  // to the old node now leads to the right child.
  EXPECT_TRUE(top->children()[1] == first);
  EXPECT_EQ(num(left->keys()[0]), 1u);
  EXPECT_EQ(num(right->keys()[498]), 1000u);
  EXPECT_EQ(tree.size(), 1000u);
}

TEST(ObjectMapTree, EachEndOfAnAssociationFindsTheOther) {
  JtObjectMapTree map(kKBTreeOrder);
  const OID object = OID(1, 0x10000000u, 5);
  const OID concept = OID(1, 0xD0000000u, 9);
  const OID other = OID(1, 0x10000000u, 6);
  // An association is two entries, one for each direction. Both must be inserted and both removed,
  // as neither call touches the other direction; of three entries one is left at the end.
  map.insert(OID3(object), concept);
  map.insert(OID3(concept), object);
  map.insert(OID3(other), OID(1, 0xD0000000u, 10));
  EXPECT_EQ(firstValueOf(map, OID3(object)), 9u);
  EXPECT_EQ(firstValueOf(map, OID3(concept)), 5u);

  EXPECT_TRUE(map.remove(OID3(object)));
  EXPECT_TRUE(map.remove(OID3(concept)));
  EXPECT_EQ(firstValueOf(map, OID3(object)), 0u);
  EXPECT_EQ(firstValueOf(map, OID3(concept)), 0u);
  EXPECT_EQ(map.size(), 1u);
}

TEST(IndexTrees, KeysAreWrittenAsOIDsAndATreeBuiltBlankTakesTheStoredOrder) {
  StreamableOrderedVector<OID2> keys;
  keys.add(OID2(id(3)));
  keys.add(OID2(id(4)));
  DStream written;
  ASSERT_EQ(keys.pack(written), 0u);
  DStream asOIDs;
  // The expected form is the count followed by plain OIDs, so a vector of OID2 keys and one of
  // OIDs are written alike.
  asOIDs.put(2u);
  asOIDs.put(id(3));
  asOIDs.put(id(4));
  EXPECT_EQ(StoreTest::bytesOf(written), StoreTest::bytesOf(asOIDs));
  StreamableOrderedVector<OID2> read;
  ASSERT_EQ(read.unpack(asOIDs), 0u);
  ASSERT_EQ(read.count(), 2u);
  EXPECT_TRUE(read[1] == OID2(id(4)));

  JtConnectionTree tree(kKBTreeOrder);
  DStream stream;
  ASSERT_EQ(tree.pack(stream), 0u);
  JtStreamable* built = JtConnectionTree::builderFn();
  JtConnectionTree* blank = static_cast<JtConnectionTree*>(built);
  // A tree from the builder has order 0 and is not usable for inserts until unpack() has given it
  // the stored order.
  EXPECT_EQ(blank->order(), 0u);
  ASSERT_EQ(blank->unpack(stream), 0u);
  EXPECT_EQ(blank->order(), kKBTreeOrder);
  delete built;
}

class IndexTreeVolume : public ::testing::Test {
 protected:
  IndexTreeVolume() : state_(JtStoreState::theStoreState()) {}
  // Asks for volume 1 until no volume is left, so a test that stops early at a failed ASSERT
  // leaves none attached to the shared store state.
  ~IndexTreeVolume() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  // Stores the tree and its nodes in the volume, writes them, and lets them go from memory.
  template <class Tree>
  void store(Tree& tree, const typename Tree::NodeList& created, JtVolume* volume) {
    // Interns the nodes first and the tree last. Only nodes in `created` are stored, so the list
    // must cover every insert made. A failed ASSERT leaves just this helper, not the calling test.
    OIDIndex& index = *volume->index();
    for (uint32_t i = 0; i < created.count(); ++i) {
      ASSERT_TRUE(index.intern(created[i], Tree::Node::classKnownMeta()));
    }
    ASSERT_TRUE(index.intern(tree.JtStorableBase::self(), Tree::classKnownMeta()));
  }

  // The flags word that the node writes.
  template <class Node>
  unsigned int writtenFlags(Node& node) {
    DStream stream;
    EXPECT_EQ(node.pack(stream), 0u);
    unsigned int word = 0;
    EXPECT_EQ(stream.get(word), 0u);
    // The flags are the upper 16 bits of the first word written: a word of 0x00010001 gives 1.
    return word >> 16;
  }

  JtStoreState& state_;
  StoreTest::TempFolder folder_;
  StoreTest::LogCapture log_;
};

TEST_F(IndexTreeVolume, LoadedConnectionNodesMaySwapAndObjectMapNodesKeepTheirFlags) {
  const std::string path = folder_.file("trees.j");
  JtVolume* volume = nullptr;
  ASSERT_EQ(state_.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  OID connectionsOID;
  OID mapOID;
  {
    JtConnectionTree* connections = new JtConnectionTree(kKBTreeOrder);
    JtObjectMapTree* map = new JtObjectMapTree(kKBTreeOrder);
    // The OIDs are noted now because they are the only way back to the trees once the volume has
    // been detached and attached again.
    connectionsOID = connections->oid();
    mapOID = map->oid();
    JtConnectionTree::NodeList connectionNodes;
    JtObjectMapTree::NodeList mapNodes;
    connections->insert(OID2(id(1)), id(2), &connectionNodes);
    map->insert(OID3(id(1)), id(2), &mapNodes);
    JtProtector<ConnectionNode> fresh;
    connections->top().probe(fresh, false);
    // A newly created node may not be swapped out; the node loaded again below may, and it writes
    // flag 1. Object map nodes stay unswappable and write 0 even after loading.
    EXPECT_FALSE(fresh->swappable());
    store(*connections, connectionNodes, volume);
    store(*map, mapNodes, volume);
  }
  // Flushed before the detach so that the trees read below come from the file and not from objects
  // still in memory.
  state_.flush();
  ASSERT_TRUE(state_.detatchVol(volume));
  ASSERT_EQ(state_.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);

  JtOIDRefBase connectionsRef;
  state_.queryObject(connectionsOID, connectionsRef, nullptr);
  JtProtector<JtConnectionTree> connectionsBack(connectionsRef.demand());
  ASSERT_TRUE(connectionsBack.valid());
  JtProtector<ConnectionNode> connectionNode;
  connectionsBack->top().probe(connectionNode, true);
  ASSERT_TRUE(connectionNode.valid());
  EXPECT_TRUE(connectionNode->swappable());
  EXPECT_EQ(writtenFlags(*connectionNode), 1u);
  EXPECT_EQ(firstValueOf(*connectionsBack, OID2(id(1))), 2u);

  JtOIDRefBase mapRef;
  state_.queryObject(mapOID, mapRef, nullptr);
  JtProtector<JtObjectMapTree> mapBack(mapRef.demand());
  ASSERT_TRUE(mapBack.valid());
  JtProtector<MapNode> mapNode;
  mapBack->top().probe(mapNode, true);
  ASSERT_TRUE(mapNode.valid());
  EXPECT_FALSE(mapNode->swappable());
  EXPECT_EQ(writtenFlags(*mapNode), 0u);
  EXPECT_EQ(mapBack->order(), kKBTreeOrder);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines[0];
}

}  // namespace
