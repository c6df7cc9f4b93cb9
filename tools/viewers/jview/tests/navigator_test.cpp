// The navigator over the run time's fixed step: keys held and released, the command table, the rig's
// motion per tick, the split of an orientation into the rig's angles, the view modes, and the cycling and
// reset of the cameras and zones of a database.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "jcom/factory_manager.h"
#include "jkit_testing/config_environment.h"
#include "jmaths/matrix3f.h"
#include "jserver/application.h"
#include "jserver/animation.h"
#include "jserver/group.h"
#include "jserver/mesh.h"
#include "jserver/playback.h"
#include "jserver/scope.h"
#include "jserver/screen.h"
#include "jserver_test_support.h"
#include "jview/animation_manager.h"
#include "jview/components.h"
#include "jview/navigator_impl.h"
#include "jview/screen_manager.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using JServerHelpers::Navigator;
using JServerHelpers::NavigatorImpl;
using Vec3 = Maths::Vec3<float>;

// Slack for poses that come out of float rotations and of motion added up tick by tick, where
// exact equality would fail on rounding.
constexpr float kTolerance = 1e-4f;

// Records what the navigator tells, each entry tagged with the listener's name.
class Recorder : public JServerHelpers::NavigatorListener {
 public:
  // The name is moved in, but the log is kept by reference, so several recorders can write into
  // one vector and their entries show the order in which they were told. The vector has to outlive
  // the recorder.
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  // Answers no interface for any identifier and clears the out pointer first, so a caller never
  // reads a stale one.
  Com::Result queryInterface(const Com::UUID&, void** out) override {
    *out = nullptr;
    return Com::kNoInterface;
  }
  // The count is a constant, because a recorder is a fixture member or a local of a test: its
  // lifetime is its scope's, and a release must not delete it.
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  // Writes the name, the command's number with + for a press or - for a release, and the result in
  // decimal. A successful press of command 4 heard by "r" becomes "r 4+ 0".
  Com::Result onCommand(unsigned int command, bool pressed, unsigned int result) override {
    log_.push_back(name_ + " " + std::to_string(command) + (pressed ? "+" : "-") + " " + std::to_string(result));
    return 0;
  }
  // The flag is printed as a number, so a view mode that finds no authored camera gives "r
  // authored 0 0".
  Com::Result onAuthoredCamera(bool found, unsigned int code) override {
    log_.push_back(name_ + " authored " + std::to_string(found) + " " + std::to_string(code));
    return 0;
  }
  // The four names go in the order texture, instance, shader, animation. A test that gives the
  // shader and its animation the same name sees that word twice in the entry.
  Com::Result onTextureAnimated(const J::Texture& texture, const J::Instance& instance, const J::Shader& shader,
                                const J::Animation& animation) override {
    log_.push_back(name_ + " animated " + std::string(texture.name()) + " " + std::string(instance.name()) + " " +
                   std::string(shader.name()) + " " + std::string(animation.name()));
    return 0;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Runs the application loop for that many fixed steps.
void runTicks(unsigned int ticks, const char* step = "0.25") {
  std::string count = std::to_string(ticks);
  // The arguments are held as strings of this function, since init takes writable char pointers
  // and string literals must not be handed out as such. The vector is complete before the pointers
  // are taken, as a later growth could move the strings.
  std::vector<std::string> arguments{"app", "-jheadless", "-jstep", step, "-jticks", count};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // The closing null follows the convention for argv and is not counted: argc comes from the
  // strings and is 6.
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  // A failed ASSERT leaves this helper, not the test that called it. The test then goes on to its
  // own checks with no ticks run.
  ASSERT_EQ(J::Application::app().init(argc, argv.data()), 0u);
  // The loop has ended when start returns, so callers read the rig's pose straight afterwards.
  // Four ticks at the default step make one second of motion.
  ASSERT_EQ(J::Application::app().start(true), 0u);
}

void expectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Two rotations are the same when their quaternions agree up to sign.
void expectSameRotation(const Maths::Quat4f& a, const Maths::Quat4f& b) {
  // For unit quaternions the dot product is the cosine of half the angle between the two
  // rotations, and its sign flips between q and -q. With the tolerance of 1e-4 the rotations may
  // differ by about 0.028 radians, so this check is coarser than the one for positions.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, kTolerance);
}

// Gives each test a database with one zone, "room", and a navigator whose reports land in log_
// under the name "r". The rig is not placed in the zone here: a test that needs forward motion
// calls placeAt first. Derived fixtures add the viewer's components or cameras.
class NavigatorTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("room", database_);
    navigator_ = std::make_unique<NavigatorImpl>();
    navigator_->addListener(&recorder_);
  }
  // The recorder is declared after the navigator and so is destroyed before it. Without this call
  // the navigator would be left holding a pointer to a dead listener.
  void TearDown() override { navigator_->removeListener(&recorder_); }

