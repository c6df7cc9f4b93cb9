/*
 * Checks interval sets, streamable vectors and counted pointers in memory and in their packed
 * form. Interval sets are read out as start and end pairs and compared with literal lists or, for
 * random operations, with a flag array. Packed forms are compared byte for byte, then read back
 * into containers that often hold something already, which shows that unpacking replaces the
 * content. Damaged streams show what a container holds after a failed read.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid.h"
#include "jkstore/persistent_pointer.h"
#include "jkstore/persistent_vector.h"

namespace {

using Intervals = std::vector<std::pair<unsigned int, unsigned int>>;

// Follows the node list without sorting or joining, so a wrong order or two touching intervals
// left apart show up in a comparison.
Intervals intervalsOf(const IntervalSet<unsigned int>& set) {
  Intervals out;
  for (auto node = set.head(); node; node = node->next) out.emplace_back(node->start, node->end);
  return out;
}

std::string bytesOf(const DStream& stream) { return std::string(stream.data(), stream.size()); }

// The stored form of an unsigned int: the tag, then four bytes, lowest first. 300 gives 'i', 0x2C,
// 0x01, 0, 0.
std::string tagged(unsigned int value) {
  std::string out("i");
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

struct AddCase {
  const char* name;
  Intervals initial;
  std::pair<unsigned int, unsigned int> added;
  Intervals expected;
};

TEST(IntervalSet, AddMakesTheUnion) {
  // Intervals are half open: 20 is outside {10, 20}, yet adding {20, 25} leaves no gap and must
  // give one interval. An end at or before the start adds nothing.
  const std::vector<AddCase> cases = {
      {"contained", {{10, 20}}, {12, 15}, {{10, 20}}},
      {"overlaps the start", {{10, 20}}, {5, 12}, {{5, 20}}},
      {"overlaps the end", {{10, 20}}, {15, 25}, {{10, 25}}},
      {"touches the end", {{10, 20}}, {20, 25}, {{10, 25}}},
      {"touches the start", {{10, 20}}, {5, 10}, {{5, 20}}},
      {"fills a gap exactly", {{5, 20}, {25, 30}}, {20, 25}, {{5, 30}}},
      {"covers everything", {{10, 20}, {30, 40}}, {0, 100}, {{0, 100}}},
      {"bridges two", {{10, 20}, {30, 40}}, {15, 35}, {{10, 40}}},
      {"empty", {{10, 20}}, {7, 7}, {{10, 20}}},
      {"reversed", {{10, 20}}, {9, 3}, {{10, 20}}},
      {"disjoint before", {{10, 20}}, {1, 5}, {{1, 5}, {10, 20}}},
      {"disjoint between", {{1, 5}, {30, 40}}, {10, 20}, {{1, 5}, {10, 20}, {30, 40}}},
      {"same as existing", {{10, 20}}, {10, 20}, {{10, 20}}},
      {"same start, longer", {{10, 20}, {40, 50}}, {10, 45}, {{10, 50}}},
  };
  for (const AddCase& c : cases) {
    IntervalSet<unsigned int> set;
    // The initial intervals go through add() too, so they must be listed apart from each other or
    // they would merge before the case begins.
    for (const auto& interval : c.initial) set.add(interval.first, interval.second);
    set.add(c.added.first, c.added.second);
    EXPECT_EQ(c.expected, intervalsOf(set)) << c.name;
    // The set reports its own total, which must not count overlaps twice: "bridges two" gives 40 -
    // 10 = 30, not 10 + 10 + 20.
    unsigned int total = 0;
    for (const auto& interval : c.expected) total += interval.second - interval.first;
    EXPECT_EQ(total, set.total()) << c.name;
  }
}

TEST(IntervalSet, ClearAndCopy) {
  IntervalSet<unsigned int> set;
  set.add(1, 3);
  set.add(5, 9);
  IntervalSet<unsigned int> copy(set);
  set.clear();
  EXPECT_EQ(nullptr, set.head());
  EXPECT_EQ(0u, set.total());
  EXPECT_EQ((Intervals{{1, 3}, {5, 9}}), intervalsOf(copy));
  EXPECT_EQ(6u, copy.total());
  set = copy;
  // Fills the gap between {1, 3} and {5, 9} in the copy alone; shared nodes would change the set
  // as well.
  copy.add(3, 5);
  EXPECT_EQ((Intervals{{1, 3}, {5, 9}}), intervalsOf(set));
  EXPECT_EQ((Intervals{{1, 9}}), intervalsOf(copy));
}

// The set against a literal model: one flag a number over a small range, the intervals its runs, and the
// first fit a walk over them in ascending order. Random unions and differences of random ranges.
class FlagModel {
 public:
  explicit FlagModel(unsigned int range) : flags_(range, false) {}
  // An empty or reversed range changes nothing, as in the set, and numbers past the flags are
  // dropped.
  void set(unsigned int start, unsigned int end, bool value) {
    for (unsigned int i = start; i < end && i < flags_.size(); ++i) flags_[i] = value;
  }
  // Each run is as long as it can be, which is the form the set must keep: ascending, with at
  // least one clear number between neighbours.
  Intervals runs() const {
    Intervals out;
    for (unsigned int i = 0; i < flags_.size(); ++i) {
      if (!flags_[i]) continue;
      unsigned int end = i;
      while (end < flags_.size() && flags_[end]) ++end;
      out.emplace_back(i, end);
      // The loop's own step then skips `end`, which is known to be clear or past the last flag.
      i = end;
    }
    return out;
  }
  // The start of the first of the runs at least `length` long, or -1.
  static long firstFit(const Intervals& runs, unsigned int length) {
    for (const auto& run : runs) {
      if (run.second - run.first >= length) return run.first;
    }
    return -1;
  }
  // Has no bounds check: the caller keeps `end` within the flags.
  bool covers(unsigned int start, unsigned int end) const {
    for (unsigned int i = start; i < end; ++i) {
      if (!flags_[i]) return false;
    }
    return true;
  }

 private:
  std::vector<bool> flags_;
};

TEST(IntervalSet, RandomUnionsAndDifferencesMatchTheLiteralModel) {
  const unsigned int range = 3000;
  std::mt19937 random(24);
  // The extra 200 flags hold the longest range: start is at most 2999 and the length at most 199,
  // so the end is at most 3198 and the model never clips what the set keeps.
  FlagModel model(range + 200);
  IntervalSet<unsigned int> set;
  for (int step = 0; step < 2000; ++step) {
    const unsigned int start = random() % range;
    // Every third step may take a long range, which can swallow several intervals; the others are
    // short and leave many small ones. A length of 0 occurs too and must change nothing.
    const unsigned int end = start + random() % (step % 3 == 0 ? 200 : 20);
    const bool adding = random() % 2 == 0;
    if (adding) {
      set.add(start, end);
    } else {
      set.remove(start, end);
    }
    model.set(start, end, adding);
    const Intervals runs = model.runs();
    ASSERT_EQ(runs, intervalsOf(set)) << step;
    unsigned int total = 0;
    for (const auto& run : runs) total += run.second - run.first;
    ASSERT_EQ(total, set.total()) << step;
    const unsigned int length = 1 + random() % 60;
    const auto* fit = set.firstFit(length);
    // The lowest interval that is long enough is wanted, not the tightest; null from the set
    // stands for the model's -1.
    ASSERT_EQ(FlagModel::firstFit(runs, length), fit ? static_cast<long>(fit->start) : -1L) << step;
    const unsigned int probe = random() % (range - 30);
    // At most 2969 + 1 + 29 = 2999, inside the model's flags, and never an empty range.
    const unsigned int probeEnd = probe + 1 + random() % 30;
    ASSERT_EQ(model.covers(probe, probeEnd), set.contains(probe, probeEnd)) << step;
  }
  IntervalSet<unsigned int> copy(set);
  EXPECT_EQ(intervalsOf(set), intervalsOf(copy));
  // An interval holds at least one number, so the first one fits a length of 1; the node must be
  // the copy's own.
  EXPECT_EQ(copy.head(), copy.firstFit(1));
}

TEST(IntervalSet, RemoveSplitsTrimsAndDropsIntervals) {
  IntervalSet<unsigned int> set;
  set.add(10, 20);
  set.add(30, 40);
  set.add(50, 60);
  set.remove(12, 15);
  EXPECT_EQ((Intervals{{10, 12}, {15, 20}, {30, 40}, {50, 60}}), intervalsOf(set));
  // One call does three things: trims {15, 20} at its end, drops {30, 40} and trims {50, 60} at
  // its start.
  set.remove(18, 55);
  EXPECT_EQ((Intervals{{10, 12}, {15, 18}, {55, 60}}), intervalsOf(set));
  set.remove(0, 100);
  EXPECT_EQ(nullptr, set.head());
  EXPECT_EQ(0u, set.total());
  EXPECT_EQ(nullptr, set.firstFit(1));
}

TEST(SIntervalSet, PacksCountThenPairs) {
  SIntervalSet<unsigned int> set;
  set.add(5, 20);
  set.add(30, 31);
  DStream stream;
  EXPECT_EQ(0u, set.pack(stream));
  // The count is of pairs, not of words: 2, then four bounds.
  EXPECT_EQ(tagged(2) + tagged(5) + tagged(20) + tagged(30) + tagged(31), bytesOf(stream));

  SIntervalSet<unsigned int> back;
  // Must be gone after unpack(), which replaces the content and does not add to it.
  back.add(100, 200);
  EXPECT_EQ(0u, back.unpack(stream));
  EXPECT_EQ((Intervals{{5, 20}, {30, 31}}), intervalsOf(back));
  EXPECT_EQ(16u, back.total());
}

TEST(SIntervalSet, UnpackMergesAndSkipsStoredPairs) {
  DStream stream;
  stream.put(4u);
  // The pairs are {5, 10}, {10, 20}, {9, 3} and {15, 18}: the second joins the first, the reversed
  // one is skipped and the last is already contained, so the total is 15.
  for (unsigned int value : {5u, 10u, 10u, 20u, 9u, 3u, 15u, 18u}) stream.put(value);
  SIntervalSet<unsigned int> set;
  EXPECT_EQ(0u, set.unpack(stream));
  EXPECT_EQ((Intervals{{5, 20}}), intervalsOf(set));
  EXPECT_EQ(15u, set.total());
}

TEST(SIntervalSet, TruncatedOrWrongTagFails) {
  DStream truncated;
  truncated.put(2u);
  truncated.put(5u);
  truncated.put(9u);
  // The second pair has a start but no end. The pair before it stays in the set, so a caller must
  // look at the result and not at the content.
  truncated.put(12u);
  SIntervalSet<unsigned int> set;
  EXPECT_EQ(DStream::kCorrupt, set.unpack(truncated) & DStream::kCorrupt);
  EXPECT_EQ((Intervals{{5, 9}}), intervalsOf(set));

  DStream wrongTag;
  wrongTag.put(1.5f);
  EXPECT_NE(0u, set.unpack(wrongTag));
  // The {5, 9} of the failed read before is gone: the set is emptied even when the count itself
  // cannot be read.
  EXPECT_EQ(nullptr, set.head());
}

TEST(StreamableVector, EmptyIsOneCount) {
  StreamableVector<OID> vector;
  DStream stream;
  EXPECT_EQ(0u, vector.pack(stream));
  EXPECT_EQ(tagged(0), bytesOf(stream));
  StreamableVector<OID> back;
  back.add(genWellKnownOid("x"));
  EXPECT_EQ(0u, back.unpack(stream));
  EXPECT_EQ(0u, back.count());
}

TEST(StreamableVector, OidsRoundTripInIndexOrder) {
  StreamableVector<OID> vector;
  vector.add(genWellKnownOid("b"));
  vector.add(genWellKnownOid("a"));
  DStream stream;
  EXPECT_EQ(0u, vector.pack(stream));
  DStream expected;
  expected.put(2u);
  expected.put(vector[0]);
  expected.put(vector[1]);
  EXPECT_EQ(bytesOf(expected), bytesOf(stream));

  StreamableVector<OID> back;
  EXPECT_EQ(0u, back.unpack(stream));
  ASSERT_EQ(2u, back.count());
  EXPECT_TRUE(back[0] == vector[0]);
  EXPECT_TRUE(back[1] == vector[1]);
  // Room is made for exactly the stored count.
  EXPECT_EQ(2u, back.capacity());
}

TEST(StreamableVector, TruncatedKeepsWhatWasRead) {
  StreamableVector<OID> vector;
  vector.add(genWellKnownOid("a"));
  DStream stream;
  stream.put(3u);
  stream.put(vector[0]);
  StreamableVector<OID> back;
  EXPECT_NE(0u, back.unpack(stream));
  // The count is the stored 3 although one element was read, so count() does not tell how far a
  // failed read came.
  ASSERT_EQ(3u, back.count());
  EXPECT_TRUE(back[0] == vector[0]);
}

TEST(StreamableOrderedVector, KeepsStoredOrderOnReading) {
  const OID a = genWellKnownOid("a");
  const OID b = genWellKnownOid("b");
  StreamableOrderedVector<OID> sorted;
  sorted.add(a);
  sorted.add(b);
  EXPECT_TRUE(sorted[0] < sorted[1]);

  DStream stream;
  // Stored with the greater OID first: reading keeps the order of the stream and does not sort as
  // add() does.
  stream.put(2u);
  stream.put(sorted[1]);
  stream.put(sorted[0]);
  StreamableOrderedVector<OID> back;
  EXPECT_EQ(0u, back.unpack(stream));
  ASSERT_EQ(2u, back.count());
  EXPECT_TRUE(back[0] == sorted[1]);
  EXPECT_TRUE(back[1] == sorted[0]);
}

TEST(PersistentContainers, RegisteredUnderTheirTypeNames) {
  EXPECT_STREQ("StreamableVector<OID>", StreamableVector<OID>::thisClassName());
  EXPECT_STREQ("StreamableOrderedVector<POS<WNMInfo>>", StreamableOrderedVector<POS<WNMInfo>>::thisClassName());
  EXPECT_STREQ("SIntervalSet<unsigned int>", SIntervalSet<unsigned int>::thisClassName());
  EXPECT_STREQ("POS<OIDInfo>", POS<OIDInfo>::thisClassName());
  EXPECT_STREQ("PS<OIDInfo>", PS<OIDInfo>::thisClassName());
  EXPECT_TRUE(SIntervalSet<unsigned int>::classKnownMeta().valid());
  // The factory finds the class by the OID made from its registered name, and the caller owns the
  // object. A failed build and a wrong type both end as null in the cast.
  JtStreamable* built = ClassFactory::theClassFactory()->build(genWellKnownOid("SIntervalSet<unsigned int>"));
  EXPECT_NE(nullptr, dynamic_cast<SIntervalSet<unsigned int>*>(built));
  delete built;
}

// Reports its destruction through a flag, which must outlive the object.
struct Counted : Countable {
  explicit Counted(bool* deleted) : deleted_(deleted) {}
  virtual ~Counted() { *deleted_ = true; }
  bool* deleted_;
};

TEST(P, LastReleaseDeletes) {
  bool deleted = false;
  {
    P<Counted> first(new Counted(&deleted));
    P<Counted> second(first);
    EXPECT_EQ(2u, first->refCount());
    // Self-assignment must neither drop the object nor leave an extra count.
    second = second;
    EXPECT_EQ(2u, first->refCount());
    second = P<Counted>();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(first != second);
  }
  EXPECT_TRUE(deleted);
  P<Counted> none;
  none = P<Counted>();
  EXPECT_EQ(nullptr, static_cast<Counted*>(none));
}

TEST(POS, OidInfoComparesOids) {
  const OID a = genWellKnownOid("a");
  const OID b = genWellKnownOid("b");
  POS<OIDInfo> one(new OIDInfo(a));
  POS<OIDInfo> same(new OIDInfo(a));
  POS<OIDInfo> other(new OIDInfo(b));
  // Two separate objects with equal OIDs: the pointees are compared, not the addresses.
  EXPECT_TRUE(one == same);
  EXPECT_TRUE(one <= same);
  EXPECT_FALSE(one < same);
  // Which generated OID is smaller is not assumed, so the expected order is taken from the OIDs
  // themselves.
  const bool aFirst = a < b;
  EXPECT_EQ(aFirst, one < other);
  EXPECT_EQ(!aFirst, other < one);
}

TEST(PS, NullPointerDoesNotPack) {
  PS<OIDInfo> none;
  DStream stream;
  EXPECT_EQ(DStream::kCorrupt, none.pack(stream));
  // The failure comes before the first byte, so the stream holds no half-written object.
  EXPECT_EQ(0u, stream.size());
}

}  // namespace
