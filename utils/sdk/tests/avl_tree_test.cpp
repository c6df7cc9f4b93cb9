/*
 * Tests the AVL tree on two levels: the typed map from int to Counted, and the untyped iterator
 * base working on a structure with its own field order. After changes to a tree, a checker walks
 * the raw links through byte offsets and compares parents, balances and node count with what the
 * test expects. The larger tests keep a std::map beside the tree as the model of its contents.
 * Walks in both directions are compared with sorted keys, and counts of live Counted objects show
 * whether values are released.
 */
#include "jutils/avl_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "counted.h"

namespace {

using Utils::AVLTree;
using Utils::AVLTreeIter;
using Utils::AVLTreeIterBase;
using Utils::AVLTreeLayout;
using Utils::AVLTreeLinks;
using Utils::AVLTreeNodeBase;
using UtilsTest::Counted;

// Reading a link by byte offset lets one checker serve both the map's nodes and Item.
AVLTreeNodeBase* linkAt(AVLTreeNodeBase* node, uint32_t offset) {
  return *reinterpret_cast<AVLTreeNodeBase**>(reinterpret_cast<char*>(node) + offset);
}

// Checks parent links, balances against the real heights and the node count; gives the first fault.
class AVLChecker {
 public:
  // Only a reference is kept, so the links must outlive the checker; both users pass objects of
  // static storage.
  explicit AVLChecker(const AVLTreeLinks& links) : links_(links) {}

  std::string check(AVLTreeNodeBase* root, size_t expectedCount) {
    fault_.clear();
    count_ = 0;
    const int height = heightOf(root, nullptr);
    if (fault_.empty() && count_ != expectedCount) fault_ = "node count " + std::to_string(count_);
    // An AVL tree of n nodes is at most about 1.44 * log2(n + 2) high. For 1000 nodes the limit
    // here is about 14.45, so height 14 passes and 15 fails.
    if (fault_.empty() && count_ > 0 && height > 1.45 * std::log2(double(count_) + 2)) fault_ = "too tall";
    return fault_;
  }

 private:
  int heightOf(AVLTreeNodeBase* node, AVLTreeNodeBase* parent) {
    // After a fault the recursion returns 0 at once. Heights are then meaningless, which is why
    // the balance test below also requires that no fault is set, keeping the first message.
    if (!node || !fault_.empty()) return 0;
    if (linkAt(node, links_.parentOffset) != parent) fault_ = "wrong parent link";
    const int left = heightOf(linkAt(node, links_.leftOffset), node);
    const int right = heightOf(linkAt(node, links_.rightOffset), node);
    if (fault_.empty() && (node->balance_ != right - left || node->balance_ < -1 || node->balance_ > 1)) {
      std::ostringstream text;
      text << "balance " << node->balance_ << " over heights " << left << " and " << right;
      fault_ = text.str();
    }
    ++count_;
    return 1 + std::max(left, right);
  }

