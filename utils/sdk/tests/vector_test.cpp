/*
 * Checks the count, capacity and contents of Utils::Vector after each kind of operation, mostly
 * against values written out by hand. Most tests store Counted elements, whose live count is
 * compared before and after the test, and look at the slots between count and capacity for stale
 * copies. Later tests bring element types with their own equality, reset value or way of moving,
 * and drive them with random operations next to a std::vector. The specializations for those types
 * stand outside the unnamed namespace and ahead of the first vector of the type.
 */
#include "jutils/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "counted.h"

namespace {

using Utils::Vector;
using UtilsTest::Counted;

class VectorTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned and its vectors are destroyed. A higher count than
  // before means a leak, a lower one a double destruction.
  void TearDown() override { EXPECT_EQ(Counted::live(), liveBefore_) << "elements leaked or destroyed twice"; }

  // Adds one value at a time, so the capacity follows the growth rule and not the number of
  // values: five values give a capacity of 8. Several tests rely on this.
  static Vector<Counted> make(std::vector<int> values) {
    Vector<Counted> vector;
    for (int value : values) vector.add(Counted(value));
    return vector;
  }
  static std::vector<int> values(const Vector<Counted>& vector) {
    std::vector<int> result;
    for (uint32_t i = 0; i < vector.count(); ++i) result.push_back(vector[i].value());
    return result;
  }
  // Slots past the count must hold default elements.
  static void expectTailReset(const Vector<Counted>& vector) {
    for (uint32_t i = vector.count(); i < vector.capacity(); ++i) EXPECT_EQ(vector.data()[i].value(), 0) << i;
  }

 private:
  // gtest builds a new fixture for each test, so this is read just before the body runs and need
  // not be 0.
  int liveBefore_ = Counted::live();
};

TEST_F(VectorTest, GrowingOneAtATimeFollowsTheGrowthRule) {
  struct Step {
    uint32_t count;
    uint32_t capacity;
  };
  // The steps pair the first count that needs a new capacity with the last one that still fits it.
  // Capacities double from 4 up to 16; beyond that they fit count + count / 10 + 1, so 17 gives 17
  // + 1 + 1 = 19 and 20 gives 20 + 2 + 1 = 23.
  const Step steps[] = {{1, 4},   {4, 4},   {5, 8},   {8, 8},   {9, 16},  {16, 16}, {17, 19},
                        {19, 19}, {20, 23}, {23, 23}, {24, 27}, {27, 27}, {28, 31}};
  Vector<Counted> vector;
  uint32_t next = 0;
  for (const Step& step : steps) {
    while (vector.count() < step.count) vector.add(Counted(int(++next)));
    EXPECT_EQ(vector.capacity(), step.capacity) << "count " << step.count;
  }
  for (uint32_t i = 0; i < vector.count(); ++i) EXPECT_EQ(vector[i].value(), int(i + 1));
  expectTailReset(vector);
}

TEST_F(VectorTest, ResizeForGivesTheCapacityOfTheRule) {
  struct Case {
    uint32_t exactFirst;  // 0: start empty
    uint32_t need;
    uint32_t capacity;
  };
  // Up to a need of 16 the present capacity, or 4 when there is none, is doubled until it
  // suffices: from 3 for 7 through 6 to 12, from 5 for 16 through 10 to 20. A need of 17 takes 19
  // whatever the start. A capacity that already suffices stays, as 40 does for 30.
  const Case cases[] = {{0, 0, 0},   {0, 1, 4},    {0, 3, 4},   {0, 16, 16}, {0, 17, 19},
                        {0, 20, 23}, {0, 100, 111}, {3, 4, 6},  {3, 7, 12},  {3, 2, 3},
                        {5, 16, 20}, {5, 17, 19},  {40, 30, 40}};
  for (const Case& c : cases) {
    Vector<Counted> vector;
    if (c.exactFirst) vector.sizeToExact(c.exactFirst);
    vector.resizeFor(c.need);
    EXPECT_EQ(vector.capacity(), c.capacity) << "from " << c.exactFirst << " for " << c.need;
  }
}

