#include "jutils/wtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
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

bool balanced(uint64_t left, uint64_t right) { return !(right * 70 < left * 29) && !(left * 239 < right * 99); }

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

}  // namespace
