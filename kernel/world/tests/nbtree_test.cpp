// The k-d tree of the body index against a brute-force model: range queries (one box, or two in one walk),
// extremes and counts through random inserts, moves (in place or not), removals and rebuilds; equal keys;
// trees deeper than the walk's room at hand; the rebuild's choice of root.
#include "jkworld/nbtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "jkworld/body.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Keys = std::multimap<JtBody*, Maths::Box3f>;

bool overlaps(const Maths::Box3f& a, const Maths::Box3f& b) {
  for (unsigned int i = 0; i < 3; ++i) {
    if (a.max[i] < b.min[i] || a.min[i] > b.max[i]) return false;
  }
  return true;
}

std::vector<std::pair<JtBody*, Maths::Box3f>> sorted(std::vector<std::pair<JtBody*, Maths::Box3f>> keys) {
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return std::less<JtBody*>()(a.first, b.first);
    for (unsigned int i = 0; i < 6; ++i) {
      const float x = a.second[i / 3][i % 3];
      const float y = b.second[i / 3][i % 3];
      if (x != y) return x < y;
    }
    return false;
  });
  return keys;
}

using Found = std::vector<std::pair<JtBody*, Maths::Box3f>>;

// The keys overlapping the box in the order the walk meets them.
Found walked(const JtNBTree& tree, const Maths::Box3f& box) {
  Found found;
  float low[6];
  float high[6];
  JtNBTree::overlapRange(box, low, high);
  tree.rangeQuery(
      low, high,
      [](const JtBodyKey& key, void* data) {
        static_cast<Found*>(data)->emplace_back(&*key.body, key.box());
        return true;
      },
      &found);
  return found;
}

Found queried(const JtNBTree& tree, const Maths::Box3f& box) { return sorted(walked(tree, box)); }

// The keys overlapping either box, from one walk, split by box.
std::pair<Found, Found> walkedEither(const JtNBTree& tree, const Maths::Box3f& a, const Maths::Box3f& b) {
  std::pair<Found, Found> found;
  tree.overlapEither(
      a, b,
      [](const JtBodyKey& key, unsigned int within, void* data) {
        auto& lists = *static_cast<std::pair<Found, Found>*>(data);
        if (within & 1) lists.first.emplace_back(&*key.body, key.box());
        if (within & 2) lists.second.emplace_back(&*key.body, key.box());
      },
      &found);
  return found;
}

std::vector<std::pair<JtBody*, Maths::Box3f>> expected(const Keys& model, const Maths::Box3f& box) {
  std::vector<std::pair<JtBody*, Maths::Box3f>> found;
  for (const auto& key : model) {
    if (overlaps(key.second, box)) found.emplace_back(key.first, key.second);
  }
  return sorted(found);
}

class NBTreeTest : public ::testing::Test {
 protected:
  JtBody* body(unsigned int i) {
    while (bodies.size() <= i) bodies.emplace_back(new JtBody);
    return &*bodies[i];
  }

  Maths::Box3f randomBox() {
    std::uniform_real_distribution<float> at(-100.0f, 100.0f);
    std::uniform_real_distribution<float> size(0.0f, 12.0f);
    // Coordinates on a coarse grid, so that equal coordinates are common.
    const auto snap = [](float v) { return static_cast<float>(static_cast<int>(v)); };
    const Maths::Vec3<float> min(snap(at(random)), snap(at(random)), snap(at(random)));
    return Maths::Box3f(min, min + Maths::Vec3<float>(snap(size(random)), snap(size(random)), snap(size(random))));
  }

  void expectAgrees(const JtNBTree& tree, const Keys& model) {
    EXPECT_EQ(tree.count(), model.size());
    for (int q = 0; q < 20; ++q) {
      const Maths::Box3f box = randomBox();
      ASSERT_EQ(queried(tree, box), expected(model, box));
      // A box and another near it, as a moving body's old and new keys, found in one walk in the order of two.
      const Maths::Vec3<float> step(3.0f, -2.0f, 1.0f);
      const Maths::Box3f shifted(box.min + step, box.max + step);
      const Maths::Box3f other = q % 2 ? shifted : randomBox();
      const std::pair<Found, Found> either = walkedEither(tree, box, other);
      ASSERT_EQ(either.first, walked(tree, box));
      ASSERT_EQ(either.second, walked(tree, other));
    }
    const Maths::Box3f everything(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f);
    EXPECT_EQ(queried(tree, everything).size(), model.size());
    for (unsigned int i = 0; i < 6; ++i) {
      float least = 0.0f;
      float greatest = 0.0f;
      ASSERT_EQ(tree.minimum(i, least), !model.empty());
      ASSERT_EQ(tree.maximum(i, greatest), !model.empty());
      if (model.empty()) continue;
      float modelLeast = 1e30f;
      float modelGreatest = -1e30f;
      for (const auto& key : model) {
        modelLeast = std::min(modelLeast, key.second[i / 3][i % 3]);
        modelGreatest = std::max(modelGreatest, key.second[i / 3][i % 3]);
      }
      EXPECT_EQ(least, modelLeast) << i;
      EXPECT_EQ(greatest, modelGreatest) << i;
    }
  }

