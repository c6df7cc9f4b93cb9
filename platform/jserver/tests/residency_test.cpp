// Residency advice: a stored object held in memory by its database's hints and let go again, alone or with
// what lies below a group; objects in no database, a destroyed object and an unmounted database.
#include <gtest/gtest.h>

#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "jserver_test_support.h"

namespace {

using J::Object;

// Drives adviseResidency over a small chain of zone root, shelf, box and camera, and reads the
// effect back through heldResident. SetUp creates the chain from the top down, since each create
// call takes the object above it. A result of zero means the advice was taken, so the tests assert
// that first and look at the holds afterwards.
class ResidencyTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("resident.j", J::Database::kReadModifyCreate);
    hall_ = J::Zone::create("hall", database_);
    shelf_ = J::Group::create("shelf", hall_.root(), database_);
    box_ = J::Group::create("box", shelf_, database_);
    eye_ = J::Camera::create("eye", box_, database_);
  }

  J::Database database_;
  J::Zone hall_;
  J::Group shelf_, box_;
  J::Camera eye_;
};

TEST_F(ResidencyTest, KeepHoldsTheObjectAndAsNeededLetsItGoAloneOrWithWhatIsBelow) {
  EXPECT_FALSE(shelf_.heldResident());
  ASSERT_EQ(shelf_.adviseResidency(Object::kKeepResident, Object::kThisObject, nullptr), 0u);
  EXPECT_TRUE(shelf_.heldResident());
  EXPECT_FALSE(box_.heldResident()) << "the object alone";
  // Two keeps in a row before a single release: with counted holds the shelf would still be held
  // after it.
  ASSERT_EQ(shelf_.adviseResidency(Object::kKeepResident, Object::kThisObject, nullptr), 0u);
  ASSERT_EQ(shelf_.adviseResidency(Object::kResidentAsNeeded, Object::kThisObject, nullptr), 0u);
  EXPECT_FALSE(shelf_.heldResident()) << "a hold is not counted";

  ASSERT_EQ(shelf_.adviseResidency(Object::kKeepResident, Object::kWithDescendants, nullptr), 0u);
  EXPECT_TRUE(shelf_.heldResident());
  EXPECT_TRUE(box_.heldResident());
  EXPECT_TRUE(eye_.heldResident()) << "the instances below";
  // Releasing the middle of the chain must not reach the eye below it; each object carries its own
  // hold.
  ASSERT_EQ(box_.adviseResidency(Object::kResidentAsNeeded, Object::kThisObject, nullptr), 0u);
  EXPECT_FALSE(box_.heldResident());
  EXPECT_TRUE(eye_.heldResident());
  ASSERT_EQ(shelf_.adviseResidency(Object::kResidentAsNeeded, Object::kWithDescendants, nullptr), 0u);
  EXPECT_FALSE(shelf_.heldResident());
  EXPECT_FALSE(eye_.heldResident());
}

TEST_F(ResidencyTest, BadAdviceIsRefusedAndObjectsInNoDatabaseAreLeftAsTheyAre) {
  struct Advice {
    unsigned int advice;
    unsigned int qualification;
  };
  // The first two pairs vary the advice beside qualification 1, the other three the qualification
  // beside advice 2 or 1.
  for (const Advice& bad : {Advice{0, 1}, Advice{3, 1}, Advice{2, 0}, Advice{2, 2}, Advice{1, 4}}) {
    EXPECT_NE(shelf_.adviseResidency(bad.advice, bad.qualification, nullptr), 0u) << bad.advice << bad.qualification;
  }
  EXPECT_FALSE(shelf_.heldResident());
  EXPECT_NE(J::Group().adviseResidency(Object::kKeepResident, Object::kThisObject, nullptr), 0u);
  // Unlike the empty handle above, a transient group takes the advice with success, but no hold
  // results.
  J::Group shown = J::Group::create(nullptr, shelf_, J::Database::transient());
  ASSERT_TRUE(shown.valid());
  EXPECT_EQ(shown.adviseResidency(Object::kKeepResident, Object::kThisObject, nullptr), 0u);
  EXPECT_FALSE(shown.heldResident()) << "in memory anyway";
}

TEST_F(ResidencyTest, DestroyingLetsGoOfTheSubtreeAndUnmountingOfEveryHold) {
  ASSERT_EQ(shelf_.adviseResidency(Object::kKeepResident, Object::kWithDescendants, nullptr), 0u);
  // A second handle to the same camera, which must turn invalid when the box above it is
  // destroyed.
  J::Camera eye = eye_;
  ASSERT_EQ(box_.destroy(), 0u);
  EXPECT_FALSE(eye.valid());
  EXPECT_TRUE(shelf_.heldResident());
  ASSERT_EQ(hall_.root().adviseResidency(Object::kKeepResident, Object::kThisObject, nullptr), 0u);
  // The shelf and the root are still held here, so closing the database has holds left to drop.
  shelf_ = box_ = J::Group();
  eye_ = eye = J::Camera();
  hall_ = J::Zone();
  database_ = J::Database();
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}

}  // namespace