  // The rig camera's group: its pose relative to the zone's root.
  Vec3 rigPosition() const { return navigator_->rollGroup().position(zone_.root()); }
  // Reading the roll group against the zone's root gives the whole orientation, with yaw and pitch
  // included. The groups' own orientation() gives one angle's part each.
  Maths::Quat4f rigOrientation() const { return navigator_->rollGroup().orientation(zone_.root()); }

  J::Database database_;
  J::Zone zone_;
  // Declared after the database and the zone, so it is destroyed before those two handles go.
  std::unique_ptr<NavigatorImpl> navigator_;
  std::vector<std::string> log_;
  // Takes a reference to log_, which is therefore declared above it.
  Recorder recorder_{"r", log_};
};

// Two key codes share kForward, number 4 in the log. The first press starts the command and the
// second adds no entry. Letting go of 'w' ends nothing while the other key is down; releasing that
// one gives "4-". Releasing it once more, or pressing the unbound 'q', leaves the log alone.
TEST_F(NavigatorTest, TwoKeysOfOneCommandStartItWithTheFirstPressAndEndItWithTheLastRelease) {
  navigator_->bindKey('w', Navigator::kForward);
  navigator_->bindKey(0xFF52, Navigator::kForward);
  navigator_->keyPressed('w');
  navigator_->keyPressed(0xFF52);
  navigator_->keyReleased('w');
  EXPECT_EQ(log_, (std::vector<std::string>{"r 4+ 0"}));
  navigator_->keyReleased(0xFF52);
  navigator_->keyReleased(0xFF52);
  navigator_->keyPressed('q');
  EXPECT_EQ(log_, (std::vector<std::string>{"r 4+ 0", "r 4- 0"}));
  // The answer tells whether there was a binding to take away, hence true and then false.
  EXPECT_TRUE(navigator_->unbindKey('w'));
  EXPECT_FALSE(navigator_->unbindKey('w'));
  // With its binding gone the key does nothing, and the log stays at its two entries.
  navigator_->keyPressed('w');
  EXPECT_EQ(log_.size(), 2u);
}

// The recorder "s" joins after "r" and is told before it. The second attempt to add it is turned
// down, so it appears once per command. Command 40 is refused, yet the listeners still hear of it,
// with kRefused, 0x80000000, printed as 2147483648.
TEST_F(NavigatorTest, ListenersAreToldLastAddedFirstAndOnlyOnce) {
  Recorder second("s", log_);
  EXPECT_TRUE(navigator_->addListener(&second));
  EXPECT_FALSE(navigator_->addListener(&second));
  EXPECT_EQ(navigator_->command(40, true), Navigator::kRefused);
  EXPECT_EQ(log_, (std::vector<std::string>{"s 40+ 2147483648", "r 40+ 2147483648"}));
  // The second recorder is a local, so it has to be taken off before the test returns and destroys
  // it.
  EXPECT_TRUE(navigator_->removeListener(&second));
  EXPECT_FALSE(navigator_->removeListener(&second));
}

// Each successful query adds a reference, which the release after it gives back; an answer of 1
// shows the count is where it began. The navigator is still owned by the fixture's unique_ptr.
TEST_F(NavigatorTest, AnswersForItsInterfaceAndUnknownOnly) {
  void* out = nullptr;
  EXPECT_EQ(navigator_->queryInterface(Navigator::iid, &out), Com::kOk);
  EXPECT_EQ(out, static_cast<Navigator*>(navigator_.get()));
  EXPECT_EQ(navigator_->release(), 1u);
  EXPECT_EQ(navigator_->queryInterface(Com::Unknown::iid, &out), Com::kOk);
  EXPECT_EQ(navigator_->release(), 1u);
  // Any non-null value will do here: it lets the check below see that a failed query really writes
  // null instead of leaving the pointer alone.
  out = &out;
  EXPECT_EQ(navigator_->queryInterface(JServerHelpers::NavigatorListener::iid, &out), Com::kNoInterface);
  EXPECT_EQ(out, nullptr);
}

// A press changes the speed by 0.7 and a release leaves it. From the initial 3.0 one press goes up
// to 3.7; six presses down then pass 3.0, 2.3, 1.6, 0.9 and 0.2, and the last would reach -0.5 but
// stops at 0. The turn rate is a separate value and stays at 1.
TEST_F(NavigatorTest, SpeedStepsUpAndDownToTheClamp) {
  navigator_->command(Navigator::kFaster, true);
  EXPECT_FLOAT_EQ(navigator_->speed(), 3.7f);
  navigator_->command(Navigator::kFaster, false);
  EXPECT_FLOAT_EQ(navigator_->speed(), 3.7f);
  std::vector<float> speeds;
  for (int i = 0; i < 6; ++i) {
    navigator_->command(Navigator::kSlower, true);
    speeds.push_back(navigator_->speed());
  }
  const std::vector<float> expected{3.0f, 2.3f, 1.6f, 0.9f, 0.2f, 0.0f};
  // Repeated subtraction of 0.7 in float drifts in the last digits, so these are compared with a
  // small absolute tolerance; the index is printed on failure.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(speeds[i], expected[i], 1e-5f) << i;
  EXPECT_FLOAT_EQ(navigator_->turnRate(), 1.0f);
}