  std::mt19937 random{43};
  std::vector<JtProtector<JtBody>> bodies;
};

TEST_F(NBTreeTest, AgreesWithABruteForceModelThroughMovesRemovalsAndRebuilds) {
  JtNBTree tree;
  Keys model;
  expectAgrees(tree, model);
  for (unsigned int i = 0; i < 300; ++i) {
    const Maths::Box3f box = randomBox();
    tree.insert(JtBodyKey(box, body(i)));
    model.emplace(body(i), box);
  }
  expectAgrees(tree, model);
  std::uniform_int_distribution<unsigned int> pick(0, 299);
  for (int round = 0; round < 6; ++round) {
    for (int step = 0; step < 150; ++step) {
      JtBody* moved = body(pick(random));
      const auto at = model.find(moved);
      if (at == model.end()) {
        const Maths::Box3f box = randomBox();
        tree.insert(JtBodyKey(box, moved));
        model.emplace(moved, box);
        continue;
      }
      ASSERT_TRUE(tree.remove(JtBodyKey(at->second, moved)));
      model.erase(at);
      if (step % 3 == 0) continue;
      const Maths::Box3f box = randomBox();
      tree.insert(JtBodyKey(box, moved));
      model.emplace(moved, box);
    }
    expectAgrees(tree, model);
    if (round % 2 == 1) {
      tree.rebuild();
      expectAgrees(tree, model);
    }
  }
}

// Keys moved a little mostly keep their nodes; the others are removed for the caller to insert again. Either
// way every query agrees with the model, before and after rebuilds.
TEST_F(NBTreeTest, MovedKeysStayInPlaceWhereTheTreeStaysOrdered) {
  JtNBTree tree;
  Keys model;
  for (unsigned int i = 0; i < 300; ++i) {
    const Maths::Box3f box = randomBox();
    tree.insert(JtBodyKey(box, body(i)));
    model.emplace(body(i), box);
  }
  tree.rebuild();
  std::uniform_int_distribution<unsigned int> pick(0, 299);
  std::uniform_real_distribution<float> nudge(-0.75f, 0.75f);
  unsigned int inPlace = 0;
  unsigned int removed = 0;
  for (int round = 0; round < 6; ++round) {
    for (int step = 0; step < 200; ++step) {
      JtBody* moved = body(pick(random));
      const auto at = model.find(moved);
      const Maths::Vec3<float> by(nudge(random), nudge(random), nudge(random));
      const Maths::Box3f box = step % 10 == 0 ? randomBox() : Maths::Box3f(at->second.min + by, at->second.max + by);
      const JtBodyKey to(box, nullptr);
      const JtNBTree::Move how = tree.move(JtBodyKey(at->second, moved), to.v);
      ASSERT_NE(how, JtNBTree::Move::kMissing);
      if (how == JtNBTree::Move::kRemoved) {
        ++removed;
        tree.insert(JtBodyKey(box, moved));
      } else {
        ++inPlace;
      }
      at->second = box;
    }
    expectAgrees(tree, model);
    if (round % 2 == 1) {
      tree.rebuild();
      expectAgrees(tree, model);
    }
  }
  EXPECT_GT(inPlace, removed);
  EXPECT_GT(removed, 0u);
  const JtBodyKey nowhere(Maths::Box3f(500.0f, 500.0f, 500.0f, 501.0f, 501.0f, 501.0f), body(0));
  EXPECT_EQ(tree.move(nowhere, nowhere.v), JtNBTree::Move::kMissing);
}

