// Which light instances reach an instance: before any tick, only lights within their radius; nothing for
// an instance that is not lightable or stands in no zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver_test_support.h"

namespace {

using Vec3 = Maths::Vec3<float>;

// Places boxes and lamps in one zone and checks which instances litBy() lists, comparing by name
// through namesOf(). The fixture prepares a visible, lightable box, placed() hangs a geom in the
// zone under a group of its own, and lamp() does so with a light of fixed radius. No tick is run,
// so the answers rest on the positions as set.
std::vector<std::string> namesOf(const J::List& list) {
  std::vector<std::string> names;
  for (unsigned int i = 0; i < list.size(); ++i) names.push_back(std::string(list.at(i).name()));
  return names;
}

class LightReachTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("lights.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    hall_ = J::Zone::create("hall", database_);
    box_ = J::Mesh::create("box", database_);
    ASSERT_EQ(box_.addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), J::Shader()), 0u);
    box_.setVisible(true);
    box_.setLightable(true);
  }

  // The group hangs under the hall's root, and that is what puts the instance in a zone. Group and
  // instance share the name.
  J::Instance placed(const char* name, const J::Geom& geom, const Vec3& at) {
    J::Group group = J::Group::create(name, hall_.root(), database_);
    group.setPosition(at, hall_.root());
    J::Instance made = J::Instance::create(name, geom, group, database_);
    EXPECT_TRUE(made.valid()) << name;
    return made;
  }

  J::Instance lamp(const char* name, const Vec3& at) {
    J::Light light = J::Light::create(name, database_);
    // With a radius of 4, a lamp 2 away from the crate reaches it and one 20 away does not.
    light.setRadius(4.0f);
    return placed(name, light, at);
  }

  J::Database database_;
  J::Zone hall_;
  J::Mesh box_;
};

TEST_F(LightReachTest, TheLightsWithinTheirRadiusReachAnInstanceBeforeAnyTick) {
  const J::Instance crate = placed("crate", box_, Vec3(0, 0, 0));
  lamp("near", Vec3(2, 0, 0));
  lamp("far", Vec3(20, 0, 0));
  // Closer to the crate than either lamp, so it would be listed if litBy() went by distance alone.
  placed("other crate", box_, Vec3(1, 0, 0));
  EXPECT_EQ(namesOf(crate.litBy()), std::vector<std::string>{"near"}) << "neither the far lamp nor a box";
}

TEST_F(LightReachTest, AnInstanceNotLightableOrInNoZoneIsReachedByNone) {
  lamp("near", Vec3(1, 0, 0));
  J::Instance crate = placed("crate", box_, Vec3(0, 0, 0));
  crate.setLightable(false);
  EXPECT_EQ(crate.litBy().size(), 0u);
  // Switching the flag back on brings the lamp back, which shows that the flag alone caused the
  // zero.
  crate.setLightable(true);
  EXPECT_EQ(crate.litBy().size(), 1u);

  // Created without a parent, so this group belongs to no zone.
  const J::Group loose = J::Group::create("loose", database_);
  const J::Instance outside = J::Instance::create("outside", box_, loose, database_);
  ASSERT_TRUE(outside.valid());
  EXPECT_EQ(outside.litBy().size(), 0u);
  EXPECT_EQ(J::Instance().litBy().size(), 0u);
}

}  // namespace