// The far clip's place in its cycle starts at 10, so the first press gives 25, the seventh wraps
// to 10 and the eighth is at 25 again.
TEST_F(NavigatorTest, FarClipAndViewModeCyclesWrap) {
  std::vector<float> clips;
  for (int i = 0; i < 8; ++i) {
    navigator_->command(Navigator::kNextFarClip, true);
    clips.push_back(navigator_->rigCamera().farClip());
  }
  EXPECT_EQ(clips, (std::vector<float>{25, 50, 100, 250, 500, 1000, 10, 25}));
  // The mode is 3 at the start, yet the first press below goes to 1, not 0. The cycle is therefore
  // not simply the current mode plus one: it runs 1, 2, 3, 0 and then repeats.
  EXPECT_EQ(navigator_->viewMode(), 3u);
  std::vector<unsigned int> modes;
  for (int i = 0; i < 5; ++i) {
    navigator_->command(Navigator::kNextView, true);
    modes.push_back(navigator_->viewMode());
  }
  EXPECT_EQ(modes, (std::vector<unsigned int>{1, 2, 3, 0, 1}));
}

// The light toggles on a press and ignores the release. While on it is an instance in the rig's
// root group, which is how it moves with the rig; the group holds one instance then and none once
// it is off.
TEST_F(NavigatorTest, TheLightFollowsTheRigWhileSwitchedOn) {
  EXPECT_FLOAT_EQ(J::Light::cast(navigator_->light()).radius(), 50.0f);
  EXPECT_FALSE(navigator_->cameraLight());
  navigator_->command(Navigator::kToggleLight, true);
  ASSERT_TRUE(navigator_->cameraLight());
  EXPECT_EQ(navigator_->rootGroup().instances().size(), 1u);
  navigator_->command(Navigator::kToggleLight, false);
  EXPECT_TRUE(navigator_->cameraLight());
  navigator_->command(Navigator::kToggleLight, true);
  EXPECT_FALSE(navigator_->cameraLight());
  EXPECT_EQ(navigator_->rootGroup().instances().size(), 0u);
}

// In this fixture no authored camera is chosen, no cameras are scanned and the viewer's components
// are not registered, so the commands that depend on them are refused. Changing zone, toggling the
// statistics and animating textures answer 0 even when there is nothing for them to work on.
TEST_F(NavigatorTest, CommandsThatNeedWhatIsMissingAreRefused) {
  EXPECT_EQ(navigator_->command(Navigator::kResetCamera, true), Navigator::kRefused);
  EXPECT_EQ(navigator_->command(Navigator::kNextCamera, true), Navigator::kRefused);
  EXPECT_EQ(navigator_->command(Navigator::kPlayAnimations, true), Navigator::kRefused);
  EXPECT_EQ(navigator_->command(Navigator::kNextScreenSize, true), Navigator::kRefused);
  EXPECT_EQ(navigator_->command(Navigator::kNextZone, true), 0u);
  EXPECT_EQ(navigator_->command(Navigator::kToggleStats, true), 0u);
  EXPECT_EQ(navigator_->command(Navigator::kAnimateTextures, true), 0u);
  // The same command that was refused on its press answers 0 on its release.
  EXPECT_EQ(navigator_->command(Navigator::kResetCamera, false), 0u);
}

