/*
 * Runs the B-tree through insertion, removal, cursor movement, packing and loading on demand, and
 * compares the outcome with shapes worked out by hand or with a multimap model. Keys and values
 * are OIDs built from small numbers, so expected trees can be written as short bracket texts.
 * shape() prints what is in memory without loading, while Checker loads what it visits and
 * verifies the structure. Tests on StoredBTreeTest first write the nodes to a volume, then drop
 * them with tree.empty() and measure what an operation brings back. The load and resolve counters
 * keep running, so a test clears them just before the step it measures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/btree_node.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/store_manager.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

// The last argument selects the duplicate rule: the tests use the tree with 1 to keep equal key
// and value pairs and to search for the start of a run.
typedef BTree<OID, OID, 0> Tree;
typedef BTree<OID, OID, 1> MultiTree;
typedef Tree::Node Node;
typedef Tree::Cursor Cursor;
typedef Tree::NodeList NodeList;

// Machine and time are fixed at 1, so these keys sort by their tick alone and num() gets the
// number back.
OID id(unsigned int n) { return OID(1, 1, n); }
unsigned int num(const OID& oid) { return oid.tickBits(); }

// Pins a node only if it is already in memory; the false argument keeps the probe from loading it.
// Callers get an invalid protector for a null reference or an absent node.
template <class T>
JtProtector<typename T::Node> pinned(const JtOIDRefBase& ref) {
  JtProtector<typename T::Node> pin;
  ref.probe(pin, false);
  return pin;
}

// The resident part of a tree in a bracket form: "[[1 2] 3 [4]]"; keys print as their ticks, and as
// key:value when the value differs from the key.
template <class T>
std::string shapeOf(const JtOIDRefBase& ref) {
  JtProtector<typename T::Node> node = pinned<T>(ref);
  // A valid reference whose node is absent prints as "?", while a null one prints as nothing, so
  // leaves show keys without child marks.
  if (!node.valid()) return ref.valid() ? "?" : "";
  std::string text = "[";
  // The loop runs one past the last key because n keys separate n + 1 children; the break below
  // stops it after the last child.
  for (uint32_t i = 0; i <= node->keyCount(); ++i) {
    std::string child = i < node->children().count() ? shapeOf<T>(node->children()[i]) : "";
    if (!child.empty()) text += (text.size() > 1 ? " " : "") + child;
    if (i == node->keyCount()) break;
    text += text.size() > 1 ? " " : "";
    text += std::to_string(num(node->keys()[i]));
    if (!(node->values()[i] == node->keys()[i])) text += ":" + std::to_string(num(node->values()[i]));
  }
  return text + "]";
}

template <class T>
std::string shape(T& tree) {
  return shapeOf<T>(tree.top());
}

// Checks every rule of a fully resident tree: entries ascend by key then value, a node of n keys has n + 1
// children, leaves have null children and lie at one depth, parents are linked, fills lie between the
// minimum (below the top) and order - 1, and separators bound their subtrees. Empty on success.
template <class T>
class Checker {
 public:
  explicit Checker(T& tree) : tree_(tree) {
    // Integer division sets the smallest fill: order 9 gives 4 - 1 = 3 and order 1020 gives 509.
    // Order 4 gives 1, and lower results are raised to 1, so no node may be empty.
    const int fill = static_cast<int>(tree.order()) / 2 - 1;
    minimum_ = fill < 1 ? 1u : static_cast<unsigned int>(fill);
  }

  // Walks from the top and returns the first failure found. An empty tree passes. The caller's
  // list is appended to, not cleared, and with a null list the order of entries is not compared;
  // structure, fills and depths still are.
  std::string check(std::vector<std::pair<unsigned int, unsigned int>>* entries) {
    error_.clear();
    leafDepth_ = -1;
    entries_ = entries;
    if (tree_.top().valid()) visit(tree_.top(), JtOIDRefBase(), 0);
    return error_;
  }

 private:
  void fail(const std::string& text) {
    // Later failures are often consequences of the first, so only the first text is kept.
    if (error_.empty()) error_ = text;
  }

  // Visits a subtree in key order: child i, then entry i, then the last child. The expected parent
  // is handed down so that each node's own link can be compared with the path that led to it.
  void visit(const JtOIDRefBase& ref, const JtOIDRefBase& parent, int depth) {
    JtProtector<typename T::Node> node;
    // Here the probe may load, so a stored tree can be checked after its nodes were dropped;
    // checking leaves them in memory.
    ref.probe(node, true);
    if (!node.valid()) return fail("a node could not be had");
    const unsigned int count = node->keyCount();
    if (!(node->parent() == parent)) fail("parent link broken");
    if (node->values().count() != count) fail("value count differs");
    if (node->children().count() != count + 1) fail("child count is not key count + 1");
    if (count == 0) fail("empty node");
    // The top is exempt from the minimum: it has no parent and may hold a single key at any order.
    if (parent.valid() && count < minimum_) fail("underfull node");
    if (tree_.order() != 0 && count > tree_.order() - 1) fail("overfull node");
    const bool leaf = node->isLeaf();
    for (uint32_t i = 0; i < node->children().count(); ++i) {
      // All children of a leaf must be null and all children of an inner node valid, so equality
      // with the leaf flag is the error.
      if (node->children()[i].valid() == leaf) fail("leaf and inner children mixed");
    }
    if (leaf) {
      // The first leaf met sets the depth that later leaves must share; -1 means none has been met
      // yet.
      if (leafDepth_ < 0) leafDepth_ = depth;
      if (leafDepth_ != depth) fail("leaves at different depths");
    }
    for (uint32_t i = 0; i <= count && i < node->children().count(); ++i) {
      if (!leaf) visit(node->children()[i], ref, depth + 1);
      if (i == count) break;
      std::pair<unsigned int, unsigned int> entry(num(node->keys()[i]), num(node->values()[i]));
      if (entries_) {
        // Because entries arrive in tree order, comparing neighbours also proves that separators
        // bound their subtrees. Equal neighbours pass, as trees with duplicate pairs need.
        if (!entries_->empty() && entries_->back() > entry) fail("entries out of order");
        entries_->push_back(entry);
      }
    }
  }

  T& tree_;
  unsigned int minimum_;
  int leafDepth_ = -1;
  std::vector<std::pair<unsigned int, unsigned int>>* entries_ = nullptr;
  std::string error_;
};

// A new cursor already stands on the first entry, so no seek is needed. With demand false the walk
// covers only nodes in memory.
template <class T>
std::vector<std::pair<unsigned int, unsigned int>> walkForward(T& tree, bool demand) {
  std::vector<std::pair<unsigned int, unsigned int>> entries;
  for (typename T::Cursor cursor(tree, demand); cursor.valid(); cursor.step(1)) {
    entries.emplace_back(num(cursor.key()), num(cursor.value()));
  }
  return entries;
}

// Collects entries from greatest to smallest and returns them reversed, so the result can be
// compared directly with walkForward().
template <class T>
std::vector<std::pair<unsigned int, unsigned int>> walkBackward(T& tree) {
  std::vector<std::pair<unsigned int, unsigned int>> entries;
  typename T::Cursor cursor(tree, true);
  cursor.reset();
  // An empty tree leaves no node to pin, so this return must come before the key count is read.
  if (!cursor.valid()) return entries;
  // The cursor stands on the top node after reset(). Its index is moved to the last key there so
  // that last() goes down to the greatest entry of the tree.
  cursor.index(pinned<T>(cursor.node())->keyCount() - 1);
  for (cursor.last(); cursor.valid(); cursor.step(-1)) entries.emplace_back(num(cursor.key()), num(cursor.value()));
  return std::vector<std::pair<unsigned int, unsigned int>>(entries.rbegin(), entries.rend());
}

// Each key is its own value, which is why shapes of these trees print bare keys.
void insertAll(Tree& tree, const std::vector<unsigned int>& keys) {
  for (unsigned int key : keys) tree.insert(id(key), id(key));
}

}  // namespace

TEST(BTreeTest, FirstInsertionMakesOneTopNodeAndReportsIt) {
  Tree tree(4);
  NodeList created;
  EXPECT_TRUE(tree.insert(id(10), id(10), &created));
  ASSERT_EQ(created.count(), 1u);
  EXPECT_EQ(created[0], tree.top());
  EXPECT_EQ(shape(tree), "[10]");
  EXPECT_EQ(pinned<Tree>(tree.top())->order(), 4u);
  EXPECT_TRUE(tree.modified());
}

// Order 4 allows three keys in a node. The fourth key splits 10 20 30 40 into 10 20, the separator
// 30 and 40.
TEST(BTreeTest, OrderFourSplitsRedistributesAndSplitsUnderAParent) {
  Tree tree(4);
  NodeList created;
  insertAll(tree, {10, 20, 30});
  tree.insert(id(40), id(40), &created);
  EXPECT_EQ(shape(tree), "[[10 20] 30 [40]]");
  ASSERT_EQ(created.count(), 2u);
  JtProtector<Node> top = pinned<Tree>(tree.top());
  // Only the left half and the new top are reported as created; the node that overflowed stays in
  // use as the right half.
  EXPECT_EQ(created[0], top->children()[0]);
  EXPECT_EQ(created[1], tree.top());
  // The pin is released before the table of cases builds trees of its own.
  top.invalidate();

  struct Case {
    std::vector<unsigned int> keys;
    const char* shape;
    unsigned int created;
  } cases[] = {
      // The right sibling holds 1 key: the node keeps 2, the sibling gets the separator and 1 key.
      {{11, 12}, "[[10 11] 12 [20 30 40]]", 0},
      // The last child overflows into its left sibling.
      {{41, 42, 43}, "[[10 20 30] 40 [41 42 43]]", 0},
      // Neither sibling has room: the node splits under its parent.
      {{41, 42, 43, 44}, "[[10 20 30] 40 [41 42] 43 [44]]", 1},
  };
  for (const Case& c : cases) {
    Tree sub(4);
    insertAll(sub, {10, 20, 30, 40});
    NodeList made;
    // The list is passed only for the case's own keys, so nodes made by the first split are not
    // counted.
    for (unsigned int key : c.keys) sub.insert(id(key), id(key), &made);
    EXPECT_EQ(shape(sub), c.shape);
    EXPECT_EQ(made.count(), c.created) << c.shape;
    EXPECT_EQ(Checker<Tree>(sub).check(nullptr), "") << c.shape;
  }
}

// No case here merges nodes, so the list of emptied nodes must stay empty. In the fourth case 40
// replaces 30 and leaves its leaf empty; 40 then moves down and 20 moves up, giving 5 10, 20 and
// 40.
TEST(BTreeTest, OrderFourRemovalsUseTheSuccessorAndRotate) {
  struct Case {
    std::vector<unsigned int> keys;
    std::vector<unsigned int> removed;
    const char* shape;
  } cases[] = {
      {{10, 20, 30, 40, 50}, {50}, "[[10 20] 30 [40]]"},         // a leaf keeps its minimum
      {{10, 20, 30, 40, 50}, {30}, "[[10 20] 40 [50]]"},         // an inner entry gives way to its successor
      {{10, 20, 30, 40}, {40}, "[[10] 20 [30]]"},                // one entry rotates from the left sibling
      {{10, 20, 30, 40, 5}, {30}, "[[5 10] 20 [40]]"},           // successor, then rotation from the left
      {{10, 20, 30, 40, 50}, {20, 10}, "[[30] 40 [50]]"},        // one entry rotates from the right sibling
  };
  for (const Case& c : cases) {
    Tree tree(4);
    insertAll(tree, c.keys);
    NodeList emptied;
    for (unsigned int key : c.removed) EXPECT_TRUE(tree.remove(id(key), id(key), &emptied));
    EXPECT_EQ(shape(tree), c.shape);
    EXPECT_EQ(emptied.count(), 0u) << c.shape;
    EXPECT_EQ(Checker<Tree>(tree).check(nullptr), "") << c.shape;
  }
}

// Both leaves hold one key, the minimum, so the sibling has nothing to lend and removal must
// merge. Removing 30 leaves 10 20 and removing 10 leaves 20 30; in both cases the left node
// survives and becomes the top.
TEST(BTreeTest, MergesReportTheRightNodeAndTheOldTopIsNotReported) {
  for (bool leftMerge : {true, false}) {
    Tree tree(4);
    insertAll(tree, {10, 20, 30, 40});
    tree.remove(id(40), id(40));
    ASSERT_EQ(shape(tree), "[[10] 20 [30]]");
    JtProtector<Node> top = pinned<Tree>(tree.top());
    // These references are taken before the removal because afterwards the tree no longer leads to
    // the right node or the old top.
    const JtOIDRefBase left = top->children()[0];
    const JtOIDRefBase right = top->children()[1];
    const JtOIDRefBase oldTop = tree.top();
    top.invalidate();
    NodeList emptied;
    const unsigned int removed = leftMerge ? 30 : 10;
    EXPECT_TRUE(tree.remove(id(removed), &emptied));
    EXPECT_EQ(shape(tree), leftMerge ? "[10 20]" : "[20 30]");
    ASSERT_EQ(emptied.count(), 1u);
    EXPECT_EQ(emptied[0], right);
    EXPECT_EQ(tree.top(), left);
    // The surviving node was a child until now, so its parent link must be cleared when it becomes
    // the top.
    EXPECT_FALSE(pinned<Tree>(tree.top())->parent().valid());
    EXPECT_FALSE(tree.top() == oldTop);
  }
}

// Removal by pair needs both key and value to match: 1 with 3 does not touch the entry 1 with 2.
// Removing the last entry drops the top node instead of leaving an empty one.
TEST(BTreeTest, RemovingTheLastEntryLeavesNoTopAndMissingPairsChangeNothing) {
  Tree tree(4);
  EXPECT_FALSE(tree.remove(id(1)));
  tree.insert(id(1), id(2));
  EXPECT_FALSE(tree.remove(id(1), id(3)));
  EXPECT_FALSE(tree.remove(id(2)));
  EXPECT_EQ(shape(tree), "[1:2]");
  EXPECT_TRUE(tree.remove(id(1), id(2)));
  EXPECT_FALSE(tree.top().valid());
  EXPECT_EQ(tree.size(), 0u);
}

TEST(BTreeTest, EqualKeysAreKeptInValueOrder) {
  Tree tree(4);
  // Values go in unsorted, and five equal keys exceed the three a node can hold, so the run must
  // keep its value order across nodes.
  for (unsigned int value : {7u, 3u, 5u, 9u, 1u}) tree.insert(id(4), id(value));
  tree.insert(id(2), id(2));
  tree.insert(id(6), id(6));
  EXPECT_EQ(walkForward(tree, true), (std::vector<std::pair<unsigned int, unsigned int>>{
                                         {2, 2}, {4, 1}, {4, 3}, {4, 5}, {4, 7}, {4, 9}, {6, 6}}));
  EXPECT_EQ(Checker<Tree>(tree).check(nullptr), "");
  Cursor cursor(tree, true);
  EXPECT_TRUE(cursor.seekEntry(id(4), id(7)));
  EXPECT_EQ(num(cursor.value()), 7u);
  // 8 falls between the stored values 7 and 9, so an exact search has to fail although the key
  // exists.
  EXPECT_FALSE(cursor.seekEntry(id(4), id(8)));
}

// A full node holds 1019 keys. With one more there are 1020: 510 stay left, key 511 goes up, and
// 509 go right, which is exactly the minimum for this order.
TEST(BTreeTest, OrderOneThousandTwentySplitsIntoFiveHundredTenAndFiveHundredNine) {
  Tree tree(1020);
  for (unsigned int key = 1; key <= 1019; ++key) tree.insert(id(key), id(key));
  EXPECT_EQ(pinned<Tree>(tree.top())->keyCount(), 1019u);
  NodeList created;
  tree.insert(id(1020), id(1020), &created);
  JtProtector<Node> top = pinned<Tree>(tree.top());
  ASSERT_EQ(top->keyCount(), 1u);
  EXPECT_EQ(num(top->keys()[0]), 511u);
  EXPECT_EQ(pinned<Tree>(top->children()[0])->keyCount(), 510u);
  EXPECT_EQ(pinned<Tree>(top->children()[1])->keyCount(), 509u);
  EXPECT_EQ(created.count(), 2u);
}

// Strides longer than a node make one step cross several nodes. With stride 7 the forward walk
// meets 1, 8, 15, 22, 29 and 36, then ends.
TEST(BTreeTest, CursorStepsByManyEntriesBothWays) {
  Tree tree(4);
  for (unsigned int key = 1; key <= 40; ++key) tree.insert(id(key), id(key));
  for (int stride : {1, 2, 3, 7}) {
    Cursor cursor(tree, true);
    unsigned int expected = 1;
    for (; cursor.valid(); cursor.step(stride), expected += stride) EXPECT_EQ(num(cursor.key()), expected);
    // This shows that the cursor ended because the keys ran out, not because a step failed early.
    EXPECT_GT(expected, 40u);
    cursor.reset();
    ASSERT_TRUE(cursor.seek(id(40)));
    for (expected = 40; cursor.valid(); cursor.step(-stride), expected -= stride) {
      EXPECT_EQ(num(cursor.key()), expected);
    }
    // The counter is unsigned and wraps below zero, so it is read as signed: with stride 7 it goes
    // from 5 to -2.
    EXPECT_LT(static_cast<int>(expected), 1);
  }
  Cursor cursor(tree, true);
  // Stepping back from the first entry ends the cursor. An ended cursor gives null keys and
  // values, and setValue() on it must be harmless.
  cursor.step(-1);
  EXPECT_FALSE(cursor.valid());
  EXPECT_FALSE(cursor.key().valid());
  EXPECT_FALSE(cursor.value().valid());
  cursor.setValue(id(3));
}

TEST(BTreeTest, SetValueChangesTheEntryAndMarksTheNode) {
  Tree tree(4);
  insertAll(tree, {1, 2, 3, 4, 5});
  Cursor cursor(tree, true);
  cursor.reset();
  ASSERT_TRUE(cursor.seek(id(4)));
  JtOIDRefBase node = cursor.node();
  // The mark is cleared first, so that finding it set afterwards can only be the work of
  // setValue().
  node.modified(false);
  cursor.setValue(id(99));
  EXPECT_TRUE(node.modified());
  EXPECT_EQ(shape(tree), "[[1 2] 3 [4:99 5]]");
}

// Applies the same random operations to the tree and to a multimap, and compares them after each
// step. About half of the steps insert, three in ten remove, and the rest search for an exact
// pair.
TEST(BTreeTest, RandomOperationsMatchAMultimap) {
  for (unsigned int order : {4u, 5u, 6u, 9u, 32u}) {
    // The seed depends only on the order, so a failure repeats with the same sequence and the
    // printed order and step locate it.
    std::mt19937 random(order * 7919u);
    Tree tree(order);
    std::multimap<unsigned int, unsigned int> model;
    std::uniform_int_distribution<unsigned int> keyOf(1, 60);
    std::uniform_int_distribution<unsigned int> valueOf(1, 8);
    std::uniform_int_distribution<int> operation(0, 9);
    Checker<Tree> checker(tree);
    for (int stepNumber = 0; stepNumber < 2500; ++stepNumber) {
      const unsigned int key = keyOf(random);
      const unsigned int value = valueOf(random);
      auto range = model.equal_range(key);
      // Finds the exact pair among equal keys in the model; reaching the end of the range means it
      // is absent.
      auto pair = range.first;
      while (pair != range.second && pair->second != value) ++pair;
      const bool present = pair != range.second;
      const int op = operation(random);
      if (op < 5) {
        // A pair already present is skipped, because trees of this kind are tested here without
        // duplicate pairs.
        if (!present) {
          EXPECT_TRUE(tree.insert(id(key), id(value)));
          model.emplace(key, value);
        }
      } else if (op < 7) {
        EXPECT_EQ(tree.remove(id(key), id(value)), present);
        if (present) model.erase(pair);
      } else if (op < 8) {
        // Removal by key alone must take the entry that seek() meets. The value is noted first,
        // and that same pair is erased from the model, so taking a different one shows up in the
        // comparison below.
        Cursor cursor(tree, true);
        cursor.reset();
        const bool found = cursor.seek(id(key));
        ASSERT_EQ(found, range.first != range.second);
        if (found) {
          const unsigned int met = num(cursor.value());
          ASSERT_TRUE(tree.remove(id(key)));
          auto gone = range.first;
          while (gone != range.second && gone->second != met) ++gone;
          ASSERT_NE(gone, range.second);
          model.erase(gone);
        } else {
          EXPECT_FALSE(tree.remove(id(key)));
        }
      } else {
        Cursor cursor(tree, true);
        EXPECT_EQ(cursor.seekEntry(id(key), id(value)), present);
        if (present) {
          EXPECT_EQ(num(cursor.value()), value);
        }
      }
      std::vector<std::pair<unsigned int, unsigned int>> entries;
      ASSERT_EQ(checker.check(&entries), "") << "order " << order << " step " << stepNumber;
      ASSERT_EQ(entries.size(), model.size());
      std::vector<std::pair<unsigned int, unsigned int>> expected(model.begin(), model.end());
      // A multimap keeps equal keys in order of insertion, while the tree orders them by value, so
      // the model's copy is sorted by both.
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(entries, expected);
      // Full cursor walks in both directions are made only every hundredth step to keep the test
      // quick.
      if (stepNumber % 100 == 0) {
        ASSERT_EQ(walkForward(tree, true), entries);
        ASSERT_EQ(walkBackward(tree), entries);
        ASSERT_EQ(tree.size(), model.size());
      }
    }
  }
}

// Where several entries share a key, seek() must land on the smallest value, and removal by key
// must take that same entry.
TEST(BTreeTest, MultiTreesKeepEqualPairsAndSearchTheRunStart) {
  MultiTree tree(4);
  for (unsigned int value : {5u, 1u, 3u, 2u, 4u, 6u, 7u}) tree.insert(id(8), id(value));
  tree.insert(id(9), id(1));
  tree.insert(id(1), id(1));
  MultiTree::Cursor cursor(tree, true);
  cursor.reset();
  ASSERT_TRUE(cursor.seek(id(8)));
  EXPECT_EQ(num(cursor.value()), 1u);
  const unsigned int before = tree.size();
  ASSERT_TRUE(cursor.seekEntry(id(8), id(3)));
  // The pair 8 with 3 exists already; a second insertion must add an entry and not replace the
  // first.
  tree.insert(id(8), id(3));
  EXPECT_EQ(tree.size(), before + 1);
  EXPECT_EQ(Checker<MultiTree>(tree).check(nullptr), "");
  std::vector<std::pair<unsigned int, unsigned int>> expected = {{1, 1}, {8, 1}, {8, 2}, {8, 3}, {8, 3},
                                                                 {8, 4}, {8, 5}, {8, 6}, {8, 7}, {9, 1}};
  EXPECT_EQ(walkForward(tree, true), expected);
  // Each removal uncovers the next value of the run, and 3 appears twice because it was inserted
  // twice. Once the run is gone, only 1 and 9:1 remain.
  for (unsigned int value : {1u, 2u, 3u, 3u, 4u, 5u, 6u, 7u}) {
    MultiTree::Cursor first(tree, true);
    first.reset();
    ASSERT_TRUE(first.seek(id(8)));
    EXPECT_EQ(num(first.value()), value);
    EXPECT_TRUE(tree.remove(id(8)));
  }
  EXPECT_FALSE(tree.remove(id(8)));
  EXPECT_EQ(shape(tree), "[1 9:1]");
}

TEST(BTreeTest, ACopySharesTheNodesAndItsEndLeavesThemToTheOriginal) {
  // Copies share the record, so the original is held by a reference as stored objects are.
  Tree* tree = new Tree(4);
  JtOIDRefBase reference(tree->JtStorableBase::self());
  for (unsigned int key = 1; key <= 30; ++key) tree->insert(id(key), id(key));
  Tree* copy = new Tree(*tree);
  EXPECT_EQ(copy->top(), tree->top());
  EXPECT_EQ(copy->order(), 4u);
  // Deleting the copy must leave the shared nodes alone; the check that follows still walks all 30
  // entries through the original.
  delete copy;
  std::vector<std::pair<unsigned int, unsigned int>> entries;
  EXPECT_EQ(Checker<Tree>(*tree).check(&entries), "");
  EXPECT_EQ(entries.size(), 30u);
  reference.invalidate();
}

TEST(BTreeTest, StoredFormsRoundTrip) {
  StoreTest::LogCapture log;
  Tree tree(4);
  insertAll(tree, {1, 2, 3, 4});
  JtProtector<Node> top = pinned<Tree>(tree.top());
  // The flag is set so that the stored word has something besides the order: 0x10004 is 1 << 16
  // combined with order 4. After unpacking, swappable() must be true.
  top->flags(1);
  DStream stream;
  ASSERT_EQ(top->pack(stream), 0u);
  stream.restart();
  unsigned int word = 0;
  ASSERT_EQ(stream.get(word), 0u);
  EXPECT_EQ(word, 0x10004u);
  // Reading the first word moved the stream on, so it is rewound before the whole node is
  // unpacked.
  stream.restart();
  Node copy(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(copy.unpack(stream), 0u);
  EXPECT_EQ(copy.order(), 4u);
  EXPECT_TRUE(copy.swappable());
  EXPECT_EQ(copy.brand(), 349u);
  ASSERT_EQ(copy.keyCount(), 1u);
  EXPECT_EQ(num(copy.keys()[0]), 3u);
  EXPECT_EQ(copy.children().count(), 2u);
  // One key, one value and two children: 28 + 28 + 24 + 20 = 100. The stored tree's size below
  // adds another 28 to that of its top node.
  EXPECT_EQ(copy.loadSize(), 28u + (12 + 1 * 16) + (12 + 1 * 12) + (12 + 2 * 4));

  DStream treeStream;
  ASSERT_EQ(tree.pack(treeStream), 0u);
  treeStream.restart();
  Tree restored(static_cast<JtRegBlank*>(nullptr));
  // The order is 0 until unpack() reads it from the stream.
  EXPECT_EQ(restored.order(), 0u);
  ASSERT_EQ(restored.unpack(treeStream), 0u);
  EXPECT_EQ(restored.order(), 4u);
  EXPECT_STREQ(Tree::thisClassName(), "BTree<OID,OID,0>");
  EXPECT_STREQ(Node::thisClassName(), "BTreeNode<OID,OID,0>");
  EXPECT_EQ(tree.loadSize(), 28u + top->loadSize());
}

// A leaf holds no child list; it stores one null child per key plus one, and shows them through children().
TEST(BTreeTest, LeavesHoldNoChildListAndStoreANullChildPerKeyPlusOne) {
  Tree tree(8);
  insertAll(tree, {1, 2, 3});
  JtProtector<Node> top = pinned<Tree>(tree.top());
  ASSERT_TRUE(top->isLeaf());
  EXPECT_EQ(top->childList().count(), 0u);
  DStream held;
  ASSERT_EQ(top->pack(held), 0u);
  held.restart();
  Node copy(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(copy.unpack(held), 0u);
  EXPECT_EQ(copy.childList().count(), 0u);
  // Three keys and values and an empty child list: 28 + 60 + 48 + 12 = 148. The null children are
  // part of the stored bytes but add nothing to the size in memory.
  EXPECT_EQ(copy.loadSize(), 28u + (12 + 3 * 16) + (12 + 3 * 12) + 12);
  // Asking for children() builds a list of four null references. Packing afterwards must give the
  // same bytes as packing without the list.
  ASSERT_EQ(top->children().count(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(top->children()[i].valid());
  DStream shown;
  ASSERT_EQ(top->pack(shown), 0u);
  EXPECT_EQ(std::string(shown.data(), shown.size()), std::string(held.data(), held.size()));
  // The next insertion must drop the list that children() built. Four keys fit easily at order 8,
  // so the pinned node is still the top.
  insertAll(tree, {4});
  EXPECT_EQ(top->childList().count(), 0u);
}

namespace {

// Comparisons promise only a sign, so their results are reduced to -1, 0 or 1 before they are
// matched.
int sign(int order) { return (order > 0) - (order < 0); }

std::string packedBytes(const Node& node) {
  DStream stream;
  EXPECT_EQ(node.pack(stream), 0u);
  return std::string(stream.data(), stream.size());
}

}  // namespace

// A loaded node keeps keys of one machine and time packed and others built: either way its searches, values,
// load size and stored bytes are those of the node with every key built.
TEST(BTreeTest, ALoadedNodeComparesItsKeysInPlaceAsItsBuiltKeysWouldAndPacksTheSameBytes) {
  // The first, fourth and fifth lists share one machine and time and can stay packed; the second
  // mixes times and the third mixes machines. The tick 0xFFFFFFFE checks that ticks compare as
  // unsigned numbers.
  std::vector<std::vector<OID>> nodes = {
      {OID(3, 7, 1), OID(3, 7, 2), OID(3, 7, 90), OID(3, 7, 0xFFFFFFFEu)},
      {OID(3, 7, 1), OID(3, 7, 2), OID(3, 8, 0)},
      {OID(2, 7, 5), OID(3, 7, 1)},
      {OID(3, 7, 4)},
      {}};
  // Fills the empty last list with 40 keys, 2, 5, 8 and so on up to 119, so a search has more than
  // a few steps to make.
  for (unsigned int tick = 2; tick < 120; tick += 3) nodes.back().push_back(OID(3, 7, tick));
  for (const std::vector<OID>& keys : nodes) {
    Node node(8);
    for (const OID& key : keys) {
      node.keys().add(key);
      node.values().add(OID(9, 9, key.tickBits()));
    }
    const std::string bytes = packedBytes(node);
    DStream image = StoreTest::streamOf(bytes);
    DStream again = StoreTest::streamOf(bytes);
    Node loaded(static_cast<JtRegBlank*>(nullptr));
    Node built(static_cast<JtRegBlank*>(nullptr));
    ASSERT_EQ(loaded.unpack(image), 0u);
    ASSERT_EQ(built.unpack(again), 0u);
    const unsigned int loadedSize = loaded.loadSize();
    // The call is made for its effect: it builds the keys of this copy, while the other copy stays
    // as loaded.
    built.keys();
    EXPECT_EQ(loadedSize, built.loadSize());
    ASSERT_EQ(loaded.keyCount(), keys.size());

    // The probes include ticks below, between and above the keys, as well as other machines and
    // times. The keys themselves are added next, so that hits are covered too.
    std::vector<OID> probes = {OID(3, 7, 0), OID(3, 7, 3), OID(3, 7, 61), OID(3, 7, 119), OID(3, 6, 9),
                               OID(3, 8, 1), OID(2, 9, 9), OID(4, 0, 0), OID(3, 7, 0xFFFFFFFFu)};
    probes.insert(probes.end(), keys.begin(), keys.end());
    bool oneMachineAndTime = true;
    for (const OID& key : keys) {
      oneMachineAndTime = oneMachineAndTime && key.machineNum() == 3 && key.timeBits() == 7;
    }
    for (const OID& probe : probes) {
      // 99 cannot be a right answer, since the longest list has 40 keys, so an index left unset is
      // noticed.
      unsigned int index = 99;
      bool found = false;
      ASSERT_EQ(loaded.locatePacked(probe, index, found), oneMachineAndTime);
      // When locatePacked() declines a mixed node, its index and found results have no meaning and
      // are not examined.
      if (!oneMachineAndTime) continue;
      // The expected index is the number of keys that sort before the probe. With keys 1, 2, 90
      // and 0xFFFFFFFE, a probe with tick 61 gives index 2 and is not found.
      const unsigned int before = static_cast<unsigned int>(
          std::count_if(keys.begin(), keys.end(), [&](const OID& key) { return key.compare(probe) > 0; }));
      EXPECT_EQ(index, before) << probe.asText();
      EXPECT_EQ(found, std::find(keys.begin(), keys.end(), probe) != keys.end()) << probe.asText();
    }
    for (unsigned int i = 0; i < keys.size(); ++i) {
      for (const OID& probe : probes) {
        EXPECT_EQ(sign(loaded.compareKey(i, probe)), sign(BTreeEntryTraits<OID>::compare(keys[i], probe)))
            << i << " " << probe.asText();
      }
      EXPECT_EQ(loaded.value(i), OID(9, 9, keys[i].tickBits()));
    }
    EXPECT_EQ(loaded.childList().count(), 0u);
    EXPECT_EQ(packedBytes(loaded), bytes);
    // This comes last because keys() builds the keys; the searches and the packing above had to
    // run on the node as loaded.
    for (unsigned int i = 0; i < keys.size(); ++i) EXPECT_EQ(loaded.keys()[i], keys[i]);
  }
}

namespace {

// Resolves node OIDs read from streams to the records the test keeps.
class NodeResolver : public JtReferenceResolver {
 public:
  OIDInfo* resolve(const OID& oid, OIDIndexable*) override {
    ++resolved;
    auto found = records.find(std::string(oid.asText()));
    return found == records.end() ? nullptr : found->second.info();
  }
  std::map<std::string, JtOIDRefBase> records;
  int resolved = 0;
};

// The callback has no argument for context, so the value to keep and the count of displaced nodes
// live in globals that each test sets.
unsigned int usedValue = 0;
int displacedCount = 0;
// Called with a value, it tells whether that value is unused; called with null, it reports that a
// node is being displaced. Only the node holding usedValue is therefore in use by its own entries.
bool unusedUnlessMarked(const OID* value) {
  if (!value) {
    ++displacedCount;
    return true;
  }
  return num(*value) != usedValue;
}

int loads = 0;
void countLoad(const JtOIDRefBase&, void*) { ++loads; }

}  // namespace

// Trees whose nodes are stored in a volume file of the test's own and loaded from it on demand.
class StoredBTreeTest : public ::testing::Test {
 protected:
  // The previous resolver is read before the new one is installed, so the destructor can put it
  // back. The destructor body runs before the members are destroyed, so the resolver is
  // uninstalled while it still exists.
  StoredBTreeTest()
      : volume_(folder_.file("btree.j")), previous_(JtReferenceResolver::installed()) {
    JtReferenceResolver::install(&resolver_);
    JtStoreManager::theStoreManager().demandStartHook(countLoad);
  }
  ~StoredBTreeTest() override {
    JtStoreManager::theStoreManager().demandStartHook(nullptr);
    JtReferenceResolver::install(previous_);
  }

  // Interns every node made into the volume's index and writes them all.
  void store(Tree& tree, const NodeList& created) {
    // A set top bit in the result marks a failed opening.
    ASSERT_EQ(volume_.openResult & 0x80000000u, 0u);
    for (uint32_t i = 0; i < created.count(); ++i) {
      // Interning comes before the record is filed, because the resolver looks nodes up by the OID
      // they are stored under.
      ASSERT_TRUE(volume_.index.intern(created[i], created[i].meta()));
      resolver_.records[std::string(created[i].oid().asText())] = created[i];
    }
    // The walk visits only nodes in memory, so the tree must be fully resident when it is stored.
    tree.walk([](Node& node, void*) { node.self().flush(); }, nullptr, false);
  }

  static void countNode(Node&, void* counter) { ++*static_cast<unsigned int*>(counter); }
  // Counts without loading, since the walk is told not to demand nodes; a measurement does not
  // disturb what it measures.
  unsigned int residentNodes(Tree& tree) {
    unsigned int count = 0;
    tree.walk(countNode, &count, false);
    return count;
  }

  StoreTest::LogCapture log_;
  // The folder must be declared before the volume, whose file path is taken from it during
  // construction.
  StoreTest::TempFolder folder_;
  StoreTest::IndexedVolume volume_;
  NodeResolver resolver_;
  JtReferenceResolver* previous_;
};

TEST_F(StoredBTreeTest, SearchesLoadOnlyTheNodesOnTheirPath) {
  Tree tree(4);
  NodeList created;
  for (unsigned int key = 1; key <= 80; ++key) tree.insert(id(key), id(key), &created);
  store(tree, created);
  created.purge();
  unsigned int height = 0;
  // Measures the height by going down the first children while the whole tree is still in memory.
  for (JtProtector<Node> node = pinned<Tree>(tree.top()); node.valid();) {
    ++height;
    node = node->isLeaf() ? JtProtector<Node>() : pinned<Tree>(node->children()[0]);
  }
  ASSERT_GE(height, 3u);

  // Dropping the nodes leaves only the top in memory, which is why a path never costs more than
  // height - 1 loads.
  tree.empty();
  EXPECT_EQ(residentNodes(tree), 1u);
  for (unsigned int key : {1u, 37u, 80u}) {
    tree.empty();
    loads = 0;
    // Demand is switched on only after construction. A cursor built with it set would load the
    // path to the first entry and spoil the count.
    Cursor cursor(tree, false);
    cursor.demand(true);
    cursor.reset();
    ASSERT_TRUE(cursor.seek(id(key)));
    EXPECT_EQ(num(cursor.value()), key);
    // The smallest and the greatest key lie in leaves: their paths run the whole height.
    if (key != 37) {
      EXPECT_EQ(loads, static_cast<int>(height) - 1);
    }
    // 37 may sit in an inner node, in which case its search stops early and loads fewer nodes.
    EXPECT_LE(loads, static_cast<int>(height) - 1);
    EXPECT_EQ(residentNodes(tree), static_cast<unsigned int>(loads) + 1);
  }

  tree.empty();
  // With only the top in memory, a walk without demand sees just the top's own keys; the walk with
  // demand then brings in all 80.
  EXPECT_EQ(walkForward(tree, false).size(), pinned<Tree>(tree.top())->keyCount());
  EXPECT_EQ(walkForward(tree, true).size(), 80u);
  EXPECT_EQ(tree.size(), 80u);
  EXPECT_EQ(Checker<Tree>(tree).check(nullptr), "");
  EXPECT_TRUE(log_.warnings->lines.empty());
}

TEST_F(StoredBTreeTest, ALoadedInnerNodeResolvesAChildReferenceOnlyWhenItIsReached) {
  Tree tree(4);
  NodeList created;
  for (unsigned int key = 1; key <= 200; ++key) tree.insert(id(key), id(key), &created);
  store(tree, created);
  created.purge();
  tree.empty();

  for (unsigned int key : {1u, 101u, 200u}) {
    tree.empty();
    loads = 0;
    resolver_.resolved = 0;
    Cursor cursor(tree, false);
    cursor.demand(true);
    cursor.reset();
    ASSERT_TRUE(cursor.seek(id(key)));
    // The top stays in memory with its children resolved; below it, each node loaded was reached through
    // the one reference of its parent that was resolved, and resolved its own parent reference.
    ASSERT_GE(loads, 2);
    // Each loaded node resolves its parent reference, and each one after the first also had its
    // own reference resolved in a loaded parent. Three loads therefore give 3 + 2 = 5.
    EXPECT_EQ(resolver_.resolved, 2 * loads - 1) << key;
  }

  std::vector<OID> innerChildren;
  {
    // Building this cursor with demand loads the leftmost path, so the top's first child can be
    // pinned. The scope ends cursor and pin before the tree is emptied, so the node is later
    // loaded afresh with unresolved children.
    Cursor loader(tree, true);
    const JtProtector<Node> inner = pinned<Tree>(pinned<Tree>(tree.top())->child(0));
    for (uint32_t i = 0; i < inner->childCount(); ++i) innerChildren.push_back(inner->child(i).oid());
  }
  ASSERT_GE(innerChildren.size(), 3u);
  tree.empty();
  Cursor cursor(tree, false);
  cursor.demand(true);
  cursor.reset();
  ASSERT_TRUE(cursor.seek(id(1)));
  const JtProtector<Node> inner = pinned<Tree>(pinned<Tree>(tree.top())->child(0));
  ASSERT_FALSE(inner->isLeaf());
  resolver_.resolved = 0;
  // Child 0 was resolved by the search for key 1. The others are still waiting, and
  // childPosition() must find them by OID without resolving them.
  for (uint32_t i = 1; i < innerChildren.size(); ++i) {
    EXPECT_EQ(inner->childPosition(resolver_.records[std::string(innerChildren[i].asText())]), i);
  }
  // The child count serves as the answer for a reference that is not among the children.
  EXPECT_EQ(inner->childPosition(JtOIDRefBase()), inner->childCount());
  EXPECT_EQ(resolver_.resolved, 0);
  DStream waiting;
  ASSERT_EQ(inner->pack(waiting), 0u);
  // Packing resolves the children still waiting, all but the first. The second pack works on
  // resolved references and must write the same bytes.
  EXPECT_EQ(resolver_.resolved, static_cast<int>(innerChildren.size()) - 1);
  DStream resolved;
  ASSERT_EQ(inner->pack(resolved), 0u);
  EXPECT_EQ(String(waiting.data(), waiting.size()), String(resolved.data(), resolved.size()));
  for (uint32_t i = 0; i < innerChildren.size(); ++i) EXPECT_EQ(inner->child(i).oid(), innerChildren[i]);

  tree.empty();
  const std::vector<std::pair<unsigned int, unsigned int>> forward = walkForward(tree, true);
  ASSERT_EQ(forward.size(), 200u);
  for (unsigned int i = 0; i < forward.size(); ++i) EXPECT_EQ(forward[i].first, i + 1);
  tree.empty();
  EXPECT_EQ(walkBackward(tree), forward);
  EXPECT_EQ(Checker<Tree>(tree).check(nullptr), "");
  EXPECT_TRUE(log_.warnings->lines.empty());
}

TEST_F(StoredBTreeTest, SwapUnusedNodesKeepsTheTopAndEveryNodeWithAResidentChild) {
  Tree tree(4);
  NodeList created;
  for (unsigned int key = 1; key <= 60; ++key) tree.insert(id(key), id(key), &created);
  store(tree, created);
  created.purge();
  const unsigned int total = tree.size();
  ASSERT_EQ(total, 60u);
  const unsigned int nodes = residentNodes(tree);

  usedValue = 37;
  displacedCount = 0;
  loads = 0;
  EXPECT_EQ(tree.swapUnusedNodes(unusedUnlessMarked), 0u);
  // Without demand this search succeeds only if the path to 37 stayed in memory.
  Cursor path(tree, false);
  path.reset();
  ASSERT_TRUE(path.seek(id(37)));
  unsigned int depth = 0;
  // Counts the nodes from the one holding 37 up to the top by their parent links. Exactly these
  // must remain: the node is in use, and its ancestors each have a resident child.
  for (JtOIDRefBase node = path.node(); node.valid(); node = pinned<Tree>(node)->parent()) ++depth;
  EXPECT_EQ(residentNodes(tree), depth);
  EXPECT_EQ(displacedCount, static_cast<int>(nodes - depth));

  // No key is 0, so no entry counts as used any more. The path still stays, because the cursor
  // stands on it; once the cursor returns to the top, the next call clears everything below.
  usedValue = 0;
  tree.swapUnusedNodes(unusedUnlessMarked);
  EXPECT_EQ(residentNodes(tree), depth);
  path.reset();
  tree.swapUnusedNodes(unusedUnlessMarked);
  EXPECT_EQ(residentNodes(tree), 1u);
  EXPECT_TRUE(tree.top().resident());
  // The loads are checked before size() is called, since size() brings the dropped nodes back.
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(tree.size(), total);
}

TEST_F(StoredBTreeTest, StepsWithDemandClearVisitExactlyTheResidentEntries) {
  Tree tree(8);
  NodeList created;
  for (unsigned int key = 1; key <= 30; ++key) tree.insert(id(key), id(key), &created);
  store(tree, created);
  created.purge();
  JtProtector<Node> top = pinned<Tree>(tree.top());
  ASSERT_GE(top->keyCount(), 3u);
  ASSERT_TRUE(pinned<Tree>(top->children()[2])->isLeaf());
  // The key is copied out while the leaf is in memory, because the tree is emptied before it is
  // used.
  const OID middle = pinned<Tree>(top->children()[2])->keys()[0];
  top.invalidate();
  tree.empty();
  {
    // Loads only the third child of the top, so the walks below must pass over absent children on
    // both sides of a resident leaf.
    Cursor loader(tree, false);
    loader.demand(true);
    loader.reset();
    ASSERT_TRUE(loader.seek(middle));
  }
  std::vector<unsigned int> single;
  for (Cursor cursor(tree, false); cursor.valid(); cursor.step(1)) single.push_back(num(cursor.key()));
  unsigned int resident = 0;
  tree.walk(Tree::countKeys, &resident, false);
  EXPECT_EQ(single.size(), resident);
  EXPECT_TRUE(std::is_sorted(single.begin(), single.end()));
  for (int stride : {2, 3}) {
    std::vector<unsigned int> strided;
    for (Cursor cursor(tree, false); cursor.valid(); cursor.step(stride)) strided.push_back(num(cursor.key()));
    std::vector<unsigned int> expected;
    // A stride counts resident entries only: stride 2 must visit positions 0, 2, 4 and so on of
    // the single-step walk, whatever is absent between them.
    for (size_t i = 0; i < single.size(); i += stride) expected.push_back(single[i]);
    EXPECT_EQ(strided, expected) << stride;
  }
}

TEST_F(StoredBTreeTest, ANodeThatCannotBeLoadedEndsOperationsWithoutChangingTheTree) {
  Tree tree(4);
  NodeList created;
  for (unsigned int key = 10; key < 50; ++key) tree.insert(id(key), id(key), &created);
  store(tree, created);
  created.purge();
  JtOIDRefBase leaf;
  {
    Cursor cursor(tree, true);
    // The new cursor stands on the first entry, so this is the leftmost leaf, the one that holds
    // key 10.
    leaf = cursor.node();
  }
  tree.empty();
  const unsigned int position = leaf.info()->pPos();
  // With its position set to 0 the leaf has no stored data to load, so every operation that needs
  // it must fail. The old value is saved above to undo this.
  leaf.info()->pPos(0);
  {
    Cursor cursor(tree, false);
    cursor.demand(true);
    cursor.reset();
    // The result is the same false as for a missing key; the logged error checked below shows that
    // the load failed.
    EXPECT_FALSE(cursor.seek(id(10)));
    EXPECT_FALSE(tree.insert(id(5), id(5)));
    EXPECT_FALSE(tree.remove(id(10), id(10)));
    EXPECT_FALSE(tree.remove(id(11)));
  }
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "has no persistent data"));
  // The position has to be restored before size() and the checker, which load the whole tree.
  // Finding 40 entries that still begin with 10 proves that the failed insertion and removals
  // changed nothing.
  leaf.info()->pPos(position);
  EXPECT_EQ(tree.size(), 40u);
  std::vector<std::pair<unsigned int, unsigned int>> entries;
  EXPECT_EQ(Checker<Tree>(tree).check(&entries), "");
  EXPECT_EQ(entries.front().first, 10u);
}