  const AVLTreeLinks& links_;
  std::string fault_;
  size_t count_ = 0;
};

using Map = AVLTree<int, Counted>;

std::vector<int> keysForward(Map& map) {
  std::vector<int> keys;
  AVLTreeIter<int, Counted> iter(map);
  for (bool more = iter.first(); more; more = iter.next()) {
    // Values are inserted as ten times their key, so the walk also catches a value attached to the
    // wrong node.
    EXPECT_EQ(iter.value().value(), iter.key() * 10);
    keys.push_back(iter.key());
  }
  return keys;
}

std::vector<int> keysBackward(Map& map) {
  std::vector<int> keys;
  AVLTreeIter<int, Counted> iter(map);
  for (bool more = iter.last(); more; more = iter.prev()) keys.push_back(iter.key());
  // Reversed so that both walks can be compared with the same ascending list.
  std::reverse(keys.begin(), keys.end());
  return keys;
}

TEST(AVLTreeTest, KeysInOrderStayBalancedAndIterateInOrder) {
  // The inner block destroys the map before the final count, which must then be back at this
  // baseline.
  const int live = Counted::live();
  {
    Map map;
    AVLChecker checker(Map::links);
    std::vector<int> expected;
    for (int key = 1; key <= 1000; ++key) {
      ASSERT_TRUE(map.insert(key, Counted(key * 10)));
      expected.push_back(key);
      ASSERT_EQ(checker.check(map.root(), expected.size()), "") << "after key " << key;
    }
    EXPECT_EQ(keysForward(map), expected);
    EXPECT_EQ(keysBackward(map), expected);

    AVLTreeIter<int, Counted> iter(map);
    ASSERT_TRUE(iter.last());
    EXPECT_FALSE(iter.next());
    EXPECT_FALSE(iter.valid());
    EXPECT_FALSE(iter.next());
  }
  EXPECT_EQ(Counted::live(), live);
}

TEST(AVLTreeTest, PresentKeysAreRefusedAndKeepTheirValue) {
  Map map;
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(map.insert(5, Counted(50)));
  EXPECT_FALSE(map.insert(5, Counted(70)));
  ASSERT_NE(map.find(5), nullptr);
  EXPECT_EQ(map.find(5)->value(), 50);
  EXPECT_EQ(map.find(6), nullptr);
  EXPECT_FALSE(map.remove(6));
  EXPECT_TRUE(map.remove(5));
  EXPECT_TRUE(map.empty());
  AVLTreeIter<int, Counted> iter(map);
  EXPECT_FALSE(iter.first());
  EXPECT_FALSE(iter.remove());
}

// Random inserts, removals (by key and at an iterator) and look-ups against std::map, with every invariant
// checked after each step.
TEST(AVLTreeTest, RandomOperationsMatchAStandardMap) {
  const int live = Counted::live();
  for (unsigned seed : {11u, 22u, 33u}) {
    Map map;
    std::map<int, int> model;
    AVLChecker checker(Map::links);
    std::mt19937 random(seed);
    for (int step = 0; step < 4000; ++step) {
      // With only 600 keys over 4000 steps, duplicate inserts and removals of absent keys are
      // frequent. Inserts and removals each take two of the five cases, so the tree hovers around
      // half of the keys.
      const int key = int(random() % 600);
      switch (random() % 5) {
        case 0:
        case 1:
          ASSERT_EQ(map.insert(key, Counted(key * 10)), model.emplace(key, key * 10).second);
          break;
        case 2:
          ASSERT_EQ(map.remove(key), model.erase(key) == 1);
          break;
        case 3: {
          AVLTreeIter<int, Counted> iter(map);
          const bool found = iter.find(key);
          ASSERT_EQ(found, model.count(key) == 1);
          if (found) {
            ASSERT_TRUE(iter.remove());
            EXPECT_FALSE(iter.valid());
            model.erase(key);
          }
          break;
        }
        default: {
          const Counted* value = map.find(key);
          ASSERT_EQ(value != nullptr, model.count(key) == 1);
          if (value) {
            ASSERT_EQ(value->value(), key * 10);
          }
        }
      }
      ASSERT_EQ(checker.check(map.root(), model.size()), "") << "seed " << seed << " step " << step;
      // Full walks cost time linear in the tree's size, so they run only every 250 steps,
      // beginning with step 0.
      if (step % 250 == 0) {
        std::vector<int> keys;
        for (const auto& entry : model) keys.push_back(entry.first);
        ASSERT_EQ(keysForward(map), keys);
        ASSERT_EQ(keysBackward(map), keys);
      }
    }
    // Exactly one Counted per entry may remain; temporaries passed to insert are gone by now.
    ASSERT_EQ(Counted::live(), live + int(model.size()));
  }
  EXPECT_EQ(Counted::live(), live);
}

// Any structure can be a node: links in an order of their own, the root deep inside the tree object.
struct Item {
  // Must stay the first member, because itemOf casts a node pointer straight to Item.
  AVLTreeNodeBase base;
  int key;
  AVLTreeNodeBase* right;
  double weight;
  AVLTreeNodeBase* left;
  AVLTreeNodeBase* parent;
};

struct Holder {
  int tag;
  double other;
  AVLTreeNodeBase* root;
};

const AVLTreeLayout holderLayout = {offsetof(Holder, root)};
const AVLTreeLinks itemLinks = {offsetof(Item, parent), offsetof(Item, left), offsetof(Item, right)};

Item* itemOf(AVLTreeNodeBase* node) { return reinterpret_cast<Item*>(node); }

class ItemIter : public AVLTreeIterBase {
 public:
  explicit ItemIter(Holder& holder) : AVLTreeIterBase(&holderLayout, &itemLinks, &holder) {}