// The identity orientation faces +z. Four ticks of 0.25 seconds at the initial speed of 3 add 3 to
// z, from 3 to 6, and leave x and y alone.
TEST_F(NavigatorTest, ForwardMotionGoesAtSpeedTimesTheTime) {
  navigator_->placeAt(zone_, Vec3(1.0f, 2.0f, 3.0f), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
  navigator_->command(Navigator::kForward, true);
  runTicks(4);
  expectNear(rigPosition(), Vec3(1.0f, 2.0f, 6.0f));
}

// Forward and backward are held as separate states, so ending forward leaves backward running
// instead of stopping the rig. Two ticks of 0.25 seconds at speed 2 make one unit along each
// direction still held.
TEST_F(NavigatorTest, ReleasingOneDirectionLeavesTheOtherAndStrafeAndVerticalAddUp) {
  // A quarter turn about +y takes the facing from +z to +x, so motion along the rig's own axes can
  // be told from motion along the zone's.
  navigator_->placeAt(zone_, Vec3(0.0f, 0.0f, 0.0f), Maths::Quat4f(Vec3(0.0f, 1.0f, 0.0f), 1.5707964f));
  navigator_->setSpeed(2.0f);
  navigator_->command(Navigator::kForward, true);
  navigator_->command(Navigator::kBackward, true);
  navigator_->command(Navigator::kForward, false);
  navigator_->command(Navigator::kStrafeRight, true);
  navigator_->command(Navigator::kUp, true);
  runTicks(2);
  // Facing +x: backward is -x, right is -z, up is +y, one unit each.
  expectNear(rigPosition(), Vec3(-1.0f, 1.0f, -1.0f));
}

// One second at 0.5 radians per second gives half a radian in each group. The signs are part of
// the contract: yaw left is positive about y, while kPitchDown and kRollRight are negative about x
// and z. Since each angle has its own group, the three can turn together without mixing.
TEST_F(NavigatorTest, TurnsGoAtTheTurnRateTimesTheTime) {
  navigator_->placeAt(zone_, Vec3(0.0f, 0.0f, 0.0f), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
  navigator_->setTurnRate(0.5f);
  navigator_->command(Navigator::kYawLeft, true);
  navigator_->command(Navigator::kPitchDown, true);
  navigator_->command(Navigator::kRollRight, true);
  runTicks(4);
  expectSameRotation(navigator_->yawGroup().orientation(), Maths::Quat4f(Vec3(0.0f, 1.0f, 0.0f), 0.5f));
  expectSameRotation(navigator_->pitchGroup().orientation(), Maths::Quat4f(Vec3(1.0f, 0.0f, 0.0f), -0.5f));
  expectSameRotation(navigator_->rollGroup().orientation(), Maths::Quat4f(Vec3(0.0f, 0.0f, 1.0f), -0.5f));
  // Levelling takes effect on the press itself: no tick runs between these commands and the
  // checks. The yaw has no part in it.
  navigator_->command(Navigator::kLevelPitch, true);
  navigator_->command(Navigator::kLevelRoll, true);
  expectSameRotation(navigator_->pitchGroup().orientation(), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
  expectSameRotation(navigator_->rollGroup().orientation(), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
}

// The rig is never placed in a zone here. Half a second at speed 3 gives 1.5 to the left, along
// -x, while z stays 0 although forward is held. The root group's own position is read, as there is
// no zone to measure against.
TEST_F(NavigatorTest, OutsideAZoneTheRigStrafesButDoesNotMoveForward) {
  navigator_->command(Navigator::kForward, true);
  navigator_->command(Navigator::kStrafeLeft, true);
  runTicks(2);
  expectNear(navigator_->rootGroup().position(), Vec3(-1.5f, 0.0f, 0.0f));
}

// placeAt has to split the orientation into yaw, pitch and roll, and the groups put it together
// again. Facing straight up or down is the hard case: yaw and roll then turn about the same line,
// so many pairs of angles fit. The test therefore compares the resulting pose, not the angles.
TEST_F(NavigatorTest, PlaceAtThenReadingTheRigBackGivesThePose) {
  const std::vector<std::tuple<const char*, Vec3, Vec3>> poses{
      {"general", Vec3(0.3f, -0.4f, 0.8f), Vec3(0.2f, 1.0f, 0.3f)},
      {"straight up", Vec3(0.0f, 1.0f, 0.0f), Vec3(0.6f, 0.0f, -0.8f)},
      {"straight down", Vec3(0.0f, -1.0f, 0.0f), Vec3(-0.8f, 0.0f, 0.6f)},
  };
  for (const auto& [name, direction, up] : poses) {
    const Maths::Quat4f orientation(direction, up);
    navigator_->placeAt(zone_, Vec3(4.0f, 5.0f, 6.0f), orientation);
    SCOPED_TRACE(name);
    expectNear(rigPosition(), Vec3(4.0f, 5.0f, 6.0f));
    // The general pose's direction and up vector are neither unit length nor at right angles, so
    // the expected axes are read from the quaternion built from them, not from the raw inputs.
    expectNear(rigOrientation().direction(), orientation.direction());
    expectNear(rigOrientation().up(), orientation.up());
  }
}

// The rig starts in mode 3 with a half extent of 0.17675, which is 1.75 times the 0.101 of mode 0.
// Modes 1 and 2 want an authored camera; without one they still answer 0, report "authored 0 0"
// and keep the frustum there was. Mode 0 makes no such report.
TEST_F(NavigatorTest, ViewModesSetTheRigCamerasFrustumAndClips) {
  const auto frustum = [&] {
    const Maths::Box2<float> box = navigator_->rigCamera().frustumScreen();
    return std::vector<float>{box.x0, box.y0, box.x1, box.y1};
  };
  EXPECT_EQ(frustum(), (std::vector<float>{-0.17675f, -0.17675f, 0.17675f, 0.17675f}));
  EXPECT_EQ(navigator_->setViewMode(0), 0);
  EXPECT_EQ(frustum(), (std::vector<float>{-0.101f, -0.101f, 0.101f, 0.101f}));
  EXPECT_FLOAT_EQ(navigator_->rigCamera().frontClip(), 0.2f);
  EXPECT_FLOAT_EQ(navigator_->rigCamera().farClip(), 100.0f);
  // A mode outside the table is refused and must leave the earlier view untouched, which the
  // frustum on the next line shows.
  EXPECT_EQ(navigator_->setViewMode(7), static_cast<Com::Result>(Navigator::kRefused));
  EXPECT_EQ(frustum(), (std::vector<float>{-0.101f, -0.101f, 0.101f, 0.101f}));
  EXPECT_EQ(navigator_->setViewMode(1), 0);
  EXPECT_EQ(navigator_->setViewMode(2), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"r authored 0 0", "r authored 0 0"}));
  EXPECT_EQ(frustum(), (std::vector<float>{-0.101f, -0.101f, 0.101f, 0.101f}));
}

// An animation belongs to a shader by name: "water" has one and a texture as well, "stone" has
// neither. The listener hears of the animated texture while the command runs and of the command
// itself afterwards, so the "17+" entry comes last.
TEST_F(NavigatorTest, AnimatingTexturesStartsEachAnimatedShaderOfAMeshOnce) {
  const J::Texture ripples = J::Texture::create("ripples", 1, database_);
  const J::Shader water = J::Shader::create("water", ripples, database_);
  const J::Shader stone = J::Shader::create("stone", J::TextureEffect(), database_);
  J::Animation::create("water", database_);
  J::Mesh mesh = J::Mesh::create("pool", database_);
  std::vector<unsigned int> wedges;
  for (int i = 0; i < 4; ++i) {
    // The points (0,0), (1,1), (2,4) and (3,9) lie on a parabola, so no three are in line and each
    // triangle below has an area.
    const unsigned int vertex = mesh.vertices().add(Vec3(static_cast<float>(i), static_cast<float>(i * i), 0.0f));
    wedges.push_back(mesh.wedges().add(vertex, Maths::Color4b(0xFFFFFFFFu), Vec3(0.0f, 0.0f, 1.0f),
                                       Maths::Vec2<float>(0.0f, 0.0f)));
  }
  mesh.triangles().add(wedges[0], wedges[1], wedges[2], water);
  mesh.triangles().add(wedges[1], wedges[2], wedges[3], stone);
  // The second water triangle comes after a stone one, so reporting the shader once takes more
  // than comparing it with the triangle before.
  mesh.triangles().add(wedges[0], wedges[2], wedges[3], water);
  J::Instance::create("basin", mesh, zone_.root(), database_);
  EXPECT_EQ(navigator_->command(Navigator::kAnimateTextures, true), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"r animated ripples basin water water", "r 17+ 0"}));
}

