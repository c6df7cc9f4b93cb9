/*
 * Tests DList, which can be walked both ways, the simpler SList, and their iterators, with records
 * that carry an int so that values() can turn the order of a list into a vector to compare.
 * Records are linked in place, not copied: they stay the test's own unless ownsRecords(true) hands
 * their deletion to the list. Deletions counts destroyed OwnedItem records and is shared by tests,
 * so a test that uses it sets it to 0 first.
 */
#include "jkwheels/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item : DListRec {
  explicit Item(int v) : value(v) {}
  int value;
};

struct Deletions {
  static int count;
};
int Deletions::count = 0;

struct OwnedItem : Item {
  explicit OwnedItem(int v) : Item(v) {}
  ~OwnedItem() override { ++Deletions::count; }
  std::vector<int> payload = std::vector<int>(4, value);
};

std::vector<int> values(DList& list) {
  std::vector<int> out;
  for (DListIterator it(list); *it != nullptr; ++it) out.push_back(static_cast<Item*>(*it)->value);
  return out;
}

class DListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Item& item : items) list.append(&item);
  }
  // Declared before list, so the list is destroyed first, while its records still exist.
  Item items[3] = {Item(1), Item(2), Item(3)};
  DList list;
};

TEST_F(DListFixture, InsertAppendAndExtract) {
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.last(), &items[2]);

  // A record already in the list is moved, not linked twice: 1,2,3 becomes 3,1,2.
  list.insert(&items[2]);
  EXPECT_EQ(values(list), (std::vector<int>{3, 1, 2}));
  list.append(&items[0]);
  EXPECT_EQ(values(list), (std::vector<int>{3, 2, 1}));
  // Puts 1 in front of 3, turning 3,2,1 into 1,3,2; rotate then moves the first record to the end.
  list.insertAt(&items[0], &items[2]);
  EXPECT_EQ(values(list), (std::vector<int>{1, 3, 2}));
  list.rotate();
  EXPECT_EQ(values(list), (std::vector<int>{3, 2, 1}));

  EXPECT_EQ(list.extractFirst(), &items[2]);
  EXPECT_TRUE(items[2].orphan());
  EXPECT_FALSE(list.member(&items[2]));
  EXPECT_TRUE(list.member(&items[1]));
  list.extract(nullptr);
  list.extract(&items[0]);
  EXPECT_EQ(values(list), (std::vector<int>{2}));
  list.extract(&items[1]);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.extractFirst(), nullptr);
}

void collect(DListRec* record, void* data) {
  static_cast<std::vector<int>*>(data)->push_back(static_cast<Item*>(record)->value);
}

struct RemovingVisit {
  DList* list;
  std::vector<int> seen;
  int removeValue;  // 0 removes the record visited
};

// Runs as a callback inside apply and changes the list apply is walking. With removeValue 0 it
// removes the record it was given; otherwise it waits for record 2 and removes the wanted
// neighbour through an iterator of its own.
void removeWhileVisiting(DListRec* record, void* data) {
  auto* visit = static_cast<RemovingVisit*>(data);
  Item* item = static_cast<Item*>(record);
  visit->seen.push_back(item->value);
  if (visit->removeValue == 0) {
    visit->list->remove(record);
  } else if (item->value == 2) {
    for (DListIterator it(*visit->list); *it != nullptr; ++it)
      if (static_cast<Item*>(*it)->value == visit->removeValue) {
        it.remove();
        break;
      }
  }
}

TEST_F(DListFixture, ApplyVisitsEachRecordOnce) {
  std::vector<int> seen;
  list.apply(collect, &seen);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.first(), &items[0]);
}

TEST(DList, ApplyVisitsEachRecordOnceWhileTheCallbackRemovesRecords) {
  struct Scenario {
    int removeValue;
    std::vector<int> seen;
    std::vector<int> left;
  };
  // Removing 1 during the visit to 2 must not disturb the visit to 3, while removing 3 before its
  // turn means it is not seen.
  for (const Scenario& s : {Scenario{0, {1, 2, 3}, {}}, Scenario{1, {1, 2, 3}, {2, 3}},
                            Scenario{3, {1, 2}, {1, 2}}}) {
    SCOPED_TRACE(s.removeValue);
    Deletions::count = 0;
    {
      DList owning;
      owning.ownsRecords(true);
      for (int v = 1; v <= 3; ++v) owning.append(new OwnedItem(v));
      RemovingVisit visit{&owning, {}, s.removeValue};
      owning.apply(removeWhileVisiting, &visit);
      EXPECT_EQ(visit.seen, s.seen);
      EXPECT_EQ(values(owning), s.left);
      EXPECT_EQ(Deletions::count, static_cast<int>(3 - s.left.size()));
    }
    // The list has gone out of scope and deleted what was left, so the total is 3 whatever the
    // callback removed.
    EXPECT_EQ(Deletions::count, 3);
  }
}

