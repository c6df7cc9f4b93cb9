#include "jutils/wtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Utils::WTreeBase;
using Utils::WTreeNodeBase;

// Keys like those of a free-block tree: by size, then by address.
struct Key {
  uint32_t size;
  uint32_t address;
  bool operator<(const Key& other) const { return std::tie(size, address) < std::tie(other.size, other.address); }
};

struct Block {
  WTreeNodeBase node;
  Key key;
};
static_assert(offsetof(Block, key) == sizeof(WTreeNodeBase), "the key follows the node");

int sign(uint32_t other, uint32_t mine) { return other < mine ? -1 : (other > mine ? 1 : 0); }

int compareKeys(const void* nodeKey, const void* otherKey) {
  const Key& mine = *static_cast<const Key*>(nodeKey);
  const Key& other = *static_cast<const Key*>(otherKey);
  const int bySize = sign(other.size, mine.size);
  return bySize ? bySize : sign(other.address, mine.address);
}

const Key& keyOf(const WTreeNodeBase* node) { return *static_cast<const Key*>(WTreeBase::keyOf(node)); }

// Neither side weighs less than sqrt(2) - 1 of the other. Weights of test trees are far too small for the
// long double product to land on the wrong side of an integer.
bool lighter(uint64_t side, uint64_t other) { return side < (std::sqrt(2.0L) - 1) * other; }
bool balanced(uint64_t left, uint64_t right) { return !lighter(left, right) && !lighter(right, left); }

// Weights, the balance rule and the key order at every node; gives the first fault.
class WTreeChecker {
 public:
  std::string check(const WTreeBase& tree, size_t expectedSize) {
    fault_.clear();
    uint32_t height = 0;
    const uint32_t weight = weightOf(tree.top(), nullptr, nullptr, height);
    if (fault_.empty() && weight != expectedSize + 1) fault_ = "root weight " + std::to_string(weight);
    if (fault_.empty() && tree.size() != expectedSize) fault_ = "size " + std::to_string(tree.size());
    if (fault_.empty() && tree.depth() != height) fault_ = "depth";
    if (fault_.empty() && height > 2 * std::log2(double(expectedSize) + 1) + 1) fault_ = "too deep";
    return fault_;
  }

 private:
  uint32_t weightOf(const WTreeNodeBase* node, const Key* low, const Key* high, uint32_t& height) {
    if (!node || !fault_.empty()) {
      height = 0;
      return 1;
    }
    const Key& key = keyOf(node);
    if ((low && !(*low < key)) || (high && !(key < *high))) fault_ = "key out of order";
    uint32_t leftHeight = 0;
    uint32_t rightHeight = 0;
    const uint32_t left = weightOf(node->left_, low, &key, leftHeight);
    const uint32_t right = weightOf(node->right_, &key, high, rightHeight);
    height = 1 + std::max(leftHeight, rightHeight);
    if (fault_.empty() && node->weight_ != left + right)
      fault_ = "stored weight differs at size " + std::to_string(key.size);
    if (fault_.empty() && !balanced(left, right))
      fault_ = "weights " + std::to_string(left) + " and " + std::to_string(right) + " out of balance";
    return left + right;
  }

  std::string fault_;
};

std::vector<Key> listKeys(const WTreeNodeBase* list) {
  std::vector<Key> keys;
  for (; list; list = list->left_) keys.push_back(keyOf(list));
  return keys;
}

std::vector<uint32_t> sizesInOrder(const WTreeBase& tree) {
  std::vector<uint32_t> sizes;
  for (const WTreeNodeBase* node = tree.minNode(); node; node = tree.nextNode(node, compareKeys))
    sizes.push_back(keyOf(node).size);
  return sizes;
}

bool sameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] < b[i] || b[i] < a[i]) return false;
  return true;
}

TEST(WTreeTest, FilledInKeyOrderEveryNodeStaysBalanced) {
  for (bool ascending : {true, false}) {
    std::vector<Block> blocks(1000);
    WTreeBase tree;
    WTreeChecker checker;
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < blocks.size(); ++i) {
      const uint32_t size = ascending ? i + 1 : uint32_t(blocks.size()) - i;
      blocks[i].key = {size, 0};
      ASSERT_TRUE(tree.insert(&blocks[i].node, compareKeys));
      ASSERT_EQ(checker.check(tree, i + 1), "") << "after size " << size;
    }
    for (uint32_t size = 1; size <= blocks.size(); ++size) expected.push_back(size);
    EXPECT_EQ(sizesInOrder(tree), expected);
  }
}

