// The viewer run in the test's process, headless with fixed steps and a key script, over databases that the
// test builds; after the loop the test reads what the listener shows in its message layer.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jserver/application.h"
#include "jserver/group.h"
#include "jsys/root_dir.h"
#include "jview/components.h"
#include "jview/my_listener.h"
#include "jview/navigator_impl.h"
#include "jview/viewer.h"
#include "viewer_test_support.h"

namespace {

using JServerHelpers::MyListener;
using JServerHelpers::Viewer;
using Lines = std::vector<std::string>;

// "x" at a pose of the zone: its zone, position, orientation, direction and up.
Lines positionOf(const std::string& zone, const std::string& position, const std::string& orientation = "0;0;0;1",
                 const std::string& direction = "0;0;1", const std::string& up = "0;1;0") {
  return {"Zone: " + zone, "Position: " + position, "Orientation: " + orientation, "Direction: " + direction,
          "Up: " + up};
}

// The viewer's components are registered for each test, as the program has them, and withdrawn after it.
class ViewerRun : public JViewTest::ProgramFolder {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramFolder::SetUp());
    JServerHelpers::registerViewerComponents();
  }
  void TearDown() override {
    viewer_.reset();
    JServerHelpers::withdrawViewerComponents();
    ProgramFolder::TearDown();
  }

  // Runs the viewer over the database for that many ticks of a quarter second, with the key script (ticks
  // from 1, "<tick>+<keysym>" a press, "<tick>-<keysym>" a release) and the options.
  void run(const std::string& database, unsigned int ticks, const std::string& keys,
           std::vector<std::string> options = {}) {
    std::vector<std::string> arguments{"jview", "-jheadless", "-jstep", "0.25", "-jticks", std::to_string(ticks)};
    if (!keys.empty()) arguments.insert(arguments.end(), {"-jkeys", keys});
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("/" + file(database));
    std::vector<char*> argv = JViewTest::pointers(arguments);
    int argc = static_cast<int>(arguments.size());
    viewer_ = std::make_unique<Viewer>();
    ASSERT_FALSE(viewer_->readCommandLine(argc, argv.data()).has_value());
    ASSERT_FALSE(viewer_->startUp().has_value());
    viewer_->run();
  }

  MyListener& listener() const { return *viewer_->listener(); }

  // The lines that the message layer shows.
  Lines shown() const {
    Lines lines;
    std::istringstream text(static_cast<const char*>(listener().messageLayer().text()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<Viewer> viewer_;
};

TEST(ViewerListener, AnswersForTheNavigatorListenerAndBindsTheViewersKeys) {
  JServerHelpers::NavigatorImpl navigator;
  MyListener listener(navigator);
  void* out = nullptr;
  EXPECT_EQ(listener.queryInterface(JServerHelpers::NavigatorListener::iid, &out), Com::kOk);
  EXPECT_EQ(out, static_cast<JServerHelpers::NavigatorListener*>(&listener));
  EXPECT_EQ(listener.queryInterface(JServerHelpers::Navigator::iid, &out), Com::kNoInterface);
  EXPECT_EQ(out, nullptr);
  listener.bindViewerKeys();
  for (const unsigned int key : {0xFFB6u, 0xFF98u, 0xFF52u, 0xFFBFu, unsigned('q'), unsigned('s')}) {
    EXPECT_TRUE(navigator.unbindKey(key)) << std::hex << key;
  }
  for (const unsigned int key : {unsigned('i'), unsigned('o'), unsigned('p'), unsigned('f'), unsigned('x')}) {
    EXPECT_FALSE(navigator.unbindKey(key)) << key;
  }
}

TEST(ViewerOptions, AreReadFromTheCommandLineInTheirOrder) {
  std::vector<std::string> arguments{"jview", "-f", "-l", "-s", "-g", "640", "tall", "-t", "fast", "-c", "door",
                                     "-z", "yard", "-r", "/srv/scenes", "-c", "balcony"};
  std::vector<char*> argv = JViewTest::pointers(arguments);
  int argc = static_cast<int>(arguments.size());
  Viewer viewer;
  EXPECT_FALSE(viewer.readCommandLine(argc, argv.data()).has_value());
  const JServerHelpers::StartOptions& options = viewer.options();
  EXPECT_TRUE(options.fullscreen);
  EXPECT_TRUE(options.cameraLight);
  EXPECT_FALSE(options.showStatistics);
  EXPECT_EQ(options.screenSize.x, 640.0f);
  EXPECT_EQ(options.screenSize.y, 0.0f);
  EXPECT_EQ(options.targetFramesPerSecond, 60.0f);
  EXPECT_STREQ(options.startCamera, "balcony");
  EXPECT_STREQ(options.startZone, "yard");
  EXPECT_STREQ(JIF_RootDir(), "/srv/scenes");
  EXPECT_TRUE(viewer.databases().empty());

  std::vector<std::string> pace{"jview", "/t", "24.5"};
  argv = JViewTest::pointers(pace);
  argc = static_cast<int>(pace.size());
  Viewer paced;
  EXPECT_FALSE(paced.readCommandLine(argc, argv.data()).has_value());
  EXPECT_EQ(paced.options().targetFramesPerSecond, 24.5f);
}

TEST_F(ViewerRun, TheOptionsReachTheNavigatorAndTheApplication) {
  run(database("scene", "scene.j"), 1, "", {"-l", "-s", "-t", "24"});
  EXPECT_TRUE(viewer_->navigator()->cameraLight());
  EXPECT_FALSE(viewer_->navigator()->statsLayer().valid());
  EXPECT_EQ(J::Application::app().targetFPS(), 24.0f);
}

TEST_F(ViewerRun, XShowsTheCamerasPoseAndHoldingUpMovesItBySpeedTimesTicksTimesStep) {
  // Up held from tick 2 to its release at tick 6: four ticks of 0.25 s at 3 units a second.
  run(database("scene", "scene.j"), 10, "2+0xFF52,6-0xFF52,8+0x78,8-0x78");
  EXPECT_EQ(shown(), positionOf("hall", "1;2;6"));
  EXPECT_EQ(J::Application::app().ticks(), 10u);
}

// A database kind, the options, and where x shows the camera at the start.
struct StartCase {
  const char* kind;
  std::vector<std::string> options;
  Lines position;
};

class StartCamera : public ViewerRun, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCamera, IsTheNamedZonesMiddleOrTheNamedCameraOrTheDefaultOne) {
  run(database(GetParam().kind, "start.j"), 2, "1+0x78,1-0x78", GetParam().options);
  EXPECT_EQ(shown(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Viewer, StartCamera,
                         ::testing::Values(StartCase{"scene", {"-z", "yard"}, positionOf("yard", "5;1;1")},
                                           StartCase{"scene", {"-c", "balcony"}, positionOf("yard", "5;1;0")},
                                           StartCase{"scene", {}, positionOf("hall", "1;2;3")},
                                           StartCase{"zone", {}, positionOf("court", "0;0.5;0")}));

TEST_F(ViewerRun, TheScreenShowsTheLastFiveMessages) {
  // x gives five messages, the light key a sixth: the oldest goes.
  run(database("scene", "scene.j"), 4, "1+0x78,1-0x78,2+0x6C,2-0x6C");
  Lines expected = positionOf("hall", "1;2;3");
  expected.erase(expected.begin());
  expected.push_back("Camera-light switched on.");
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(listener().messages(), expected);
}

TEST_F(ViewerRun, KeysTypedWhileChoosingNeverReachTheNavigatorButTheirReleasesDo) {
  // Up goes down at tick 2 and flies; c at 3 starts the choice, q is typed into it at 4; up's release at 5
  // still stops the flight; up pressed again at 6 is ignored; return at 7; x at 9 shows where the camera is:
  // three ticks of flight.
  run(database("scene", "scene.j"), 12,
      "2+0xFF52,3+0x63,3-0x63,4+0x71,4-0x71,5-0xFF52,6+0xFF52,7+0xFF0D,7-0xFF0D,8-0xFF52,9+0x78");
  EXPECT_EQ(J::Application::app().ticks(), 12u);
  EXPECT_EQ(listener().inputMode(), 0u);
  EXPECT_EQ(shown(), positionOf("hall", "1;2;5.25"));
}

// Keys pressed one a tick from tick 2 on, and the messages that the screen then shows.
struct MessageCase {
  const char* kind;
  std::vector<unsigned int> keys;
  Lines shown;
};

class NavigatorMessages : public ViewerRun, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(NavigatorMessages, TellWhatTheCommandsDid) {
  std::string script;
  unsigned int tick = 2;
  for (const unsigned int key : GetParam().keys) {
    script += (script.empty() ? "" : ",") + std::to_string(tick) + "+" + std::to_string(key) + "," +
              std::to_string(tick) + "-" + std::to_string(key);
    ++tick;
  }
  run(database(GetParam().kind, "messages.j"), tick + 1, script);
  EXPECT_EQ(shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, NavigatorMessages,
    ::testing::Values(
        MessageCase{"scene",
                    {0xFFB2, 0xFFB8, 0xFFAB, 0xFFAD, 'a'},
                    {"Centered pitch rotation", "Centered roll rotation",
                     "Camera speed now set to 3.7, camera turn rate now set to 1",
                     "Camera speed now set to 3, camera turn rate now set to 1", "Animating textures"}},
        MessageCase{"scene",
                    {'t', 'w', 'z', 'v', 0xFFBF},
                    {"Setting clip distance to 25", "Changing to camera view", "Jumping to valid zone yard",
                     "Switching to camera'balcony'", "reset path camera location"}},
        MessageCase{"scene",
                    {'z', 'w', 'l', 'l'},
                    {"Jumping to valid zone yard",
                     "Can't set camera to authored camera parameters - no authored camera set.",
                     "Changing to camera view", "Camera-light switched on.", "Camera-light switched off."}},
        // The third zone's name is long: the message is cut to 99 characters.
        MessageCase{"scene",
                    {'z', 'z'},
                    {"Jumping to valid zone yard", ("Jumping to valid zone " + std::string(120, 'w')).substr(0, 99)}},
        MessageCase{"zone", {'v', 0xFFBF}, {"No cameras in database.", "failed to reset path camera location"}}));

// The x positions of the groups that the animations "Door" (entry 0) and "Lift" (entry 1) slide along x at
// one unit a second.
struct ChoiceCase {
  const char* typed;
  float door;
  float lift;
};

class AnimationChoice : public ViewerRun, public ::testing::WithParamInterface<ChoiceCase> {};

// c at tick 2, then one key a tick, return last; the run ends at tick 16.
std::string typing(const std::string& keys) {
  std::string script = "2+0x63,2-0x63";
  unsigned int tick = 3;
  for (const char key : keys) {
    const unsigned int code = key == '<' ? 0xFF08u : key == '\n' ? 0xFF0Du : static_cast<unsigned char>(key);
    script += "," + std::to_string(tick) + "+" + std::to_string(code) + "," + std::to_string(tick) + "-" +
              std::to_string(code);
    ++tick;
  }
  return script;
}

TEST_P(AnimationChoice, PlaysTheEntryWholeOrOneOfItsSegmentsFromItsStart) {
  const ChoiceCase& c = GetParam();
  run(database("scene", "scene.j"), 16, typing(c.typed));
  EXPECT_NEAR(J::Group::find("door").position().x, c.door, 0.3f) << c.typed;
  EXPECT_NEAR(J::Group::find("lift").position().x, c.lift, 0.3f) << c.typed;
  EXPECT_EQ(listener().inputMode(), 0u);
}

// Each run types for a few ticks, so the animation plays from the tick of the return to tick 16.
INSTANTIATE_TEST_SUITE_P(Viewer, AnimationChoice,
                         ::testing::Values(ChoiceCase{"0\n", 3.0f, 0.0f},          // return at 4: 12 ticks
                                           ChoiceCase{"0.1\n", 4.0f + 2.5f, 0.0f},  // "close" from 4, return at 6
                                           ChoiceCase{"7<1\n", 0.0f, 2.5f},         // backspace takes the 7
                                           ChoiceCase{"2\n", 0.0f, 0.0f},           // past the last entry
                                           ChoiceCase{"0.2\n", 0.0f, 0.0f},         // past the last segment
                                           ChoiceCase{"x\n", 0.0f, 0.0f}));         // no number

}  // namespace