TEST(DList, EmptyingAndMoving) {
  Item a(1), b(2);
  DList plain;
  plain.append(&a);
  plain.append(&b);
  plain.empty();
  EXPECT_TRUE(plain.isEmpty());
  EXPECT_EQ(a.next(), &b);  // a list that does not own its records leaves them linked

  Deletions::count = 0;
  DList owner;
  owner.ownsRecords(true);
  owner.append(new OwnedItem(7));
  owner.append(new OwnedItem(8));
  DList receiver;
  // Assignment moves the records and the ownership; the source ends empty, so no record is deleted
  // by both lists.
  receiver = owner;
  EXPECT_TRUE(owner.isEmpty());
  EXPECT_TRUE(receiver.ownsRecords());
  EXPECT_EQ(values(receiver), (std::vector<int>{7, 8}));
  receiver = receiver;
  EXPECT_EQ(values(receiver), (std::vector<int>{7, 8}));
  receiver.empty();
  EXPECT_EQ(Deletions::count, 2);
}

TEST(DListIterator, SteppingOnOneRecord) {
  Item only(1);
  DList list;
  list.append(&only);
  DListIterator it(list);
  EXPECT_EQ(*it, &only);
  ++it;
  EXPECT_EQ(*it, nullptr);
  --it;
  EXPECT_EQ(*it, &only);
  --it;
  EXPECT_EQ(*it, nullptr);

  DList none;
  DListIterator onEmpty(none);
  EXPECT_EQ(*onEmpty, nullptr);
  --onEmpty;
  EXPECT_EQ(*onEmpty, nullptr);
}

TEST_F(DListFixture, IteratorRemovesFindsAndInserts) {
  DListIterator it(list);
  DListIterator before = it++;
  EXPECT_EQ(*before, &items[0]);
  EXPECT_EQ(*it, &items[1]);
  // extract takes out the current record and steps back to the one before it, so the next ++ goes
  // on to the record after the gap.
  it.extract();
  EXPECT_EQ(*it, &items[0]);
  ++it;
  EXPECT_EQ(*it, &items[2]);
  EXPECT_EQ(values(list), (std::vector<int>{1, 3}));

  it.reset();
  it.extract();  // extracting the head steps back before the first record
  EXPECT_EQ(*it, nullptr);
  ++it;
  EXPECT_EQ(*it, &items[2]);

  // insert links the record before the current one and moves onto it; with an invalidated
  // iterator, as below, the record goes to the head of the list.
  it.insert(&items[0]);
  EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(*it, &items[0]);
  it.invalidate();
  it.insert(&items[1]);
  EXPECT_EQ(values(list), (std::vector<int>{2, 1, 3}));

  it.reset();
  it.find(&items[2]);
  EXPECT_EQ(*it, &items[2]);
  DListIterator copy(it);
  EXPECT_TRUE(copy == it);
  EXPECT_TRUE(copy.orphan());
  // find starts with the current record, so looking for it again stays in place; a search that
  // fails leaves the iterator at null.
  it.find(&items[2]);
  EXPECT_EQ(*it, &items[2]);
  Item stranger(9);
  it.reset();
  it.find(&stranger);
  EXPECT_EQ(*it, nullptr);
}

struct SItem : SListRec {
  explicit SItem(int v) : value(v) {}
  int value;
};

TEST(SList, AddRemoveAndIterate) {
  SItem a(1), b(2), c(3);
  SList list;
  EXPECT_TRUE(list.isEmpty());
  list.add(&a);
  list.add(&b);
  list.add(&c);
  std::vector<int> seen;
  for (SListIterator it(list); it.valid(); ++it) seen.push_back(static_cast<SItem*>(*it)->value);
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));

  // remove also clears the link of the record it takes out; a second call no longer finds it and
  // returns false.
  EXPECT_TRUE(list.remove(&b));
  EXPECT_EQ(b.next(), nullptr);
  EXPECT_FALSE(list.remove(&b));
  EXPECT_EQ(c.next(), &a);

  SListIterator it(list);
  EXPECT_EQ(it.next(), &a);
  EXPECT_EQ(it.next(), nullptr);
  EXPECT_EQ(it.next(), &c);  // from the end it starts again at the first record

  SListIterator detached;
  EXPECT_FALSE(detached.valid());
  EXPECT_EQ(detached.next(), nullptr);
}

}  // namespace