TEST(WTreeTest, EmptyTree) {
  WTreeBase tree;
  Block probe{{}, {5, 0}};
  EXPECT_EQ(tree.minNode(), nullptr);
  EXPECT_EQ(tree.size(), 0u);
  EXPECT_EQ(tree.depth(), 0u);
  EXPECT_EQ(WTreeBase::wt(nullptr), 1u);
  EXPECT_EQ(tree.remove(&probe.node, compareKeys), nullptr);
  EXPECT_EQ(tree.removesup(&probe.node, compareKeys), nullptr);
  EXPECT_EQ(WTreeBase::prune(tree.topLink()), nullptr);
}

TEST(WTreeTest, InsertRefusesAnEqualKeyAndRemoveGivesTheTreesNode) {
  Block blocks[] = {{{}, {10, 1}}, {{}, {20, 2}}, {{}, {30, 3}}};
  WTreeBase tree;
  for (Block& block : blocks) ASSERT_TRUE(tree.insert(&block.node, compareKeys));
  EXPECT_EQ(blocks[0].node.weight_ + blocks[2].node.weight_, 4u);
  Block twin{{}, {20, 2}};
  EXPECT_FALSE(tree.insert(&twin.node, compareKeys));
  EXPECT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree.remove(&twin.node, compareKeys), &blocks[1].node);
  EXPECT_EQ(tree.remove(&twin.node, compareKeys), nullptr);
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.nextNode(&twin.node, compareKeys), &blocks[2].node);
}

TEST(WTreeTest, RemovesupTakesTheLeastKeyNotBefore) {
  Block blocks[] = {{{}, {10, 1}}, {{}, {20, 2}}, {{}, {30, 3}}, {{}, {20, 9}}};
  WTreeBase tree;
  for (Block& block : blocks) ASSERT_TRUE(tree.insert(&block.node, compareKeys));
  struct Case {
    Key probe;
    const Block* taken;
  };
  const Case cases[] = {
      {{31, 0}, nullptr},     {{15, 0}, &blocks[1]}, {{20, 9}, &blocks[3]},
      {{20, 0}, &blocks[2]},  {{1, 0}, &blocks[0]},  {{1, 0}, nullptr},
  };
  for (const Case& c : cases) {
    Block probe{{}, c.probe};
    EXPECT_EQ(tree.removesup(&probe.node, compareKeys), c.taken ? &c.taken->node : nullptr)
        << c.probe.size << "/" << c.probe.address;
  }
  EXPECT_EQ(tree.top(), nullptr);
}

class WTreeRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t i = 0; i < 100; ++i) {
      blocks_[i].key = {i, 0};
      ASSERT_TRUE(tree_.insert(&blocks_[i].node, compareKeys));
    }
  }
  std::vector<uint32_t> sizes(const WTreeNodeBase* list) {
    std::vector<uint32_t> result;
    for (const Key& key : listKeys(list)) result.push_back(key.size);
    return result;
  }
  std::vector<uint32_t> span(uint32_t first, uint32_t last) {
    std::vector<uint32_t> result;
    for (uint32_t size = first; size <= last; ++size) result.push_back(size);
    return result;
  }

  Block blocks_[100];
  WTreeBase tree_;
  WTreeChecker checker_;
};

TEST_F(WTreeRangeTest, RemoveExcludesAndRemoveCIncludesTheHighKey) {
  const Key low{20, 0};
  const Key high{30, 0};
  EXPECT_EQ(sizes(WTreeBase::remove(&low, &high, nullptr, nullptr, tree_.topLink(), compareKeys)), span(20, 29));
  ASSERT_EQ(checker_.check(tree_, 90), "");
  const Key from{40, 0};
  const Key to{50, 0};
  EXPECT_EQ(sizes(WTreeBase::removeC(&from, &to, nullptr, nullptr, tree_.topLink(), compareKeys)), span(40, 50));
  ASSERT_EQ(checker_.check(tree_, 79), "");
  const Key between{35, 1};
  EXPECT_EQ(sizes(WTreeBase::removeC(&high, &between, nullptr, nullptr, tree_.topLink(), compareKeys)),
            span(30, 35));
  ASSERT_EQ(checker_.check(tree_, 73), "");
}

