/*
 * Exercises the factory registry from registration to the last release, using a small class of two
 * interfaces whose live objects are counted. A fixture templated on the factory type registers it
 * before each of its tests and removes it afterwards, when no object may be left. The other tests
 * take a class from a component library loaded by name, or pass ids and names that must fail. A
 * library stays loaded for the rest of the process, so no test may count on it being absent.
 */
#include <gtest/gtest.h>

#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jcom/factory_manager.h"
#include "test_classes.h"

namespace {

using Com::UUID;

class Shape : public Com::Unknown {
 public:
  static constexpr UUID iid{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int corners() = 0;
};

class Named : public Com::Unknown {
 public:
  static constexpr UUID iid{0x11111112, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual const char* name() = 0;
};

constexpr UUID kSquareClassId{0x11111113, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from the other ids here only in its first word, and no test registers it.
constexpr UUID kMissingId{0x11111114, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

int liveSquares = 0;

class Square : public Com::ComObject2<Shape, Named> {
 public:
  // The count shows leaked objects as well as how many a factory really made.
  Square() { ++liveSquares; }
  ~Square() override { --liveSquares; }
  int corners() override { return 4; }
  const char* name() override { return "square"; }
};

template <class Factory>
class Registered : public testing::Test {
 protected:
  void SetUp() override {
    Factory* factory = new Factory;
    ASSERT_EQ(Com::FactoryManager::addClassFactory(kSquareClassId, factory), Com::kOk);
    // Leaves the registry as the only owner, so the removal in TearDown destroys the factory.
    factory->release();
  }
  void TearDown() override {
    EXPECT_EQ(Com::FactoryManager::removeClassFactory(kSquareClassId), Com::kOk);
    // Checked after the removal, because a singleton's object lives until its factory goes.
    EXPECT_EQ(liveSquares, 0);
  }

  template <class Interface>
  Interface* create(Com::Result expected = Com::kOk) {
    // Starts as a non-null pointer, so a null result proves that the failing call wrote it.
    void* out = &liveSquares;
    EXPECT_EQ(Com::FactoryManager::createInstance(kSquareClassId, nullptr, Interface::iid, &out, nullptr), expected);
    return static_cast<Interface*>(out);
  }
};

using PerCall = Registered<Com::NonAggregatableClassFactory<Square>>;
using Singleton = Registered<Com::SingletonClassFactory<Square>>;

TEST_F(PerCall, EachCallMakesAnObjectThatAnswersItsInterfacesAndUnknown) {
  Shape* shape = create<Shape>();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->corners(), 4);
  Named* named = nullptr;
  ASSERT_EQ(shape->queryInterface(Named::iid, reinterpret_cast<void**>(&named)), Com::kOk);
  EXPECT_STREQ(named->name(), "square");
  void* unknown = nullptr;
  ASSERT_EQ(named->queryInterface(Com::Unknown::iid, &unknown), Com::kOk);
  // Asked through the second interface, Unknown still comes back as the first one's address, so it
  // can serve as the object's identity.
  EXPECT_EQ(unknown, static_cast<void*>(shape));
  void* none = &unknown;
  EXPECT_EQ(shape->queryInterface(kMissingId, &none), Com::kNoInterface);
  EXPECT_EQ(none, nullptr);

  Shape* second = create<Shape>();
  EXPECT_NE(second, shape);
  EXPECT_EQ(liveSquares, 2);
  EXPECT_EQ(second->release(), 0u);
  // Three references are held: from the creation, from the query for Named and from the query for
  // Unknown. The releases therefore answer 2, 1 and 0.
  EXPECT_EQ(static_cast<Com::Unknown*>(unknown)->release(), 2u);
  EXPECT_EQ(named->release(), 1u);
  EXPECT_EQ(shape->release(), 0u);
}

TEST_F(PerCall, AnInterfaceTheObjectLacksLeavesNothingBehind) {
  // Square does not answer this id. An object is made, its query fails, and dropping the creator's
  // reference deletes it.
  EXPECT_EQ(create<Com::ClassFactory>(Com::kNoInterface), nullptr);
  EXPECT_EQ(liveSquares, 0);
}

TEST_F(PerCall, AnOuterObjectIsRefused) {
  Shape* shape = create<Shape>();
  void* out = nullptr;
  // Refused before an object is made, so only `shape` has to be released.
  EXPECT_EQ(Com::FactoryManager::createInstance(kSquareClassId, shape, Shape::iid, &out, nullptr),
            Com::kNoAggregation);
  EXPECT_EQ(out, nullptr);
  shape->release();
}

TEST_F(Singleton, EveryCallAnswersFromTheOneObjectUntilTheFactoryGoes) {
  Shape* first = create<Shape>();
  Shape* second = create<Shape>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(liveSquares, 1);
  // The factory holds one reference and the two calls one each, 3 in all. The releases leave 2 and
  // then 1, the factory's own, which goes in TearDown.
  EXPECT_EQ(first->release(), 2u);
  EXPECT_EQ(second->release(), 1u);
}

TEST(FactoryManager, AClassNotRegisteredAndWithoutALibraryIsNotFound) {
  void* out = &out;
  EXPECT_EQ(Com::FactoryManager::createInstance(kMissingId, nullptr, Shape::iid, &out, nullptr),
            Com::kClassNotRegistered);
  EXPECT_EQ(out, nullptr);
  // A library that cannot be loaded gives the same result as a class nobody registered, not kFail.
  EXPECT_EQ(Com::FactoryManager::createInstance(kMissingId, nullptr, Shape::iid, &out, "nosuchcomponents"),
            Com::kClassNotRegistered);
  EXPECT_EQ(Com::FactoryManager::removeClassFactory(kMissingId), Com::kClassNotRegistered);
}

TEST(FactoryManager, AClassIsFoundInTheLibraryTheCallNames) {
  // The second round finds the factory registered already, so it covers the path without a load.
  for (int round = 0; round < 2; ++round) {
    ComTesting::Answer* answer = nullptr;
    ASSERT_EQ(Com::FactoryManager::createInstance(ComTesting::kAnswerClassId, nullptr, ComTesting::Answer::iid,
                                                  reinterpret_cast<void**>(&answer), "jcomtestclasses"),
              Com::kOk);
    EXPECT_EQ(answer->answer(), 42);
    answer->release();
  }
}

TEST(FactoryManager, ALoadedLibraryServesItsClassesWithoutAName) {
  ASSERT_EQ(Com::FactoryManager::loadLibrary("jcomtestclasses"), Com::kOk);
  // Loading again succeeds without a second load.
  EXPECT_EQ(Com::FactoryManager::loadLibrary("jcomtestclasses"), Com::kOk);
  ComTesting::Answer* answer = nullptr;
  // No library is named, so only the registration left by the load can answer.
  ASSERT_EQ(Com::FactoryManager::createInstance(ComTesting::kAnswerClassId, nullptr, ComTesting::Answer::iid,
                                                reinterpret_cast<void**>(&answer), nullptr),
            Com::kOk);
  EXPECT_EQ(answer->answer(), 42);
  answer->release();
  EXPECT_EQ(Com::FactoryManager::loadLibrary("nosuchcomponents"), Com::kFail);
  EXPECT_EQ(Com::FactoryManager::loadLibrary("../lib/jcomtestclasses"), Com::kInvalidArgument);
  EXPECT_EQ(Com::FactoryManager::loadLibrary(nullptr), Com::kInvalidArgument);
}

TEST(FactoryManager, LibraryNamesWithAPathAreRefused) {
  // The class is missing too, so kInvalidArgument shows that the name is checked before any
  // lookup. The backslash is refused although it is no separator on this platform.
  for (const char* name : {"../lib/jcomtestclasses", "lib/jcomtestclasses", "..\\jcomtestclasses", "..", ""}) {
    void* out = &out;
    EXPECT_EQ(Com::FactoryManager::createInstance(kMissingId, nullptr, Shape::iid, &out, name),
              Com::kInvalidArgument)
        << name;
    EXPECT_EQ(out, nullptr);
  }
}

}  // namespace