TEST_F(VectorTest, GrowingKeepsTheElements) {
  Vector<Counted> vector = make({7, 8, 9});
  // Cuts the capacity from 4 to 3, so that the next add has to move the elements to new storage; 3
  // doubled gives 6.
  vector.sizeToExact(3);
  vector.add(Counted(10));
  EXPECT_EQ(vector.capacity(), 6u);
  EXPECT_EQ(values(vector), (std::vector<int>{7, 8, 9, 10}));
  expectTailReset(vector);
}

TEST_F(VectorTest, InsertShiftsUpAndAppendsAtOrBeyondTheCount) {
  Vector<Counted> vector = make({1, 2, 3});
  vector.insert(Counted(9), 1);
  EXPECT_EQ(values(vector), (std::vector<int>{1, 9, 2, 3}));
  vector.insert(Counted(8), 0);
  // The count is 5 at this point, so index 5 is the plain append and 100 in the next call is
  // treated the same way.
  vector.insert(Counted(7), 5);
  vector.insert(Counted(6), 100);
  EXPECT_EQ(values(vector), (std::vector<int>{8, 1, 9, 2, 3, 7, 6}));

  const Counted block[] = {40, 41, 42};
  // The arguments are the source, the number of elements and then the index. Index 10 below equals
  // the count and 99 lies beyond it, so both append; a block of 0 elements changes nothing.
  vector.insert(block, 3, 2);
  EXPECT_EQ(values(vector), (std::vector<int>{8, 1, 40, 41, 42, 9, 2, 3, 7, 6}));
  vector.insert(block, 2, 10);
  vector.insert(block, 1, 99);
  vector.insert(block, 0, 1);
  EXPECT_EQ(values(vector), (std::vector<int>{8, 1, 40, 41, 42, 9, 2, 3, 7, 6, 40, 41, 40}));
  expectTailReset(vector);
}