TEST_F(WTreeRangeTest, EmptyAndWholeRanges) {
  const Key a{60, 0};
  const Key b{10, 0};
  const Key above{200, 0};
  const Key below{0, 0};
  EXPECT_EQ(WTreeBase::remove(&a, &a, nullptr, nullptr, tree_.topLink(), compareKeys), nullptr);
  EXPECT_EQ(WTreeBase::remove(&a, &b, nullptr, nullptr, tree_.topLink(), compareKeys), nullptr);
  EXPECT_EQ(sizes(WTreeBase::removeC(&a, &a, nullptr, nullptr, tree_.topLink(), compareKeys)), span(60, 60));
  EXPECT_EQ(WTreeBase::removeC(&above, &above, nullptr, nullptr, tree_.topLink(), compareKeys), nullptr);
  ASSERT_EQ(checker_.check(tree_, 99), "");
  std::vector<uint32_t> all = span(0, 99);
  all.erase(all.begin() + 60);
  EXPECT_EQ(sizes(WTreeBase::remove(&below, &above, nullptr, nullptr, tree_.topLink(), compareKeys)), all);
  EXPECT_EQ(tree_.top(), nullptr);
}

TEST_F(WTreeRangeTest, RangesOfASubtreeWithinItsBounds) {
  // Every key of the root's right subtree lies between the root's key and no upper bound.
  WTreeNodeBase* root = tree_.top();
  const Key rootKey = keyOf(root);
  const Key high{200, 0};
  const uint32_t subtreeSize = WTreeBase::sizeAux(root->right_);
  const std::vector<uint32_t> taken =
      sizes(WTreeBase::remove(&rootKey, &high, &rootKey, &high, &root->right_, compareKeys));
  EXPECT_EQ(taken, span(rootKey.size + 1, 99));
  EXPECT_EQ(taken.size(), subtreeSize);
  EXPECT_EQ(root->right_, nullptr);
}

TEST_F(WTreeRangeTest, PruneGivesTheNodesInOrder) {
  EXPECT_EQ(sizes(WTreeBase::prune(tree_.topLink())), span(0, 99));
  EXPECT_EQ(tree_.top(), nullptr);
}

// Shapes joined by hand from perfectly balanced subtrees; the keys are numbered in order once a shape is made.
class Shape {
 public:
  // A balanced subtree of the weight (one more than its nodes), or null for weight 1.
  WTreeNodeBase* subtree(uint32_t weight) {
    if (weight < 2) return nullptr;
    return node(subtree(weight / 2), subtree(weight - weight / 2));
  }
  WTreeNodeBase* node(WTreeNodeBase* left, WTreeNodeBase* right) {
    blocks_.emplace_back();
    WTreeNodeBase* made = &blocks_.back().node;
    made->left_ = left;
    made->right_ = right;
    made->weight_ = WTreeBase::wt(left) + WTreeBase::wt(right);
    return made;
  }
  // Installs the shape as the tree's and numbers its keys from 1 in order; gives the number of nodes.
  uint32_t plant(WTreeBase& tree, WTreeNodeBase* top) {
    *tree.topLink() = top;
    uint32_t next = 0;
    number(top, next);
    return next;
  }

 private:
  static void number(WTreeNodeBase* node, uint32_t& next) {
    if (!node) return;
    number(node->left_, next);
    reinterpret_cast<Block*>(node)->key = {++next, 0};
    number(node->right_, next);
  }

  std::deque<Block> blocks_;
};

// A node whose heavy side is (outer, inner) against a light side, and its mirror image; `innerLeft` splits
// the inner subtree (0: evenly).
struct Lopsided {
  uint32_t outer;
  uint32_t inner;
  uint32_t innerLeft;
  uint32_t light;

  WTreeNodeBase* make(Shape& shape, bool heavyOnTheLeft) const {
    const uint32_t first = innerLeft ? innerLeft : inner / 2;
    if (heavyOnTheLeft) {
      WTreeNodeBase* middle = shape.node(shape.subtree(first), shape.subtree(inner - first));
      return shape.node(shape.node(shape.subtree(outer), middle), shape.subtree(light));
    }
    WTreeNodeBase* middle = shape.node(shape.subtree(inner - first), shape.subtree(first));
    return shape.node(shape.subtree(light), shape.node(middle, shape.subtree(outer)));
  }
};