// A screen twice as wide as high: the navigator's layers are made on the first tick and the loading text
// gives way to the camera layer once the rig's scope is loaded.
TEST_F(NavigatorTest, TheLayersFollowTheScreensAspectAndTheCameraLayerShowsOnceLoaded) {
  // runTicks cannot be used here, because the screen has to be created between init and start.
  std::vector<std::string> arguments{"app", "-jheadless", "-jstep", "0.25", "-jticks", "3"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  int argc = static_cast<int>(arguments.size());
  ASSERT_EQ(J::Application::app().init(argc, argv.data()), 0u);
  const J::Screen screen = J::Screen::create("Test", J::Text(), J::Text(), Maths::Vec2<float>(128, 64),
                                             Maths::Vec2<float>(1280, 1024), 32, false);
  ASSERT_TRUE(screen.valid());
  // Three presses walk through modes 1 and 2 and end in 3, all before the first tick has made any
  // layer.
  navigator_->command(Navigator::kNextView, true);
  navigator_->command(Navigator::kNextView, true);
  navigator_->command(Navigator::kNextView, true);
  ASSERT_EQ(J::Application::app().start(true), 0u);
  // The factor equals the screen's ratio, 128 / 64 = 2, divided by 1.333.
  EXPECT_FLOAT_EQ(navigator_->aspectFactor(), 1.5003752f);
  const J::CameraLayer layer = navigator_->cameraLayer();
  ASSERT_TRUE(layer.valid());
  EXPECT_TRUE(layer.visible());
  EXPECT_FALSE(navigator_->loadingTextLayer().valid());
  // In mode 3 the camera layer is a band across the full width, 1.5003752 * 548 or about 822.2
  // high. The 1024 units of height leave about 201.8 over, and half of that, 100.9, is the
  // expected y.
  const float height = 1.5003752f * 548.0f;
  EXPECT_FLOAT_EQ(layer.extent().x, 1280.0f);
  EXPECT_FLOAT_EQ(layer.extent().y, height);
  EXPECT_FLOAT_EQ(layer.centre().y, (1024.0f - height) * 0.5f);
  navigator_->setViewMode(0);
  // Mode 0 widens its half extent of 0.101 by the same factor, 0.101 * 1.5003752 = 0.1515379, and
  // the layer already on show grows to the full height.
  EXPECT_FLOAT_EQ(navigator_->rigCamera().frustumScreen().x1, 0.1515379f);
  EXPECT_FLOAT_EQ(layer.extent().y, 1024.0f);
}

// The viewer's components registered, as the program has them, and withdrawn again after the test.
class NavigatorWithComponents : public NavigatorTest {
 protected:
  // Registration comes after the navigator is made, so the navigator cannot have fetched the
  // components in its constructor; its commands find them later.
  void SetUp() override {
    NavigatorTest::SetUp();
    JServerHelpers::registerViewerComponents();
  }
  // Class factories are registered for the whole process. Left in place they would reach the tests
  // that expect the commands to be refused because the components are missing.
  void TearDown() override {
    NavigatorTest::TearDown();
    for (const Com::UUID* id : {&JServerHelpers::AnimationManager::clsid, &JServerHelpers::ScreenManager::clsid,
                                &Navigator::clsid}) {
      Com::FactoryManager::removeClassFactory(*id);
    }
  }

  // Asks the factory for a component by its class and interface identifiers. The pointer carries a
  // reference that the caller must release, and it is null if creation fails, as the check does
  // not stop the test.
  template <class Interface>
  Interface* component() {
    void* out = nullptr;
    EXPECT_EQ(Com::FactoryManager::createInstance(Interface::clsid, nullptr, Interface::iid, &out, nullptr), 0);
    return static_cast<Interface*>(out);
  }
};

// "Walk" moves its bundle's door along x from 1 at one second to 4 at four; "Idle" has no bundle.
TEST_F(NavigatorWithComponents, PlayingEveryAnimationStartsEachAtItsStartTime) {
  // Playback begins at the first key's time, 1 second, not at 0. Two ticks of 0.25 seconds bring
  // it to 1.5, and the straight line from 1 at one second to 4 at four gives x = 1.5 there.
  J::Group door = J::Group::create("door", zone_.root(), database_);
  const J::Scope scope = J::Scope::create(door, 0);
  J::AnimationBundle walk = J::AnimationBundle::create("Walk", database_);
  ASSERT_EQ(walk.addEntry(door, 0), 0u);
  // Both animations get the same keys, so the bundle is the one thing that sets them apart.
  for (const char* name : {"Walk", "Idle"}) {
    J::Animation animation = J::Animation::create(name, database_);
    animation.open();
    animation.addKey(0, J::Animation::kLinear, 1.0f, Maths::Vec4<float>(1.0f, 0.0f, 0.0f, 1.0f));
    animation.addKey(0, J::Animation::kLinear, 4.0f, Maths::Vec4<float>(4.0f, 0.0f, 0.0f, 1.0f));
    // These two tracks have a single key each and so stay constant; the movement comes from track
    // 0 alone.
    animation.addKey(1, J::Animation::kLinear, 1.0f, Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 1.0f));
    animation.addKey(2, J::Animation::kLinear, 1.0f, Maths::Vec4<float>(1.0f, 1.0f, 1.0f, 1.0f));
    animation.close();
  }
  JServerHelpers::AnimationManager* animations = component<JServerHelpers::AnimationManager>();
  animations->scan();
  // Both animations exist, but "Idle" has no bundle and is not counted.
  EXPECT_EQ(animations->count(), 1u);
  animations->release();
  EXPECT_EQ(navigator_->command(Navigator::kPlayAnimations, true), 0u);
  runTicks(2);
  EXPECT_FLOAT_EQ(door.position().x, 1.5f);
  EXPECT_EQ(log_.back(), "r 18+ 0");
}

