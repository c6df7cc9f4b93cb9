// Roving mode over the run time's fixed step, on a hall that the test builds: doors named after their portals,
// their animations and bundles, the pending list and its messages, the playing of a door with the times at
// which it closes and its portal shuts, and the opening of portals when roving ends and at start-up.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "jkit_testing/config_environment.h"
#include "jserver/animation.h"
#include "jserver/application.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/listeners.h"
#include "jserver/playback.h"
#include "jserver/region.h"
#include "jserver/scope.h"
#include "jserver/zone.h"
#include "jserver_test_support.h"
#include "jview/roving_mode.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using JServerHelpers::RovingMode;
using Strings = std::vector<std::string>;
using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

constexpr float kStep = 0.25f;

// What a tick saw: its time, the x of the door's moving wing and whether the portal was active.
struct Seen {
  double time;
  float wingX;
  bool portalActive;
};

// Runs the roving mode's tick and, at the ticks scripted, what the test asks (keys, bounds events).
class Script : public J::ApplicationListener {
 public:
  // Keeps a reference to the roving mode, which must outlive the script, and handles to the wing
  // and portal that it samples.
  Script(RovingMode& roving, J::Group wing, J::PortalInstance portal)
      : roving_(roving), wing_(std::move(wing)), portal_(std::move(portal)) {
    // Registered for as long as the object lives; the destructor takes it off again, so the
    // application is not left with a pointer to a dead local.
    J::Application::app().addListener(this);
  }
  ~Script() override { J::Application::app().removeListener(this); }

  // Several actions may share a tick; the multimap keeps equal keys in the order added, so a test
  // can switch roving on and enter an instance in one tick.
  void at(unsigned int tick, std::function<void()> action) { actions_.emplace(tick, std::move(action)); }
  void run(unsigned int ticks) {
    const std::string step = std::to_string(kStep);
    const std::string count = std::to_string(ticks);
    std::vector<std::string> arguments{"app", "-jheadless", "-jstep", step, "-jticks", count};
    std::vector<char*> argv;
    // The pointers lead into the strings of "arguments", so that vector must not grow or change
    // from here on.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    int argc = static_cast<int>(argv.size());
    ASSERT_EQ(J::Application::app().init(argc, argv.data()), 0u);
    ASSERT_EQ(J::Application::app().start(true), 0u);
  }
  // What the tick at that time saw.
  const Seen& seenAt(double time) const {
    // Records are in time order, so the first one not earlier than the time is the tick wanted;
    // the small tolerance absorbs rounding. At least one tick must have run.
    for (const Seen& seen : seen_) {
      if (seen.time >= time - 1e-6) return seen;
    }
    // A time past the end of the run gives the last tick's record.
    return seen_.back();
  }

  // The order matters: scripted actions first, then the roving mode's own tick, then the record.
  // What an action or a due timed action does to the portal thus shows in the record of the same
  // tick.
  void onTick(double time) override {
    const auto [first, last] = actions_.equal_range(J::Application::app().ticks());
    for (auto action = first; action != last; ++action) action->second();
    roving_.onTick(time);
    seen_.push_back({time, wing_.position().x, portal_.active()});
  }

 private:
  RovingMode& roving_;
  J::Group wing_;
  J::PortalInstance portal_;
  std::multimap<unsigned int, std::function<void()>> actions_;
  std::vector<Seen> seen_;
};

class RovingModeTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("hall.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    hall_ = J::Zone::create("hall", database_);
    yard_ = J::Zone::create("yard", database_);
    box_ = J::Region::create("box", Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), database_);
    doorway_ = J::Portal::create("doorway", database_);
    hallPortal_ = portalIn(hall_, "Hall");
    // One doorway seen from both sides: each zone has its own instance of it, and the two are
    // linked both ways. Roving reopens only portals with a known neighbour, so tests that end
    // roving depend on these links.
    yardPortal_ = portalIn(yard_, "Yard");
    hallPortal_.setNeighbour(yardPortal_);
    yardPortal_.setNeighbour(hallPortal_);
    scope_ = J::Scope::create(hall_.root(), 1);
  }

  J::PortalInstance portalIn(const J::Zone& zone, const char* name) {
    // The new instance has no neighbour until a test sets one.
    return J::PortalInstance::create(name, doorway_, zone.root(), database_);
  }

  // A door group under the hall's root with a wing group in it that its bundle moves and the instance "panel"
  // further down; the animation "swing" (or the name given) and the bundle are the door's assets. The wing
  // goes from x 0 to 4 in two seconds.
  J::Instance door(const char* doorName, const char* animationName = "swing") {
    // Builds root, door group, wing, frame, panel from the top down. It overwrites wing_,
    // animation_ and bundle_, so these stand for the door built last.
    J::Group doorGroup = J::Group::create(doorName, hall_.root(), database_);
    wing_ = J::Group::create("wing", doorGroup, database_);
    // This extra level puts the panel more than one group below the door, so roving has to climb
    // past its parent to find the door group.
    J::Group frame = J::Group::create("frame", wing_, database_);
    animation_ = J::Animation::create(animationName, database_);
    animation_.open();
    animation_.addKey(0, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Linear over two seconds, so the wing moves 2 units a second and stands at x 2 after one
    // second; the play tests count on this.
    animation_.addKey(0, J::Animation::kLinear, 2.0f, Vec4(4.0f, 0.0f, 0.0f, 1.0f));
    // This key and the next are single ones at time 0, so nothing but the position changes during
    // the swing.
    animation_.addKey(1, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    animation_.addKey(2, J::Animation::kLinear, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    animation_.close();
    bundle_ = J::AnimationBundle::create("bundle", database_);
    bundle_.addEntry(wing_, 0);
    doorGroup.addAsset(animation_);
    doorGroup.addAsset(bundle_);
    return J::Instance::create("panel", box_, frame, database_);
  }

  // Declared before roving_, whose callback writes here, so it is built first and destroyed last.
  Strings messages_;
  RovingMode roving_{[this](const char* message) { messages_.emplace_back(message); }};
  J::Database database_;
  J::Zone hall_;
  J::Zone yard_;
  J::Region box_;
  J::Portal doorway_;
  J::PortalInstance hallPortal_;
  J::PortalInstance yardPortal_;
  J::Scope scope_;
  J::Group wing_;
  J::Animation animation_;
  J::AnimationBundle bundle_;
};

TEST_F(RovingModeTest, PortalsNamedByDoorsAreWhatFollowsDoorUpToTheFirstUnderscore) {
  // "Door" names no portal, not even one without a name.
  const J::PortalInstance unnamed = portalIn(hall_, "");
  // "DoorYard_a_b" loses "Door" and all from the first underscore, leaving "Yard". "Hall" and
  // "doorHall" lack the exact prefix, and "DoorCellar_heart" has it but no portal is called
  // "Cellar".
  const std::vector<std::tuple<const char*, J::PortalInstance>> cases{
      {"DoorHall_heart", hallPortal_}, {"DoorHall", hallPortal_}, {"DoorYard_a_b", yardPortal_},
      {"Door", J::PortalInstance()},   {"Hall", J::PortalInstance()}, {"doorHall", J::PortalInstance()},
      {"DoorCellar_heart", J::PortalInstance()}};
  for (const auto& [name, portal] : cases) {
    EXPECT_TRUE(JServerHelpers::doorPortal(name) == portal) << name;
  }
}

TEST_F(RovingModeTest, ADoorWhosePortalIsOpenIsNotListed) {
  const J::Instance panel = door("DoorHall_heart", "DoorHall");
  roving_.switchMode();
  EXPECT_FALSE(hallPortal_.active()) << "roving closed the door's portal";
  // Opened by hand while roving stays on: the portal's state at the moment of entering decides,
  // not the fact that roving had closed it.
  hallPortal_.setActive(true);
  roving_.onEnter(panel);
  EXPECT_TRUE(roving_.pending().empty());
  EXPECT_EQ(messages_, Strings{"Roving Mode on"});
}

TEST_F(RovingModeTest, SpaceOpensTheClosedPortalPlaysTheDoorThereAndBackAndClosesThePortal) {
  const J::Instance panel = door("DoorHall_heart", "DoorHall");
  Script script(roving_, wing_, hallPortal_);
  // Ticks 2, 3 and 5 are 0.5, 0.75 and 1.25 seconds.
  script.at(2, [&] { roving_.switchMode(); });
  script.at(3, [&] { roving_.onEnter(panel); });
  script.at(5, [&] {
    // Checked before playing, which empties the list. A failed assertion leaves only this lambda,
    // so the door would then not be played.
    ASSERT_EQ(roving_.pending().size(), 1u);
    EXPECT_TRUE(roving_.pending()[0].target == bundle_);
    EXPECT_TRUE(roving_.pending()[0].animation == animation_);
    EXPECT_TRUE(roving_.pending()[0].portal == hallPortal_);
    roving_.playPending();
  });
  // 60 ticks make 15 seconds, enough to pass the portal's closing at 12.25.
  script.run(60);

  // Played at 1.25: open until 9.25, then back; the portal shuts at 1.25 + 2 + 9.
  EXPECT_FALSE(script.seenAt(0.75).portalActive) << "closed by roving";
  EXPECT_TRUE(script.seenAt(1.25).portalActive);
  // One second into the two-second swing, half of the 4 units.
  EXPECT_FLOAT_EQ(script.seenAt(2.25).wingX, 2.0f);
  EXPECT_FLOAT_EQ(script.seenAt(9.25).wingX, 4.0f);
  EXPECT_FLOAT_EQ(script.seenAt(10.25).wingX, 2.0f);
  EXPECT_FLOAT_EQ(script.seenAt(11.25).wingX, 0.0f);
  // The last tick before the portal shuts, which pins the closing to exactly one step.
  EXPECT_TRUE(script.seenAt(12.0).portalActive);
  EXPECT_FALSE(script.seenAt(12.25).portalActive);
  EXPECT_TRUE(roving_.pending().empty());
  EXPECT_TRUE(roving_.timedActions().empty());
  // The second heading has no names under it: it is the list printed again after playing emptied
  // it.
  EXPECT_EQ(messages_, (Strings{"Roving Mode on", "Pending animations:", "panel", "Pending animations:"}));
}

TEST_F(RovingModeTest, ADoorNotNamedDoorPlaysWithoutTouchingAPortal) {
  // Bears the door's name without the "Door" prefix, so a lookup that ignored the prefix would
  // touch this portal.
  const J::PortalInstance lift = portalIn(hall_, "Lift");
  const J::Instance panel = door("Lift_heart");
  Script script(roving_, wing_, lift);
  script.at(1, [&] { roving_.switchMode(); });
  script.at(1, [&] { roving_.onEnter(panel); });
  script.at(2, [&] { roving_.playPending(); });
  script.run(56);

  EXPECT_FLOAT_EQ(script.seenAt(1.5).wingX, 2.0f) << "played at 0.5";
  EXPECT_FLOAT_EQ(script.seenAt(9.5).wingX, 2.0f) << "and back from 8.5";
  // The range takes in 0.5 + 2 + 9 = 11.5, when a portal belonging to this door would have shut.
  for (double time = 0.25; time < 14.0; time += 0.25) EXPECT_TRUE(script.seenAt(time).portalActive) << time;
  EXPECT_TRUE(roving_.timedActions().empty());
  EXPECT_EQ(messages_, (Strings{"Roving Mode on", "Pending animations:", "panel", "Pending animations:"}));
}

TEST_F(RovingModeTest, AnAnimationNamedOnlyDoorClosesNoPortal) {
  door("Door_heart", "Door");
  // Stripping "Door" leaves an empty name, which must not match this portal.
  const J::PortalInstance unnamed = portalIn(hall_, "");
  roving_.switchMode();
  EXPECT_TRUE(hallPortal_.active());
  EXPECT_TRUE(yardPortal_.active());
  EXPECT_TRUE(unnamed.active());
}

TEST_F(RovingModeTest, OnlyInstancesBelowAHeartAreListedAndOnlyWhileRoving) {
  const J::Instance panel = door("Lift_heart");
  const J::Group shelf = J::Group::create("shelf", hall_.root(), database_);
  const J::Instance vase = J::Instance::create("vase", box_, shelf, database_);
  // This instance does lie below a "_heart" group, but it has no name and the group has no assets.
  const J::Instance unnamed =
      J::Instance::create(nullptr, box_, J::Group::create("DoorX_heart", shelf, database_), database_);

  // An enter while roving is off is not remembered either: the list is still empty after the
  // switch below.
  roving_.onEnter(panel);
  EXPECT_TRUE(roving_.pending().empty()) << "roving is off";
  roving_.switchMode();
  roving_.onEnter(vase);
  roving_.onEnter(unnamed);
  EXPECT_TRUE(roving_.pending().empty());
  roving_.onEnter(panel);
  ASSERT_EQ(roving_.pending().size(), 1u);
  EXPECT_EQ(std::string(roving_.pending()[0].name), "panel");
  EXPECT_TRUE(roving_.pending()[0].target == bundle_);
  // A door without a portal is listed all the same; only an open portal keeps a door off the list.
  EXPECT_FALSE(roving_.pending()[0].portal.valid());
}

TEST_F(RovingModeTest, AClusterInstancesOwnClusterGivesTheAnimationAndWithoutABundleIsTheTarget) {
  J::Group doorGroup = J::Group::create("Gate_heart", hall_.root(), database_);
  // The group has a bundle but no animation and the cluster an animation but no bundle, so the
  // entry shows which of the two was searched.
  doorGroup.addAsset(J::AnimationBundle::create("group_bundle", database_));
  J::Cluster cluster = J::Cluster::create("gate", database_);
  const J::Animation lift = J::Animation::create("lift", database_);
  cluster.addAsset(lift);
  const J::ClusterInstance gate = J::ClusterInstance::create("gate", cluster, doorGroup, database_);

  roving_.switchMode();
  roving_.onEnter(gate);
  ASSERT_EQ(roving_.pending().size(), 1u);
  EXPECT_TRUE(roving_.pending()[0].animation == lift);
  EXPECT_TRUE(roving_.pending()[0].target == gate) << "the door group's bundle is not looked at";
}

TEST_F(RovingModeTest, LeavingBeforeSpaceRemovesTheFirstEntryAndRefreshesTheList) {
  const J::Instance panel = door("DoorHall_heart", "DoorHall");
  const J::Instance other = J::Instance::create("other", box_, wing_, database_);
  roving_.switchMode();
  roving_.onEnter(panel);
  roving_.onEnter(other);
  // Entering twice gives two entries, so one leave takes away just the first and leaves "other",
  // "panel".
  roving_.onEnter(panel);
  // Three enters before this tick give one printed list, not three.
  roving_.onTick(0.0);
  roving_.onLeave(panel);
  roving_.onTick(0.25);
  // Nothing changed since the last tick, so nothing is printed.
  roving_.onTick(0.5);
  // An instance that is not on the list neither removes an entry nor causes a new printing.
  roving_.onLeave(J::Instance::create("stranger", box_, wing_, database_));
  roving_.onTick(0.75);
  EXPECT_EQ(messages_, (Strings{"Roving Mode on", "Pending animations:", "panel", "other", "panel",
                                "Pending animations:", "other", "panel"}));
  roving_.switchMode();
  EXPECT_EQ(roving_.pending().size(), 2u) << "the list stays when roving ends";
}

TEST_F(RovingModeTest, RovingOffReopensThePortalsWithAKnownNeighbour) {
  door("DoorHall_heart", "DoorHall");
  J::PortalInstance named = portalIn(hall_, "Named");
  // Known by name only: "Yard" exists and so counts as a neighbour, while "Nowhere" below does
  // not.
  named.setNeighbourName("Yard");
  J::PortalInstance lost = portalIn(hall_, "Lost");
  lost.setNeighbourName("Nowhere");
  J::PortalInstance alone = portalIn(hall_, "Alone");
  // The loop copies handles, yet the change reaches the portal instances themselves. Hall is left
  // out because switching roving on closes it.
  for (J::PortalInstance portal : {named, lost, alone, yardPortal_}) portal.setActive(false);
  roving_.switchMode();
  roving_.switchMode();
  EXPECT_TRUE(hallPortal_.active());
  // Yard was closed by hand and not by roving, so reopening goes by the neighbour and not by who
  // closed the portal.
  EXPECT_TRUE(yardPortal_.active());
  EXPECT_TRUE(named.active());
  EXPECT_FALSE(lost.active());
  EXPECT_FALSE(alone.active());
  EXPECT_EQ(messages_, (Strings{"Roving Mode on", "Roving Mode off"}));
}

TEST_F(RovingModeTest, EveryPortalInstanceLoadsThroughAfterStartUp) {
  // Cleared first, so that the values checked below can only come from the call.
  for (J::PortalInstance portal : {hallPortal_, yardPortal_}) portal.setLoadThrough(false);
  JServerHelpers::setPortalsLoadThrough();
  EXPECT_TRUE(hallPortal_.loadThrough());
  EXPECT_TRUE(yardPortal_.loadThrough());
}

}  // namespace
