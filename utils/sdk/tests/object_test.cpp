// Counted objects and the references that hold them.
#include "jutils/object.h"

#include <gtest/gtest.h>

#include <utility>

#include "jutils/allocator.h"
#include "jutils/memory_allocator.h"

namespace {

using Utils::Ref;

// Counts destructor runs in an int that the test owns, so a deletion can be checked without
// touching the dead object. That int must outlive each Tracked that points to it.
class Tracked : public Utils::Object {
 public:
  explicit Tracked(int* deletions) : deletions_(deletions) {}
  ~Tracked() override { ++*deletions_; }

 private:
  int* deletions_;
};

class Derived : public Tracked {
 public:
  using Tracked::Tracked;
};

TEST(Countable, CountsWithoutDeleting) {
  Utils::Countable counted;
  EXPECT_EQ(counted.refCount(), 0u);
  counted.incRef();
  counted.incRef();
  EXPECT_EQ(counted.decRef(), 1u);
  EXPECT_EQ(counted.refCount(), 1u);
  // A count belongs to one object and not to its value: the copy starts at 0 although the source
  // has 1, and assignment leaves the target's count alone.
  Utils::Countable copy(counted);
  EXPECT_EQ(copy.refCount(), 0u);
  copy = counted;
  EXPECT_EQ(copy.refCount(), 0u);
  EXPECT_EQ(counted.decRef(), 0u);
}

TEST(Ref, TheLastHolderDeletesTheObject) {
  int deletions = 0;
  Tracked* const object = new Tracked(&deletions);
  {
    Ref<Tracked> first(object);
    EXPECT_EQ(object->refCount(), 1u);
    {
      Ref<Tracked> second(first);
      Ref<Tracked> third;
      third = second;
      EXPECT_EQ(object->refCount(), 3u);
      EXPECT_EQ(third.get(), object);
      EXPECT_TRUE(third == first);
    }
    EXPECT_EQ(object->refCount(), 1u);
    // With one holder left, a self-assignment that released before it acquired would reach 0 and
    // delete the object.
    first = first;
    EXPECT_EQ(object->refCount(), 1u);
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 1);
}

TEST(Ref, MovesAssignmentsAndConversions) {
  int deletions = 0;
  Ref<Tracked> base;
  EXPECT_FALSE(base);
  {
    Ref<Derived> derived(new Derived(&deletions));
    base = derived;
    EXPECT_EQ(base->refCount(), 2u);
    // A move hands the count over: the holders are now derived and moved, so it stays at 2 and
    // base is empty.
    Ref<Tracked> moved(std::move(base));
    EXPECT_FALSE(base);
    EXPECT_EQ(moved->refCount(), 2u);
    base = std::move(moved);
    EXPECT_EQ(base->refCount(), 2u);
  }
  EXPECT_EQ(deletions, 0);
  // Since derived has gone, base is the last holder, and taking a new raw pointer deletes the old
  // object.
  base = new Tracked(&deletions);
  EXPECT_EQ(deletions, 1);
  base = nullptr;
  EXPECT_EQ(deletions, 2);
}

TEST(Object, ComesFromTheProcessAllocatorInTheTaskColour) {
  Utils::Allocator* const allocator = Utils::Allocator::theAllocator();
  constexpr int kColour = 31;
  const std::size_t before = allocator->allocatedColorMemory(kColour);
  int deletions = 0;
  Tracked* object;
  {
    // The scope closes before the object is deleted, so the accounting must follow the block's own
    // colour.
    Utils::MemoryColor color(kColour);
    object = new Tracked(&deletions);
  }
  EXPECT_TRUE(allocator->valid(object));
  EXPECT_EQ(allocator->color(object), kColour);
  EXPECT_GE(allocator->allocatedColorMemory(kColour), before + sizeof(Tracked));
  { Ref<Tracked> holder(object); }
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(allocator->allocatedColorMemory(kColour), before);
}

}  // namespace