TEST_F(NBTreeTest, EqualKeysOfTwoBodiesAreBothKeptAndFoundApart) {
  JtNBTree tree;
  const Maths::Box3f box(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
  tree.insert(JtBodyKey(box, body(0)));
  tree.insert(JtBodyKey(box, body(1)));
  EXPECT_EQ(tree.count(), 2u);
  ASSERT_NE(tree.find(JtBodyKey(box, body(1))), nullptr);
  EXPECT_TRUE(&*tree.find(JtBodyKey(box, body(1)))->key.body == body(1));
  EXPECT_NE(tree.find(JtBodyKey(box, nullptr)), nullptr);
  Maths::Box3f other = box;
  other.max.z = 1.0001f;
  EXPECT_FALSE(tree.remove(JtBodyKey(other, body(0))));
  EXPECT_TRUE(tree.remove(JtBodyKey(box, body(0))));
  EXPECT_FALSE(tree.remove(JtBodyKey(box, body(0))));
  tree.rebuild();
  ASSERT_EQ(tree.count(), 1u);
  EXPECT_TRUE(&*tree.root()->key.body == body(1));
}

// Keys falling one step lower on every coordinate make a chain of low links; a key just above each link of it
// hangs as its high leaf, so that a walk of the whole tree holds one pending subtree per link.
TEST_F(NBTreeTest, WalksTreesDeeperThanTheRoomAtHand) {
  JtNBTree tree;
  Keys model;
  const unsigned int depth = 120;
  for (unsigned int i = 0; i < depth; ++i) {
    const float v = 1000.0f - static_cast<float>(i);
    const Maths::Box3f box(v, v, v, v, v, v);
    tree.insert(JtBodyKey(box, body(i)));
    model.emplace(body(i), box);
  }
  for (unsigned int i = 0; i < depth; ++i) {
    const float v = 1000.5f - static_cast<float>(i);
    const Maths::Box3f box(v, v, v, v, v, v);
    tree.insert(JtBodyKey(box, body(depth + i)));
    model.emplace(body(depth + i), box);
  }
  unsigned int chain = 0;
  for (const JtNBTreeNode* node = tree.root(); node; node = node->low) ++chain;
  EXPECT_EQ(chain, depth);
  expectAgrees(tree, model);
  Utils::Vector<JtNBTreeNode*> order;
  tree.postOrder(order);
  ASSERT_EQ(order.count(), 2 * depth);
  EXPECT_EQ(order[order.count() - 1], tree.root());
}

struct RootCase {
  std::vector<float> coordinates;
  float root;
  // The coordinates below the root and above it.
  unsigned int low;
  unsigned int high;
};

unsigned int subtreeSize(const JtNBTreeNode* node) {
  return node ? 1 + subtreeSize(node->low) + subtreeSize(node->high) : 0;
}

TEST_F(NBTreeTest, TheRebuildTakesTheEndOfTheMediansRunOrTheNodeBeforeIt) {
  const RootCase cases[] = {
      {{4, 1, 5, 2, 3}, 3, 2, 2},             // the median, whose successor differs
      {{1, 2, 2, 2, 2, 3}, 2, 4, 1},          // the end of the run is nearer than the node before it
      {{1, 1, 1, 1, 2}, 1, 3, 1},             // the run starts at the head: its end
      {{1, 2, 2, 2, 2}, 1, 0, 4},             // the run reaches the end: the node before it
      {{0, 1, 2, 5, 5, 9}, 2, 2, 3},          // as near as each other: the node before the run
      {{7, 7, 7}, 7, 2, 0},                   // all equal: the first, the others below it
      {{5, 3}, 5, 1, 0},                      // two nodes: the larger above
      {{4, 4}, 4, 1, 0},
  };
  for (const RootCase& c : cases) {
    JtNBTree tree;
    for (unsigned int i = 0; i < c.coordinates.size(); ++i) {
      const float x = c.coordinates[i];
      tree.insert(JtBodyKey(Maths::Box3f(x, static_cast<float>(i), 0.0f, x, 0.0f, 0.0f), body(i)));
    }
    tree.rebuild();
    const JtNBTreeNode* root = tree.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->key.v[0], c.root) << c.coordinates.size();
    EXPECT_EQ(subtreeSize(root->low), c.low) << c.coordinates.size();
    EXPECT_EQ(subtreeSize(root->high), c.high) << c.coordinates.size();
    if (root->high) {
      EXPECT_GT(root->high->key.v[0], c.root);
    }
  }
}

}  // namespace
