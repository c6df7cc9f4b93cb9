// The viewer run in the test's process over the doors database, headless with fixed steps and a key script:
// roving mode closing the door's portal, the door listed as the camera flies near it and played with space,
// its portal shut again on time, the list refreshed when the camera flies away, the portals reopened when
// roving ends; and the entity markers of a schema file given with -d.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "jserver/application.h"
#include "jserver/group.h"
#include "jserver/listeners.h"
#include "jserver/portal.h"
#include "jview/components.h"
#include "jview/entity_types.h"
#include "jview/my_listener.h"
#include "jview/viewer.h"
#include "viewer_test_support.h"

namespace {

using JServerHelpers::Viewer;
using Lines = std::vector<std::string>;

// The door's state at every tick: whether the portal "Hall" is active and how high the wing stands.
class DoorWatch : public J::ApplicationListener {
 public:
  void onTick(double) override {
    portalActive.push_back(J::PortalInstance::find("Hall").active());
    wingHeight.push_back(J::Group::find("wing").position().y);
  }

  // Index i: tick i + 1.
  std::vector<bool> portalActive;
  std::vector<float> wingHeight;
};

// The viewer's components are registered for each test, as the program has them, and withdrawn after it.
class ViewerRoving : public JViewTest::ProgramFolder {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramFolder::SetUp());
    JServerHelpers::registerViewerComponents();
    doors_ = database("doors", "doors.j");
  }
  void TearDown() override {
    viewer_.reset();
    JServerHelpers::withdrawViewerComponents();
    ProgramFolder::TearDown();
  }

  // Runs the viewer over the doors database for that many ticks of a quarter second with the key script and
  // the options, the watch told after the listener at every tick.
  void run(unsigned int ticks, const std::string& keys, std::vector<std::string> options = {}) {
    std::vector<std::string> arguments{"jview", "-jheadless", "-jstep", "0.25", "-jticks", std::to_string(ticks),
                                       "-jkeys", keys};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("/" + file(doors_));
    std::vector<char*> argv = JViewTest::pointers(arguments);
    int argc = static_cast<int>(arguments.size());
    viewer_ = std::make_unique<Viewer>();
    ASSERT_FALSE(viewer_->readCommandLine(argc, argv.data()).has_value());
    ASSERT_FALSE(viewer_->startUp().has_value());
    J::Application::app().addListener(&watch_);
    viewer_->run();
    J::Application::app().removeListener(&watch_);
  }

  const Lines& messages() const { return viewer_->listener()->messages(); }

  std::string doors_;
  std::unique_ptr<Viewer> viewer_;
  DoorWatch watch_;
};

TEST_F(ViewerRoving, SpaceOpensTheDoorThatTheCameraCameNearAndItsPortalShutsAtItsLengthPlusNineSeconds) {
  // r at tick 2; up held from tick 3 to 8 (3.75 ahead, the door within 3 of the camera); space at tick 12
  // (3 s), before the world moves in that tick: the door goes back at 11 s (tick 44), after the world moved,
  // and its portal shuts at 3 + 2 + 9 s (tick 56).
  run(60, "2+0x72,2-0x72,3+0xFF52,8-0xFF52,12+0x20,12-0x20");
  EXPECT_EQ(messages(), (Lines{"Roving Mode on", "Pending animations:", "panel", "Pending animations:"}));
  const std::vector<bool>& active = watch_.portalActive;
  ASSERT_EQ(active.size(), 60u);
  EXPECT_TRUE(active[0]) << "open at start";
  for (unsigned int tick = 2; tick <= 11; ++tick) EXPECT_FALSE(active[tick - 1]) << tick;
  for (unsigned int tick = 12; tick <= 55; ++tick) EXPECT_TRUE(active[tick - 1]) << tick;
  for (unsigned int tick = 56; tick <= 60; ++tick) EXPECT_FALSE(active[tick - 1]) << tick;
  const std::vector<float>& height = watch_.wingHeight;
  EXPECT_FLOAT_EQ(height[10], 0.0f);
  EXPECT_FLOAT_EQ(height[14], 0.5f) << "four steps from space";
  EXPECT_FLOAT_EQ(height[43], 1.0f) << "open until 11 s";
  EXPECT_FLOAT_EQ(height[47], 0.5f);
  EXPECT_FLOAT_EQ(height[51], 0.0f) << "closed at 13 s";
  EXPECT_TRUE(viewer_->listener()->roving().pending().empty());
}

TEST_F(ViewerRoving, FlyingAwayBeforeSpaceDropsTheDoorAndRovingOffReopensItsPortal) {
  // Near the door from tick 8, away again after down is held from tick 9 to 16; space at 20 plays nothing,
  // r at 22 ends roving.
  run(24, "2+0x72,2-0x72,3+0xFF52,8-0xFF52,9+0xFF54,16-0xFF54,20+0x20,20-0x20,22+0x72,22-0x72");
  EXPECT_EQ(messages(), (Lines{"Roving Mode on", "Pending animations:", "panel", "Pending animations:",
                               "Roving Mode off"}));
  for (unsigned int tick = 2; tick <= 21; ++tick) EXPECT_FALSE(watch_.portalActive[tick - 1]) << tick;
  EXPECT_TRUE(watch_.portalActive[21]);
  EXPECT_FLOAT_EQ(watch_.wingHeight[23], 0.0f) << "never played";
}

TEST_F(ViewerRoving, EveryPortalLoadsThroughAfterStartUpAndWithoutRovingNothingIsListed) {
  run(12, "3+0xFF52,8-0xFF52");
  EXPECT_TRUE(J::PortalInstance::find("Hall").loadThrough());
  EXPECT_TRUE(J::PortalInstance::find("Yard").loadThrough());
  EXPECT_TRUE(messages().empty());
}

TEST_F(ViewerRoving, ASchemaTypeNamingAGroupShowsItsMarkerUntilTheViewerEnds) {
  std::ofstream(file("doors.jgs")) << "entity Gate\nobject front\ntransform 1 0 0  0 0 0 1  1 1 1\ngeometry crate\n";
  run(2, "1+0x78,1-0x78", {"-d", file("doors.jgs")});
  const J::Group front = J::Group::find("front");
  ASSERT_EQ(front.children().size(), 1u);
  const J::Group marker = J::Group::cast(front.children().at(0));
  EXPECT_FLOAT_EQ(marker.position().x, 1.0f);
  ASSERT_EQ(marker.instances().size(), 1u);
  EXPECT_EQ(std::string(J::Instance::cast(marker.instances().at(0)).geom().name()), "crate");
  EXPECT_EQ(JServerHelpers::entityTypeCount(), 1u);
  viewer_.reset();
  EXPECT_EQ(JServerHelpers::entityTypeCount(), 0u);
}

TEST_F(ViewerRoving, TheProgramRovesAndShowsMarkersWithoutAWordAndEndsWith0) {
  std::ofstream(file("doors.jgs")) << "entity Gate\nobject front\ngeometry crate\n";
  const JViewTest::Outcome outcome =
      jview({"-jheadless", "-jstep", "0.25", "-jticks", "16", "-jkeys", "2+0x72,3+0xFF52,8-0xFF52,12+0x20",
             "-d", "doors.jgs", doors_});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "");
}

}  // namespace