// A headless screen, the application's while the handle is kept.
J::Screen headlessScreen() {
  std::vector<std::string> arguments{"app", "-jheadless"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  int argc = static_cast<int>(arguments.size());
  // EXPECT is used because ASSERT cannot leave a function that returns a value; callers check the
  // screen's validity themselves.
  EXPECT_EQ(J::Application::app().init(argc, argv.data()), 0u);
  return J::Screen::create("Test", J::Text(), J::Text(), Maths::Vec2<float>(128, 64), Maths::Vec2<float>(1280, 1024),
                           32, false);
}

// The cycle stands before the first size, so the first press sets 320 by 200 and the fifth wraps
// back to it. The sizes are added through a component pointer of the test's own, and the
// navigator's command goes through those same sizes, so both work on one shared manager.
TEST_F(NavigatorWithComponents, NextScreenSizeGoesRoundTheSizesFromTheFirst) {
  const J::Screen screen = headlessScreen();
  ASSERT_TRUE(screen.valid());
  const auto extent = [&] { return std::make_pair(screen.physicalExtent().x, screen.physicalExtent().y); };
  JServerHelpers::ScreenManager* screens = component<JServerHelpers::ScreenManager>();
  const std::vector<Maths::Vec2<float>> sizes{Maths::Vec2<float>(320, 200), Maths::Vec2<float>(640, 480),
                                              Maths::Vec2<float>(800, 600), Maths::Vec2<float>(1024, 768)};
  for (const Maths::Vec2<float>& size : sizes) screens->addSize(size);
  std::vector<std::pair<float, float>> extents;
  for (int press = 0; press < 5; ++press) {
    EXPECT_EQ(navigator_->command(Navigator::kNextScreenSize, true), 0u);
    extents.push_back(extent());
  }
  EXPECT_EQ(extents, (std::vector<std::pair<float, float>>{{320, 200}, {640, 480}, {800, 600}, {1024, 768}, {320, 200}}));
  // At the third size, with the last two taken away: the index starts again from the first.
  navigator_->command(Navigator::kNextScreenSize, true);
  // From the first size the two presses go to 640 by 480 and then 800 by 600. Once the last two
  // sizes are removed, the place after the third lies past the end of the two that remain.
  navigator_->command(Navigator::kNextScreenSize, true);
  screens->removeSize(sizes[3]);
  screens->removeSize(sizes[2]);
  navigator_->command(Navigator::kNextScreenSize, true);
  EXPECT_EQ(extent(), std::make_pair(320.0f, 200.0f));
  // With no sizes left nothing changes.
  screens->removeSize(sizes[0]);
  screens->removeSize(sizes[1]);
  // An empty list is not an error: the command answers 0 and the screen keeps its extent.
  EXPECT_EQ(navigator_->command(Navigator::kNextScreenSize, true), 0u);
  EXPECT_EQ(extent(), std::make_pair(320.0f, 200.0f));
  screens->release();
}

// Two cameras in the zone, "camera" and "side", with their own groups, made before the navigator, whose rig
// camera lives in the same database and so comes third.
class CameraScene : public NavigatorTest {
 protected:
  // Repeats the base's steps instead of calling it, because the cameras must exist before the
  // navigator adds its own. That order decides which camera the cycling tests reach first.
  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("room", database_);
    first_ = makeCamera("camera", Vec3(1.0f, 0.0f, 0.0f));
    second_ = makeCamera("side", Vec3(5.0f, 0.0f, 2.0f));
    // Four different sides and unusual clips, so that a swapped side or a value left over from a
    // view mode would show up in the comparison.
    second_.setFrustumScreen(Maths::Box2<float>(-0.1f, -0.2f, 0.3f, 0.4f));
    second_.setFrontClip(0.5f);
    second_.setFarClip(60.0f);
    navigator_ = std::make_unique<NavigatorImpl>();
    navigator_->addListener(&recorder_);
  }
  // Each camera gets a group of its own under the zone's root, so moving the group moves that
  // camera alone.
  J::Camera makeCamera(const char* name, const Vec3& position) {
    J::Group group = J::Group::create(name, zone_.root(), database_);
    group.setPosition(position);
    return J::Camera::create(name, group, database_);
  }
  J::Camera first_;
  J::Camera second_;
};