// Weights where rounded ratios of sqrt(2) - 1 meet (70, 99, 169, 239...): a rotation at such a node must
// leave it and its new children balanced, and the next check must find nothing to do.
TEST(WTreeTest, ANodeAtTheBalanceBoundarySettlesInOneRotation) {
  const Lopsided cases[] = {
      {70, 99, 0, 70},    // left by a removal on the light side of a node of weight 240
      {70, 99, 35, 70},   // left by a join, which puts a node's own subtree beside a heavier one
      {70, 99, 41, 70},   // left by an insertion under the inner subtree
      {140, 198, 0, 140},
      {2378, 3363, 0, 2378},
  };
  for (const Lopsided& lopsided : cases) {
    for (bool heavyOnTheLeft : {true, false}) {
      Shape shape;
      WTreeBase tree;
      const uint32_t nodes = shape.plant(tree, lopsided.make(shape, heavyOnTheLeft));
      int rotations = 0;
      while (rotations < 4 && WTreeBase::adjust(tree.topLink())) ++rotations;
      WTreeChecker checker;
      const std::string what = std::to_string(lopsided.outer) + "/" + std::to_string(lopsided.inner) + "/" +
                               std::to_string(lopsided.light) + (heavyOnTheLeft ? " heavy left" : " heavy right");
      EXPECT_EQ(rotations, 1) << what;
      EXPECT_EQ(checker.check(tree, nodes), "") << what;
    }
  }
}

// The removal that makes the light side of a balanced node of weight 240 just too light, on either side.
TEST(WTreeTest, ARemovalThatLeavesASideJustTooLightRebalancesEveryNode) {
  for (bool fromTheRight : {true, false}) {
    Shape shape;
    WTreeBase tree;
    WTreeNodeBase* heavy = shape.node(shape.subtree(70), shape.subtree(99));
    WTreeNodeBase* top = fromTheRight ? shape.node(heavy, shape.subtree(71)) : shape.node(shape.subtree(71), heavy);
    const uint32_t nodes = shape.plant(tree, top);
    WTreeChecker checker;
    ASSERT_EQ(checker.check(tree, nodes), "");
    Block probe{{}, {fromTheRight ? nodes : 1, 0}};
    ASSERT_NE(tree.remove(&probe.node, compareKeys), nullptr);
    EXPECT_EQ(checker.check(tree, nodes - 1), "") << (fromTheRight ? "from the right" : "from the left");
  }
}

// Subtrees stand in by their weights alone here: a node without children carries the weight of the subtree it
// stands for, which is all the balance rule reads. For every change by one of a balanced node's side, and
// every join of a lighter tree below a node's side, of small weights, one rotation balances the node and the
// nodes it makes.
class StandIns {
 public:
  WTreeNodeBase* standIn(uint32_t weight) {
    if (weight == 1) return nullptr;
    return node(nullptr, nullptr, weight);
  }
  WTreeNodeBase* node(WTreeNodeBase* left, WTreeNodeBase* right) {
    return node(left, right, WTreeBase::wt(left) + WTreeBase::wt(right));
  }
  // A heavy left side (outer, (innerLeft, innerRight)) against the light side; no inner side when innerLeft is 0.
  WTreeNodeBase* leftHeavy(uint32_t outer, uint32_t innerLeft, uint32_t innerRight, uint32_t light) {
    nodes_.clear();
    WTreeNodeBase* inner = innerLeft ? node(standIn(innerLeft), standIn(innerRight)) : nullptr;
    return node(node(standIn(outer), inner), standIn(light));
  }

  // The node and the nodes below it that are not stand-ins are balanced and weigh what their sides weigh.
  static bool balancedDown(const WTreeNodeBase* node) {
    if (!node || (!node->left_ && !node->right_)) return true;
    const uint32_t left = WTreeBase::wt(node->left_);
    const uint32_t right = WTreeBase::wt(node->right_);
    return node->weight_ == left + right && balanced(left, right) && balancedDown(node->left_) &&
           balancedDown(node->right_);
  }

 private:
  WTreeNodeBase* node(WTreeNodeBase* left, WTreeNodeBase* right, uint32_t weight) {
    nodes_.push_back({weight, left, right});
    return &nodes_.back();
  }

  std::deque<WTreeNodeBase> nodes_;
};