TEST_F(VectorTest, AddAppendsAndGivesTheIndex) {
  Vector<Counted> vector;
  EXPECT_EQ(vector.add(Counted(5)), 0u);
  EXPECT_EQ(vector.add(Counted(6)), 1u);
  const Counted more[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Nine more elements on top of two need 11 slots, which takes the capacity from 4 through 8 to
  // 16 in one call.
  vector.add(more, 9);
  vector.add(more, 0);
  EXPECT_EQ(vector.count(), 11u);
  EXPECT_EQ(vector.capacity(), 16u);
  EXPECT_EQ(values(vector), (std::vector<int>{5, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// An element taken from the vector itself stays valid while the storage grows or shifts under it.
TEST_F(VectorTest, SourcesInsideTheOwnStorageAreSafe) {
  Vector<Counted> vector = make({1, 2, 3, 4});
  // The storage has to be full here, so that the next add must replace it while its argument still
  // refers to the old one.
  ASSERT_EQ(vector.capacity(), 4u);
  vector.add(vector[0]);
  EXPECT_EQ(values(vector), (std::vector<int>{1, 2, 3, 4, 1}));
  // This time there is room (5 of 8 used), so nothing is reallocated, but the shift moves the
  // source element itself from index 3 to 4.
  vector.insert(vector[3], 0);
  EXPECT_EQ(values(vector), (std::vector<int>{4, 1, 2, 3, 4, 1}));
  // The source covers indexes 1 to 3 and the gap opens at 2, so one source element stays while two
  // move up; the vector also outgrows its 8 slots.
  vector.insert(vector.data() + 1, 3, 2);
  EXPECT_EQ(values(vector), (std::vector<int>{4, 1, 1, 2, 3, 2, 3, 4, 1}));
  vector.add(vector.data(), vector.count());
  EXPECT_EQ(vector.count(), 18u);
  EXPECT_EQ(vector[9].value(), 4);
  EXPECT_EQ(vector[17].value(), 1);
  // Replaces the contents by their own last three elements, so the source must be read before it
  // is overwritten or freed.
  vector.vectorCopyOp(vector.data() + 15, 3);
  EXPECT_EQ(values(vector), (std::vector<int>{3, 4, 1}));
  // The list of values to remove is 4 and 1 in the vector's own storage, and removing the 4 moves
  // the 1 that is still to be looked up.
  vector.remove(vector.data() + 1, 2);
  EXPECT_EQ(values(vector), (std::vector<int>{3}));
}

TEST_F(VectorTest, RemoveAtShiftsDownAndResetsTheFreedSlot) {
  Vector<Counted> vector = make({1, 2, 3, 4, 5});
  // An index equal to the count is refused, with false and no change.
  EXPECT_FALSE(vector.removeAt(5));
  EXPECT_TRUE(vector.removeAt(1));
  EXPECT_EQ(values(vector), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_TRUE(vector.removeAtOrdered(3));
  EXPECT_EQ(values(vector), (std::vector<int>{1, 3, 4}));
  expectTailReset(vector);
}

TEST_F(VectorTest, RemoveAtRange) {
  struct Case {
    uint32_t first;
    uint32_t last;
    std::vector<int> left;
  };
  // The range includes first and excludes last: 2 to 5 takes 2, 3 and 4. A last beyond the count
  // is cut to it, and an empty or reversed range removes nothing yet still gives true.
  const Case cases[] = {
      {2, 5, {0, 1, 5, 6}}, {0, 7, {}}, {3, 3, {0, 1, 2, 3, 4, 5, 6}}, {5, 2, {0, 1, 2, 3, 4, 5, 6}},
      {6, 7, {0, 1, 2, 3, 4, 5}}, {4, 20, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Vector<Counted> vector = make({0, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(vector.removeAt(c.first, c.last));
    EXPECT_EQ(values(vector), c.left) << c.first << ".." << c.last;
    expectTailReset(vector);
  }
}

TEST_F(VectorTest, LocateFindsTheFirstAndLocateLastTheLastEqualElement) {
  Vector<Counted> vector = make({4, 7, 4, 9, 7});
  uint32_t index = 99;
  EXPECT_TRUE(vector.locate(Counted(7), index));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(vector.locateLast(Counted(7), index));
  EXPECT_EQ(index, 4u);
  EXPECT_TRUE(vector.locateLast(Counted(4), index));
  EXPECT_EQ(index, 2u);
  EXPECT_FALSE(vector.locate(Counted(5), index));
  // A failed locate leaves the count in the index, a failed locateLast leaves 0. Since 0 is also a
  // valid position, only the returned flag tells whether something was found.
  EXPECT_EQ(index, 5u);
  index = 99;
  EXPECT_FALSE(vector.locateLast(Counted(5), index));
  EXPECT_EQ(index, 0u);

  Vector<Counted> empty;
  index = 99;
  EXPECT_FALSE(empty.locate(Counted(0), index));
  EXPECT_EQ(index, 0u);
}

// The result is 0 or 1 and gives no order: a shorter, a longer and a reordered sequence all yield
// 1.
TEST_F(VectorTest, CompareIsZeroOnlyForTheSameElementsInOrder) {
  const Vector<Counted> vector = make({1, 2, 3});
  const Counted same[] = {1, 2, 3};
  const Counted reordered[] = {1, 3, 2};
  EXPECT_EQ(vector.compare(same, 3), 0);
  EXPECT_EQ(vector.compare(same, 2), 1);
  EXPECT_EQ(vector.compare(reordered, 3), 1);
  EXPECT_EQ(vector.compare(make({1, 2, 3, 4})), 1);
  EXPECT_EQ(Vector<Counted>().compare(nullptr, 0), 0);
}

TEST_F(VectorTest, RemoveTakesTheFirstOccurrenceOfEach) {
  Vector<Counted> vector = make({1, 2, 1, 3, 2});
  const Counted some[] = {2, 1};
  // From 1, 2, 1, 3, 2 the first 2 goes and then the first 1, which leaves 1, 3, 2.
  EXPECT_TRUE(vector.remove(some, 2));
  EXPECT_EQ(values(vector), (std::vector<int>{1, 3, 2}));
  const Counted partly[] = {3, 8};
  // A value that is missing makes the result false but does not undo the others: the 3 is gone
  // although 8 was not found.
  EXPECT_FALSE(vector.remove(partly, 2));
  EXPECT_EQ(values(vector), (std::vector<int>{1, 2}));
  expectTailReset(vector);

  // Removing a vector from itself empties it and also frees its storage, unlike clear, which keeps
  // the capacity.
  EXPECT_TRUE(vector.remove(vector));
  EXPECT_EQ(vector.count(), 0u);
  EXPECT_EQ(vector.capacity(), 0u);
  EXPECT_EQ(vector.data(), nullptr);
}

TEST_F(VectorTest, SizeToShrinksWithResetsAndGrowsWithDefaults) {
  Vector<Counted> vector = make({1, 2, 3, 4, 5});
  vector.sizeTo(2);
  EXPECT_EQ(vector.count(), 2u);
  EXPECT_EQ(vector.capacity(), 8u);
  expectTailReset(vector);
  // Growing again must not bring back the 3, 4 and 5 dropped above; the 18 new elements are
  // defaults.
  vector.sizeTo(20);
  EXPECT_EQ(vector.count(), 20u);
  EXPECT_EQ(vector.capacity(), 23u);
  EXPECT_EQ(vector[0].value(), 1);
  EXPECT_EQ(vector[1].value(), 2);
  for (uint32_t i = 2; i < 20; ++i) EXPECT_EQ(vector[i].value(), 0);
}

TEST_F(VectorTest, APlainElementTypeGrowsWithZerosOverReusedMemory) {
  for (uint32_t n : {3u, 40u, 1000u}) {
    // Fills and frees a block so that the allocator may hand the same memory to the vectors below.
    // Elements left uninitialized would then show the pattern, where fresh memory might happen to
    // be zero.
    int* dirty = new int[n * 2];
    std::fill(dirty, dirty + n * 2, 0x5a5a5a5a);
    delete[] dirty;
    Vector<int> grown;
    grown.sizeTo(n);
    Vector<int> exact;
    exact.sizeToExact(n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(grown[i], 0) << n << " " << i;
    // The slots past the count have to be zero as well, so this loop runs to the capacity.
    for (uint32_t i = 0; i < grown.capacity(); ++i) ASSERT_EQ(grown.data()[i], 0) << n << " " << i;
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(exact[i], 0) << n << " " << i;
  }
}

TEST_F(VectorTest, SizeToExactSetsCountAndCapacity) {
  Vector<Counted> vector = make({1, 2, 3, 4, 5});
  vector.sizeToExact(2);
  EXPECT_EQ(values(vector), (std::vector<int>{1, 2}));
  EXPECT_EQ(vector.capacity(), 2u);
  // The growth rule does not apply here: the capacity becomes exactly 4, and the two new elements
  // are defaults.
  vector.sizeToExact(4);
  EXPECT_EQ(values(vector), (std::vector<int>{1, 2, 0, 0}));
  EXPECT_EQ(vector.capacity(), 4u);
  vector.sizeToExact(0);
  EXPECT_EQ(vector.count(), 0u);
  EXPECT_EQ(vector.capacity(), 0u);
}

TEST_F(VectorTest, ClearKeepsTheCapacityAndPurgeFreesIt) {
  Vector<Counted> vector = make({1, 2, 3, 4, 5});
  vector.clear();
  EXPECT_EQ(vector.count(), 0u);
  EXPECT_EQ(vector.capacity(), 8u);
  expectTailReset(vector);
  vector.add(Counted(6));
  vector.purge();
  EXPECT_EQ(vector.count(), 0u);
  EXPECT_EQ(vector.capacity(), 0u);
  EXPECT_EQ(vector.data(), nullptr);
  // With its storage freed the vector starts again at the smallest capacity, not at the 8 it had
  // before.
  vector.add(Counted(7));
  EXPECT_EQ(vector.capacity(), 4u);
}

TEST_F(VectorTest, CopiesReplaceTheContents) {
  Vector<Counted> source = make({1, 2, 3, 4, 5, 6, 7, 8, 9});
  Vector<Counted> copy(source);
  EXPECT_EQ(copy.compare(source), 0);
  EXPECT_EQ(copy.capacity(), 16u);
  Vector<Counted> target = make({5});
  target = source;
  EXPECT_EQ(values(target), values(source));
  // Assigning through a reference makes the vector its own source, and the contents must survive
  // that.
  const Vector<Counted>& alias = target;
  target = alias;
  EXPECT_EQ(values(target), values(source));
  const Counted two[] = {8, 9};
  target.vectorCopyOp(two, 2);
  EXPECT_EQ(values(target), (std::vector<int>{8, 9}));
  // The capacity is chosen anew for two elements; the 16 slots of the earlier contents are not
  // kept.
  EXPECT_EQ(target.capacity(), 4u);
}

// Element types without operator== or with their own default take their rules from ElementOps.
struct Handle {
  int id;
  // Left out of the comparison in ElementOps, so that a test can tell which element with an equal
  // id it got.
  int generation;
};

// A handle on a shared value: every handle on a value other than 0 counts as one holder, so that a handle
// released twice or never shows in the count. Its byte copy carries the holding to the new place.
class Held {
 public:
  Held() : id_(0) {}
  explicit Held(int id) : id_(id) { hold(); }
  Held(const Held& other) : id_(other.id_) { hold(); }
  Held& operator=(const Held& other) {
    if (this == &other) return *this;
    // release has to see the old id and hold the new one. Going from 5 to 0 lowers the count by
    // one, going from 0 to 5 raises it.
    release();
    id_ = other.id_;
    hold();
    return *this;
  }
  ~Held() { release(); }

  int id() const { return id_; }
  bool operator==(const Held& other) const { return id_ == other.id_; }
  static int holders() { return holders_; }

 private:
  // An id of 0 holds nothing, so default elements in unused slots do not disturb the count.
  void hold() { holders_ += id_ != 0 ? 1 : 0; }
  void release() { holders_ -= id_ != 0 ? 1 : 0; }

  int id_;
  static int holders_;
};

int Held::holders_ = 0;

}  // namespace

// Lets the vector move a Held by copying its bytes, with neither a copy constructor at the new
// place nor a destructor at the old one. The holder count depends only on how many handles exist,
// not on their addresses, so it stays right.
template <>
struct Utils::ElementRelocatesAsBytes<Held> : std::true_type {};

template <>
struct Utils::ElementOps<Handle> {
  static bool equal(const Handle& a, const Handle& b) { return a.id == b.id; }
  // The reset id is -1, not the 0 of a fresh element, so a test can see that a freed slot was
  // really reset through this function.
  static void reset(Handle& element) { element = Handle{-1, 0}; }
};

namespace {

TEST_F(VectorTest, ElementOpsGiveEqualityAndReset) {
  Vector<Handle> vector;
  vector.add(Handle{1, 10});
  vector.add(Handle{2, 20});
  uint32_t index;
  // Finds the element with generation 20 although 99 is asked for, since only the ids are
  // compared.
  EXPECT_TRUE(vector.locate(Handle{2, 99}, index));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(vector.removeAt(0));
  EXPECT_EQ(vector[0].generation, 20);
  EXPECT_EQ(vector.data()[1].id, -1);
}

// Random inserts and removals, single and in ranges, against std::vector: elements that move as bytes (with
// a reset value of their own) and elements that move by assignment (counted, so that none leaks).
template <class T>
void checkAgainstStdVector(T (*make)(int), int (*valueOf)(const T&)) {
  // The fixed seed repeats the same sequence in every run, so a failing step can be reproduced.
  std::mt19937 random(27);
  Vector<T> vector;
  std::vector<int> expected;
  // Steps count from 1, which keeps every stored value positive and apart from the 0 or -1 of an
  // unused slot.
  for (int step = 1; step <= 3000; ++step) {
    const uint32_t count = vector.count();
    // The index may equal the count: an insert then appends, and the removals below have nothing
    // to take.
    const uint32_t at = count ? static_cast<uint32_t>(random() % (count + 1)) : 0;
    switch (random() % 4) {
      case 0:
        vector.insert(make(step), at);
        expected.insert(expected.begin() + std::min<size_t>(at, expected.size()), step);
        break;
      case 1: {
        const T three[] = {make(step), make(step + 1), make(step + 2)};
        vector.insert(three, 3, at);
        expected.insert(expected.begin() + std::min<size_t>(at, expected.size()), {step, step + 1, step + 2});
        break;
      }
      case 2:
        if (at < count) {
          vector.removeAt(at);
          expected.erase(expected.begin() + at);
        }
        break;
      default: {
        // Takes up to four elements, cut at the count because the std::vector, unlike removeAt,
        // accepts no range beyond its end.
        const uint32_t last = std::min(count, at + static_cast<uint32_t>(random() % 5));
        vector.removeAt(at, last);
        if (at < last) expected.erase(expected.begin() + at, expected.begin() + last);
      }
    }
    ASSERT_EQ(vector.count(), expected.size()) << step;
  }
  for (uint32_t i = 0; i < vector.count(); ++i) EXPECT_EQ(valueOf(vector[i]), expected[i]) << i;
  // Past the count lie fresh or reset elements (values 0 or below), never a stale copy.
  for (uint32_t i = vector.count(); i < vector.capacity(); ++i) EXPECT_LE(valueOf(vector.data()[i]), 0) << i;
}

TEST_F(VectorTest, ShiftsOfElementsMovedAsBytesOrByAssignmentMatchAStdVector) {
  static_assert(Utils::ElementMovesAsBytes<Handle>::value && !Utils::ElementMovesAsBytes<Counted>::value,
                "one element type of each kind");
  // The element type is named explicitly because a lambda converts to a function pointer only when
  // the parameter type is already known, not while it is being deduced.
  checkAgainstStdVector<Handle>([](int value) { return Handle{value, 0}; }, [](const Handle& h) { return h.id; });
  checkAgainstStdVector<Counted>([](int value) { return Counted(value); }, [](const Counted& c) { return c.value(); });
}

TEST_F(VectorTest, HandlesRelocatedAsBytesAreNeitherLostNorReleasedTwice) {
  static_assert(!Utils::ElementMovesAsBytes<Held>::value && Utils::ElementRelocatesAsBytes<Held>::value,
                "relocated, not copied, as bytes");
  checkAgainstStdVector<Held>([](int value) { return Held(value); }, [](const Held& h) { return h.id(); });
  // The vector and all temporaries of the check are gone by now, so a handle lost in a move would
  // leave the count above 0 and one released twice below it.
  EXPECT_EQ(Held::holders(), 0);
  Vector<Held> vector;
  for (int i = 1; i <= 40; ++i) vector.insert(Held(i), 0);
  // Inserting at the front left 40 down to 1. Indexes 3 to 29 hold 37 down to 11, so 40, 39, 38,
  // 10, 9 and the rest down to 1 remain, and the next line keeps the first five.
  vector.removeAt(3, 30);
  vector.sizeToExact(5);
  EXPECT_EQ(Held::holders(), 5);
  EXPECT_EQ(vector[0].id(), 40);
  EXPECT_EQ(vector[4].id(), 9);
}

}  // namespace