// The cycle starts on the first camera and steps before it chooses, so the first press gives the
// second. Reset returns the camera to its scanned pose: the group moved to (9,9,9) goes back to
// (5,0,2), still under the zone's root.
TEST_F(CameraScene, NextCameraGoesToTheSecondFirstAndResetPutsAMovedCameraBack) {
  EXPECT_EQ(navigator_->scanCameras(), 0);
  EXPECT_EQ(navigator_->command(Navigator::kNextCamera, true), 0u);
  EXPECT_TRUE(navigator_->authoredCamera() == second_);
  expectNear(rigPosition(), Vec3(5.0f, 0.0f, 2.0f));
  J::Group group = second_.group();
  group.setPosition(Vec3(9.0f, 9.0f, 9.0f));
  EXPECT_EQ(navigator_->command(Navigator::kResetCamera, true), 0u);
  expectNear(second_.group().position(zone_.root()), Vec3(5.0f, 0.0f, 2.0f));
  EXPECT_TRUE(second_.group().parent() == zone_.root());
  // This press lands on the third entry, the rig's own camera, so one more is needed to wrap round
  // to the first.
  navigator_->command(Navigator::kNextCamera, true);
  EXPECT_EQ(navigator_->command(Navigator::kNextCamera, true), 0u);
  EXPECT_TRUE(navigator_->authoredCamera() == first_);
}

// Mode 1 borrows the authored camera's frustum and clips but leaves the rig camera in the roll
// group. Mode 2 also moves it into the authored camera's group, and mode 3 has to bring it back,
// or the rig's motion would no longer carry it.
TEST_F(CameraScene, TheCameraViewsTakeTheAuthoredCamerasFrustumClipsAndGroup) {
  navigator_->setViewMode(1);
  // The mode is already set, so choosing the camera has to apply its frustum and clips at once.
  navigator_->setCamera(second_);
  const Maths::Box2<float> box = navigator_->rigCamera().frustumScreen();
  EXPECT_EQ((std::vector<float>{box.x0, box.y0, box.x1, box.y1}), (std::vector<float>{-0.1f, -0.2f, 0.3f, 0.4f}));
  EXPECT_FLOAT_EQ(navigator_->rigCamera().frontClip(), 0.5f);
  EXPECT_FLOAT_EQ(navigator_->rigCamera().farClip(), 60.0f);
  EXPECT_TRUE(navigator_->rigCamera().group() == navigator_->rollGroup());
  navigator_->setViewMode(2);
  EXPECT_TRUE(navigator_->rigCamera().group() == second_.group());
  navigator_->setViewMode(3);
  EXPECT_TRUE(navigator_->rigCamera().group() == navigator_->rollGroup());
}