TEST(WTreeTest, OneRotationMendsEveryNodeOfSmallWeightsOutOfBalance) {
  StandIns standIns;
  int mended = 0;
  const auto mend = [&](uint32_t outer, uint32_t innerLeft, uint32_t innerRight, uint32_t light) {
    WTreeNodeBase* top = standIns.leftHeavy(outer, innerLeft, innerRight, light);
    ASSERT_TRUE(WTreeBase::adjust(&top));
    ASSERT_TRUE(StandIns::balancedDown(top) && !WTreeBase::adjust(&top))
        << "outer " << outer << ", inner " << innerLeft << " + " << innerRight << ", light " << light;
    ++mended;
  };
  // Every balanced split of the inner side.
  const auto everyInner = [&](uint32_t outer, uint32_t inner, uint32_t light) {
    if (inner == 1) mend(outer, 0, 0, light);
    for (uint32_t left = 1; left < inner && !::testing::Test::HasFatalFailure(); ++left) {
      if (balanced(left, inner - left)) mend(outer, left, inner - left, light);
    }
  };
  for (uint32_t outer = 1; outer <= 100; ++outer) {
    for (uint32_t inner = 1; inner <= 3 * outer + 2 && !::testing::Test::HasFatalFailure(); ++inner) {
      if (!balanced(outer, inner)) continue;
      const uint32_t heavy = outer + inner;
      for (uint32_t light = 1; light <= heavy; ++light) {
        // Out of balance once the light side lost one, or the heavy side gained one.
        if (lighter(light, heavy) && (balanced(heavy, light + 1) || balanced(heavy - 1, light))) {
          everyInner(outer, inner, light);
        }
      }
    }
  }
  // Joining a light tree on the right of a node (outer, middle) leaves a tree of middle + light at its right
  // side, split in any balanced way (here mirrored, heavy on the left).
  for (uint32_t outer = 1; outer <= 24; ++outer) {
    for (uint32_t middle = 1; middle <= 3 * outer + 2; ++middle) {
      if (!balanced(outer, middle)) continue;
      for (uint32_t light = 1; lighter(light, outer + middle); ++light) {
        const uint32_t taken = middle + light;
        for (uint32_t right = 1; right < taken; ++right) {
          if (!balanced(taken - right, right) || !lighter(outer, taken)) continue;
          everyInner(right, taken - right, outer);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(mended, 100000);
}

// Inserts, removals, best-fit removals and range removals against a standard map of keys, every invariant
// checked after each step.
TEST(WTreeTest, RandomOperationsMatchAStandardMap) {
  for (unsigned seed : {5u, 55u, 555u}) {
    std::deque<Block> pool;
    std::map<Key, Block*> model;
    WTreeBase tree;
    WTreeChecker checker;
    std::mt19937 random(seed);
    uint32_t nextAddress = 1;
    auto randomSize = [&] { return uint32_t(random() % 512) * 16; };
    auto randomKey = [&] { return Key{randomSize(), uint32_t(random() % (nextAddress + 1))}; };
    auto takeRange = [&](const Key& low, const Key& high, bool included, const WTreeNodeBase* list) {
      std::vector<Key> expected;
      auto end = included ? model.upper_bound(high) : model.lower_bound(high);
      for (auto at = model.lower_bound(low); !(high < low) && at != end; at = model.erase(at))
        expected.push_back(at->first);
      return sameKeys(listKeys(list), expected);
    };
    for (int step = 0; step < 4000; ++step) {
      // Phases of growth and of shrinking, so that the tree reaches a few hundred nodes and empties again.
      const uint32_t inserts = (step / 1000) % 2 == 0 ? 11 : 4;
      const uint32_t roll = random() % 16;
      if (roll < inserts) {
        pool.push_back(Block{{}, {randomSize(), nextAddress++}});
        Block& block = pool.back();
        if (random() % 4 == 0 && !model.empty()) block.key = model.begin()->first;
        const bool inserted = tree.insert(&block.node, compareKeys);
        ASSERT_EQ(inserted, model.emplace(block.key, &block).second);
      } else if ((roll - inserts) % 6 < 2) {
        const Key key = random() % 2 && !model.empty() ? std::next(model.begin(), random() % model.size())->first
                                                       : randomKey();
        Block probe{{}, key};
        const auto at = model.find(key);
        ASSERT_EQ(tree.remove(&probe.node, compareKeys), at == model.end() ? nullptr : &at->second->node);
        if (at != model.end()) model.erase(at);
      } else if ((roll - inserts) % 6 < 4) {
        Block probe{{}, {randomSize() + 8, 0}};
        const auto at = model.lower_bound(probe.key);
        ASSERT_EQ(tree.removesup(&probe.node, compareKeys), at == model.end() ? nullptr : &at->second->node);
        if (at != model.end()) model.erase(at);
      } else if ((roll - inserts) % 6 == 4) {
        const Key low = randomKey();
        const uint32_t width = random() % 8 == 0 ? randomSize() : uint32_t(random() % 8) * 16;
        const Key high{low.size + width, uint32_t(random() % (nextAddress + 1))};
        const bool included = random() % 2 == 0;
        const WTreeNodeBase* list =
            included ? WTreeBase::removeC(&low, &high, nullptr, nullptr, tree.topLink(), compareKeys)
                     : WTreeBase::remove(&low, &high, nullptr, nullptr, tree.topLink(), compareKeys);
        ASSERT_TRUE(takeRange(low, high, included, list)) << "seed " << seed << " step " << step;
      } else {
        std::vector<uint32_t> sizes;
        for (const auto& entry : model) sizes.push_back(entry.first.size);
        ASSERT_EQ(sizesInOrder(tree), sizes);
      }
      ASSERT_EQ(checker.check(tree, model.size()), "") << "seed " << seed << " step " << step;
    }
  }
}

uint32_t settingOr(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text ? uint32_t(std::strtoul(text, nullptr, 10)) : fallback;
}

// Trees that grow to random sizes and shrink again, under inserts, removals, best-fit removals and range
// removals of short and long ranges, against a standard map; the invariants are checked about 64 times per
// size's worth of steps. JKIT_WTREE_RUNS and JKIT_WTREE_NODES make it run longer, over larger trees.
TEST(WTreeTest, LargeTreesUnderRandomOperationsMatchAStandardMap) {
  const uint32_t runs = settingOr("JKIT_WTREE_RUNS", 2);
  const uint32_t largest = settingOr("JKIT_WTREE_NODES", 3000);
  for (uint32_t run = 0; run < runs; ++run) {
    std::mt19937_64 random(run);
    std::deque<Block> pool;
    std::map<Key, Block*> model;
    WTreeBase tree;
    WTreeChecker checker;
    const uint32_t sizes = 1 + uint32_t(random() % (2 * largest));
    auto randomKey = [&] { return Key{uint32_t(random() % sizes), uint32_t(random() % 4)}; };
    uint32_t target = 1 + uint32_t(random() % largest);
    const uint64_t steps = 20 * uint64_t(largest) + 1000;
    for (uint64_t step = 0; step < steps; ++step) {
      if (random() % target == 0) target = 1 + uint32_t(random() % largest);
      const bool growing = model.size() < target;
      const uint32_t roll = random() % 16;
      if (roll < (growing ? 11u : 4u)) {
        pool.push_back(Block{{}, randomKey()});
        Block& block = pool.back();
        ASSERT_EQ(tree.insert(&block.node, compareKeys), model.emplace(block.key, &block).second);
      } else if (roll < (growing ? 13u : 8u)) {
        auto at = model.lower_bound(randomKey());
        if (at == model.end()) at = model.begin();
        if (at == model.end()) continue;
        Block probe{{}, at->first};
        ASSERT_EQ(tree.remove(&probe.node, compareKeys), &at->second->node);
        model.erase(at);
      } else if (roll < (growing ? 15u : 13u)) {
        Block probe{{}, randomKey()};
        const auto at = model.lower_bound(probe.key);
        ASSERT_EQ(tree.removesup(&probe.node, compareKeys), at == model.end() ? nullptr : &at->second->node);
        if (at != model.end()) model.erase(at);
      } else {
        const Key low = randomKey();
        const uint32_t width = uint32_t(random() % 4 == 0 ? random() % sizes : random() % (sizes / 64 + 2));
        const Key high{low.size + width, uint32_t(random() % 4)};
        const bool included = random() % 2 == 0;
        const WTreeNodeBase* list =
            included ? WTreeBase::removeC(&low, &high, nullptr, nullptr, tree.topLink(), compareKeys)
                     : WTreeBase::remove(&low, &high, nullptr, nullptr, tree.topLink(), compareKeys);
        const auto end = included ? model.upper_bound(high) : model.lower_bound(high);
        for (auto at = model.lower_bound(low); !(high < low) && at != end; at = model.erase(at)) {
          ASSERT_EQ(list, &at->second->node) << "run " << run << ", step " << step;
          list = list->left_;
        }
        ASSERT_EQ(list, nullptr) << "run " << run << ", step " << step;
      }
      if (step % (model.size() / 64 + 1) == 0 || step + 1 == steps) {
        ASSERT_EQ(checker.check(tree, model.size()), "") << "run " << run << ", step " << step;
      }
    }
  }
}

}  // namespace
