/*
 * Checks that a vector kept in order inserts, refuses equal elements and searches as the standard
 * containers do. Insertion is compared with a std::set and search with std::lower_bound. In both
 * outcomes locate answers through its index argument: the place of an equal element, or the place
 * where the key would go. One test also compares the number of live elements before and after,
 * which would show a leaked or twice destroyed one.
 */
#include "jutils/ordered_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "counted.h"

namespace {

using Utils::OrderedVector;
using UtilsTest::Counted;

std::vector<int> values(const OrderedVector<Counted>& vector) {
  std::vector<int> result;
  for (uint32_t i = 0; i < vector.count(); ++i) result.push_back(vector[i].value());
  return result;
}

TEST(OrderedVectorTest, AddKeepsOrderAndRefusesEqualElements) {
  const int live = Counted::live();
  {
    OrderedVector<Counted> vector;
    std::set<int> model;
    // The fixed seed makes failures repeatable. With 2000 draws from 300 values, at least 1700
    // adds must be refused.
    std::mt19937 random(1105);
    for (int i = 0; i < 2000; ++i) {
      const int value = int(random() % 300);
      EXPECT_EQ(vector.add(Counted(value)), model.insert(value).second) << value;
    }
    EXPECT_EQ(values(vector), std::vector<int>(model.begin(), model.end()));
  }
  EXPECT_EQ(Counted::live(), live);
}

TEST(OrderedVectorTest, LocateGivesTheEqualElementOrTheInsertionIndex) {
  OrderedVector<Counted> vector;
  uint32_t index = 99;
  EXPECT_FALSE(vector.locate(Counted(3), index));
  EXPECT_EQ(index, 0u);
  for (int value : {10, 20, 30, 40, 50}) vector.add(Counted(value));
  struct Case {
    int key;
    bool found;
    uint32_t index;
  };
  const Case cases[] = {{5, false, 0},  {10, true, 0},  {15, false, 1}, {30, true, 2},
                        {45, false, 4}, {50, true, 4}, {99, false, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(vector.locate(Counted(c.key), index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
}

// Runs of equal keys (put in place by index, as multi-key users do) keep the search sound.
TEST(OrderedVectorTest, LocateWithRunsOfEqualKeys) {
  OrderedVector<Counted> vector;
  const int keys[] = {1, 3, 3, 3, 3, 5, 5, 8};
  // The base class's add is called by name because the ordered one would refuse the repeated 3s
  // and 5s.
  for (int key : keys) vector.Utils::Vector<Counted>::add(Counted(key));
  for (int key = 0; key <= 9; ++key) {
    uint32_t index = 99;
    const bool found = vector.locate(Counted(key), index);
    const auto lower = std::lower_bound(std::begin(keys), std::end(keys), key);
    EXPECT_EQ(found, lower != std::end(keys) && *lower == key) << key;
    // Inside a run any equal element will do: for key 3, each index from 1 to 4 passes.
    if (found)
      EXPECT_EQ(vector[index].value(), key);
    else
      EXPECT_EQ(index, uint32_t(lower - std::begin(keys))) << key;
  }
  EXPECT_FALSE(vector.add(Counted(5)));
  EXPECT_TRUE(vector.add(Counted(4)));
  EXPECT_EQ(values(vector), (std::vector<int>{1, 3, 3, 3, 3, 4, 5, 5, 8}));
}

struct Descending {
  static bool less(const Counted& a, const Counted& b) { return b < a; }
};

TEST(OrderedVectorTest, TheOrderDecides) {
  OrderedVector<Counted, Descending> vector;
  // The second 9 is refused, since neither 9 is less than the other.
  for (int value : {2, 9, 4, 9, 1}) vector.add(Counted(value));
  std::vector<int> result;
  for (uint32_t i = 0; i < vector.count(); ++i) result.push_back(vector[i].value());
  EXPECT_EQ(result, (std::vector<int>{9, 4, 2, 1}));
}

}  // namespace