TEST_F(CameraScene, NextZoneWalksTheZonesAndForgetsTheAuthoredCamera) {
  const J::Zone other = J::Zone::create("hall", database_);
  navigator_->scanCameras();
  // Gives the navigator an authored camera, so that the check after the zone change has something
  // to see forgotten.
  navigator_->setCamera(first_);
  EXPECT_EQ(navigator_->command(Navigator::kNextZone, true), 0u);
  EXPECT_TRUE(navigator_->rootGroup().zone() == other);
  EXPECT_FALSE(navigator_->authoredCamera().valid());
  // With two zones, room and hall, the second press wraps round to the room.
  navigator_->command(Navigator::kNextZone, true);
  EXPECT_TRUE(navigator_->rootGroup().zone() == zone_);
}

TEST_F(CameraScene, NextZoneWithOneZonePutsTheRigAtItsCentreEveryTime) {
  // The triangle's corners span x from 2 to 6, y from 0 to 4 and z from 0 to 8, so the zone's box
  // has its centre at (4,2,4), away from the origin and from both cameras.
  J::Mesh mesh = J::Mesh::create("block", database_);
  std::vector<unsigned int> wedges;
  for (const Vec3& corner : {Vec3(2.0f, 0.0f, 0.0f), Vec3(6.0f, 4.0f, 0.0f), Vec3(2.0f, 4.0f, 8.0f)}) {
    wedges.push_back(mesh.wedges().add(mesh.vertices().add(corner), Maths::Color4b(0xFFFFFFFFu),
                                       Vec3(0.0f, 0.0f, 1.0f), Maths::Vec2<float>(0.0f, 0.0f)));
  }
  mesh.triangles().add(wedges[0], wedges[1], wedges[2], J::Shader::create("plain", J::TextureEffect(), database_));
  J::Instance::create("block", mesh, zone_.root(), database_);
  const Vec3 centre = zone_.box().centre();
  expectNear(centre, Vec3(4.0f, 2.0f, 4.0f));
  navigator_->scanCameras();
  for (int press = 0; press < 2; ++press) {
    // The rig is sent back to the origin before each press. Otherwise the second press would pass
    // even if it did nothing.
    navigator_->placeAt(zone_, Vec3(0.0f, 0.0f, 0.0f), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(navigator_->command(Navigator::kNextZone, true), 0u);
    expectNear(rigPosition(), centre);
  }
}

// Each camera is destroyed in turn to reach the next choice. The camera named "camera" is also the
// first made, so the second step shows that another name will do once it is gone.
TEST_F(CameraScene, TheDefaultCameraIsTheNamedOneThenTheFirstThenANewOneInTheFirstZone) {
  EXPECT_TRUE(navigator_->defaultCamera() == first_);
  first_.destroy();
  EXPECT_TRUE(navigator_->defaultCamera() == second_);
  second_.destroy();
  // The rig camera lives in the same database and would be found as the first one left, so it has
  // to go as well before a new camera is made.
  navigator_->rigCamera().destroy();
  const J::Camera made = navigator_->defaultCamera();
  ASSERT_TRUE(made.valid());
  EXPECT_TRUE(made.group().zone() == zone_);
}

// Facing straight up or down, yaw and roll turn about the same line. The split gives the whole
// turn to yaw and returns a roll of exactly zero. Straight up is a pitch of minus a quarter turn
// about x, straight down plus a quarter turn.
TEST(SplitOrientation, StraightUpAndDownHaveNoRoll) {
  const JServerHelpers::RigAngles up =
      JServerHelpers::splitOrientation(Maths::Quat4f(Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, -1.0f)));
  // Close to the vertical a direction's height barely changes with its angle: an error of 1e-7 in
  // the height is about 4.5e-4 radians. Hence a wider tolerance than kTolerance.
  EXPECT_NEAR(up.pitch, -1.5707964f, 1e-3f);
  EXPECT_EQ(up.roll, 0.0f);
  const JServerHelpers::RigAngles down =
      JServerHelpers::splitOrientation(Maths::Quat4f(Vec3(0.0f, -1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)));
  EXPECT_NEAR(down.pitch, 1.5707964f, 1e-3f);
  EXPECT_EQ(down.roll, 0.0f);
  const JServerHelpers::RigAngles level = JServerHelpers::splitOrientation(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
  // The identity must split into exact zeros, so no tolerance is given.
  EXPECT_EQ(std::make_tuple(level.pitch, level.yaw, level.roll), std::make_tuple(0.0f, 0.0f, 0.0f));
}

}  // namespace