  // Searches from the root and returns the parent of the place where it stops, null if that is the
  // root. For a missing key pos_ ends null and insertAddr_ is the empty link where the key
  // belongs; for a present key pos_ is its node.
  AVLTreeNodeBase* seek(int key) {
    top();
    AVLTreeNodeBase* visited = nullptr;
    while (pos_ && itemOf(pos_)->key != key) {
      insertAddr_ = key < itemOf(pos_)->key ? &itemOf(pos_)->left : &itemOf(pos_)->right;
      visited = pos_;
      pos_ = *insertAddr_;
    }
    return visited;
  }

  bool insert(Item& item) {
    AVLTreeNodeBase* parent = seek(item.key);
    if (pos_) return false;
    // Values follow Item's field order, so key and weight survive while balance and child links
    // are reset for a leaf.
    item = Item{{0}, item.key, nullptr, item.weight, nullptr, parent};
    *insertAddr_ = &item.base;
    // Rebalancing starts at the parent and climbs while adjustBalance returns true. The first item
    // has no parent, so the loop does not run.
    pos_ = parent;
    while (pos_ && adjustBalance()) up();
    return true;
  }

  AVLTreeNodeBase** insertAddress() const { return insertAddr_; }
};

TEST(AVLTreeBaseTest, ForeignLayoutsInsertRemoveAndWalk) {
  Holder holder = {7, 1.5, nullptr};
  // Sized once and never resized, since the tree links the items by address.
  std::vector<Item> items(300);
  std::vector<int> keys(items.size());
  for (size_t i = 0; i < items.size(); ++i) keys[i] = int(i) * 3;
  std::mt19937 random(105);
  std::shuffle(keys.begin(), keys.end(), random);
  AVLChecker checker(itemLinks);
  std::map<int, Item*> model;
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].key = keys[i];
    ItemIter iter(holder);
    ASSERT_TRUE(iter.insert(items[i]));
    model[keys[i]] = &items[i];
    ASSERT_EQ(checker.check(holder.root, model.size()), "");
  }
  EXPECT_EQ(holder.tag, 7);
  EXPECT_EQ(holder.other, 1.5);

  // here: the side of the current node and its sibling link.
  ItemIter iter(holder);
  iter.top();
  AVLTreeNodeBase** sibling = nullptr;
  EXPECT_EQ(iter.here(&sibling), 0);
  EXPECT_EQ(sibling, nullptr);
  EXPECT_EQ(iter.insertAddress(), &holder.root);
  AVLTreeNodeBase* root = holder.root;
  // Goes to the leftmost node, so on the climb back each node below the root is a left child: side
  // -1, with the parent's right link as sibling.
  iter.downLeft();
  ASSERT_TRUE(iter.up());
  while (iter.current() != root) {
    EXPECT_EQ(iter.here(&sibling), -1);
    EXPECT_EQ(*iter.insertAddress(), iter.current());
    EXPECT_EQ(sibling, &itemOf(itemOf(iter.current())->parent)->right);
    ASSERT_TRUE(iter.up());
  }
  // Leaving the root upwards fails, and a repeated call must fail as well.
  EXPECT_FALSE(iter.up());
  EXPECT_FALSE(iter.up());
  iter.top();
  iter.downRight();
  EXPECT_EQ(iter.here(&sibling), 1);
  EXPECT_EQ(sibling, &itemOf(itemOf(iter.current())->parent)->left);

  // A fresh shuffle makes the removal order independent of the insertion order; 150 of the 300
  // items go.
  std::shuffle(keys.begin(), keys.end(), random);
  for (size_t i = 0; i < keys.size() / 2; ++i) {
    ItemIter remover(holder);
    remover.seek(keys[i]);
    // The unlinked node is handed back, and its memory stays with the items vector.
    ASSERT_EQ(remover.remove(), &model[keys[i]]->base);
    EXPECT_EQ(remover.current(), nullptr);
    model.erase(keys[i]);
    ASSERT_EQ(checker.check(holder.root, model.size()), "");
  }
  ItemIter walker(holder);
  walker.top();
  walker.downLeft();
  // The remaining items must appear in ascending key order, and one step past the last leaves no
  // current node.
  for (const auto& entry : model) {
    ASSERT_EQ(walker.current(), &entry.second->base);
    walker.bump(true);
  }
  EXPECT_EQ(walker.current(), nullptr);
  // The tree still holds items here; it is the iterator that has not been placed on a node.
  ItemIter empty(holder);
  EXPECT_EQ(empty.remove(), nullptr);
}

}  // namespace
