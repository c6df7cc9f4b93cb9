// The viewer's components: the animation manager's list of playable animations and its player, the screen
// manager's sizes, and the class factories that hand every request the same object and are withdrawn, with
// their objects, when the program exits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jcom/factory_manager.h"
#include "jkit_testing/config_environment.h"
#include "jserver/application.h"
#include "jserver/animation.h"
#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/playback.h"
#include "jserver/region.h"
#include "jserver/scope.h"
#include "jserver/zone.h"
#include "jserver_test_support.h"
#include "jutils/log.h"
#include "jview/animation_manager_impl.h"
#include "jview/components.h"
#include "jview/navigator.h"
#include "jview/screen_manager_impl.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using JServerHelpers::AnimationManager;
using JServerHelpers::AnimationManagerImpl;
using JServerHelpers::Navigator;
using JServerHelpers::ScreenManager;
using JServerHelpers::ScreenManagerImpl;
using Vec2 = Maths::Vec2<float>;
using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

// Runs the application loop for that many fixed steps of a quarter second.
void runTicks(unsigned int ticks) {
  // Two ticks advance the clock by half a second, the step that the playback tests reckon with.
  std::string count = std::to_string(ticks);
  std::vector<std::string> arguments{"app", "-jheadless", "-jstep", "0.25", "-jticks", count};
  std::vector<char*> argv;
  // argv points into the strings, so arguments must stay unchanged while argv is in use.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // The closing null pointer is not counted in argc, as with the arguments of main.
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  // A failed assertion leaves only this function; the test that called it goes on.
  ASSERT_EQ(J::Application::app().init(argc, argv.data()), 0u);
  ASSERT_EQ(J::Application::app().start(true), 0u);
}

// Track 0 moves x from 1 at one second to 4 at four seconds; tracks 1 and 2 keep the group unturned and
// unscaled.
J::Animation slide(const char* name, const J::Database& database) {
  J::Animation animation = J::Animation::create(name, database);
  // Keys are added between open and close.
  EXPECT_EQ(animation.open(), 0u);
  // At both keys x has the same number as the time, so in between it can be read as the
  // animation's time: 2.5 at 2.5 seconds.
  animation.addKey(0, J::Animation::kLinear, 1.0f, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(0, J::Animation::kLinear, 4.0f, Vec4(4.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(1, J::Animation::kLinear, 1.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(2, J::Animation::kLinear, 1.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(animation.close(), 0u);
  return animation;
}

// One zone with a door group in it, and a manager made directly, without the class factories, so
// that each test starts with an empty list.
class AnimationManagerTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("animations.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("hall", database_);
    door_ = J::Group::create("door", zone_.root(), database_);
  }

  J::ClusterInstance clusterInstance(const char* name) {
    // The cluster has one transform, unmoved and unscaled, and one region. The instance is placed
    // in the door's group; its name is what a scan compares with the animations.
    J::Cluster cluster = J::Cluster::create(nullptr, database_);
    J::TransformIterator transforms = cluster.transforms();
    transforms.add(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
    transforms.add(J::Region::create(nullptr, Maths::Box3f(-1, -1, -1, 1, 1, 1), database_));
    return J::ClusterInstance::create(name, cluster, door_, database_);
  }

  // Writes the manager's entries in index order, such as "Walk on Walk (bundle)". A target that is
  // not a bundle is written as a cluster.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < manager_.count(); ++i) {
      J::Object animation, target;
      EXPECT_EQ(manager_.get(i, animation, target), 0);
      names.push_back(std::string(animation.name()) + " on " + std::string(target.name()) +
                      (target.type() == J::AnimationBundle::classType() ? " (bundle)" : " (cluster)"));
    }
    return names;
  }

  J::Database database_;
  J::Zone zone_;
  J::Group door_;
  AnimationManagerImpl manager_;
};

TEST_F(AnimationManagerTest, ScanListsTheBundlesFirstThenTheClusterInstancesThatAnAnimationIsNamedAfter) {
  const J::ClusterInstance fan = clusterInstance("Fan");
  clusterInstance("Still");
  // Idle and Still have no animation of their name and Unused has no target, so these three must
  // not be listed. The animations are made in another order than the bundles, which shows that the
  // list follows the bundles: Walk comes before Run.
  J::AnimationBundle::create("Walk", database_);
  J::AnimationBundle::create("Idle", database_);
  J::AnimationBundle::create("Run", database_);
  slide("Run", database_);
  slide("Fan", database_);
  slide("Walk", database_);
  slide("Unused", database_);
  // Creating objects lists nothing; the list is filled by a scan.
  EXPECT_EQ(manager_.count(), 0u);
  EXPECT_EQ(manager_.scan(), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Walk on Walk (bundle)", "Run on Run (bundle)", "Fan on Fan (cluster)"}));
  J::Object animation, target;
  ASSERT_EQ(manager_.get(2, animation, target), 0);
  // The target is the cluster instance itself, not just an object of the same name.
  EXPECT_TRUE(target == fan);

  J::AnimationBundle::find("Run").destroy();
  // A new scan replaces the list: the entry of the destroyed bundle is gone and the other two are
  // not doubled.
  EXPECT_EQ(manager_.scan(), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Walk on Walk (bundle)", "Fan on Fan (cluster)"}));
}

TEST_F(AnimationManagerTest, GetPastTheEndIsRefusedAndLeavesTheOutputsAlone) {
  J::AnimationBundle::create("Walk", database_);
  const J::Animation walk = slide("Walk", database_);
  manager_.scan();
  ASSERT_EQ(manager_.count(), 1u);
  // Both outputs start with objects that the entry does not contain, so that a write by the
  // refused call would show.
  J::Object animation = door_, target = zone_;
  // With one entry, index 1 is the first one past the end.
  EXPECT_EQ(manager_.get(1, animation, target), AnimationManager::kInvalidIndex);
  // Pins the number behind the name.
  EXPECT_EQ(AnimationManager::kInvalidIndex, static_cast<Com::Result>(0x80000003u));
  EXPECT_TRUE(animation == door_);
  EXPECT_TRUE(target == zone_);
  EXPECT_EQ(manager_.get(0, animation, target), 0);
  EXPECT_TRUE(animation == walk);
}

// The door follows the slide's x, so where it stands tells the time the playback is at.
TEST_F(AnimationManagerTest, PlayBindsAPlaybackToTheBundleAndANegativeSpeedPlaysFromTheEnd) {
  const J::Scope scope = J::Scope::create(door_, 0);
  J::AnimationBundle bundle = J::AnimationBundle::create("Walk", database_);
  // The entry starts at track 0, so the slide's position track drives the door.
  ASSERT_EQ(bundle.addEntry(door_, 0), 0u);
  const J::Animation walk = slide("Walk", database_);
  // At speed -2 the playback starts from 4, and half a second takes it to 4 - 2 * 0.5 = 3.
  EXPECT_EQ(manager_.play(bundle, walk, -2.0f, 1.0f, 4.0f), 0);
  runTicks(2);
  EXPECT_FLOAT_EQ(door_.position().x, 3.0f);
  // Playing again on the same bundle takes over from the first playback: it starts from 1 and
  // reaches 1 + 0.5 * 0.5 = 1.25.
  EXPECT_EQ(manager_.play(bundle, walk, 0.5f, 1.0f, 4.0f), 0);
  runTicks(2);
  EXPECT_FLOAT_EQ(door_.position().x, 1.25f);
}

TEST_F(AnimationManagerTest, PlayingWithoutAnAnimationOrOnAnotherKindDoesNothing) {
  const J::Scope scope = J::Scope::create(door_, 0);
  J::AnimationBundle bundle = J::AnimationBundle::create("Walk", database_);
  ASSERT_EQ(bundle.addEntry(door_, 0), 0u);
  // The slide keeps x between 1 and 4, so a door still at 7 shows that nothing was played.
  door_.setPosition(Vec3(7.0f, 0.0f, 0.0f));
  EXPECT_EQ(manager_.play(bundle, J::Object(), 1.0f, 1.0f, 4.0f), 0);
  // A group is neither a bundle nor a cluster instance; the call passes it over and still returns
  // 0.
  EXPECT_EQ(manager_.play(door_, slide("Walk", database_), 1.0f, 1.0f, 4.0f), 0);
  runTicks(2);
  EXPECT_FLOAT_EQ(door_.position().x, 7.0f);
}

TEST(ScreenManager, KeepsTheSizesInOrderAndRemovesTheFirstEqualOne) {
  ScreenManagerImpl screens;
  for (const Vec2& size : {Vec2(800, 600), Vec2(320, 200), Vec2(800, 600), Vec2(1024, 768)}) {
    EXPECT_EQ(screens.addSize(size), 0);
  }
  // Two sizes are equal to this one. The first goes and the second keeps its place, after 320 by
  // 200.
  EXPECT_EQ(screens.removeSize(Vec2(800, 600)), 0);
  // Differs in the height alone, so nothing is removed, and the result is still 0.
  EXPECT_EQ(screens.removeSize(Vec2(800, 601)), 0);
  std::vector<std::pair<float, float>> kept;
  for (unsigned int i = 0; i < screens.count(); ++i) kept.emplace_back(screens.size(i).x, screens.size(i).y);
  EXPECT_EQ(kept, (std::vector<std::pair<float, float>>{{320, 200}, {800, 600}, {1024, 768}}));
}

// Asks the factory manager for the class's interface, as the viewer's code does.
template <class Interface>
Interface* request(Com::Result* result = nullptr, Com::Unknown* outer = nullptr) {
  // Starts as a pointer that is not null, so a refused request must clear it for the caller to get
  // null. A request that succeeds returns a reference for the caller to release.
  void* out = &out;
  const Com::Result code = Com::FactoryManager::createInstance(Interface::clsid, outer, Interface::iid, &out, nullptr);
  if (result) *result = code;
  return static_cast<Interface*>(out);
}

// A database for the navigator's rig.
class ViewerComponentsAtExit : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  J::Database database_;
};

// Registered for each test and withdrawn after it, so that no object is left for another test.
class ViewerComponents : public ViewerComponentsAtExit {
 protected:
  // The database is opened first, as the navigator needs it for its rig.
  void SetUp() override {
    ViewerComponentsAtExit::SetUp();
    JServerHelpers::registerViewerComponents();
  }
  // Removing the factories here gives the next test new objects, so a size added in one test is
  // not counted in another. The check also demands that each removal succeeds.
  void TearDown() override {
    for (const Com::UUID* id : {&AnimationManager::clsid, &ScreenManager::clsid, &Navigator::clsid}) {
      EXPECT_EQ(Com::FactoryManager::removeClassFactory(*id), 0);
    }
  }
};

TEST_F(ViewerComponents, EveryRequestGetsTheSameObject) {
  AnimationManager* animations = request<AnimationManager>();
  ScreenManager* screens = request<ScreenManager>();
  Navigator* navigator = request<Navigator>();
  ASSERT_NE(animations, nullptr);
  ASSERT_NE(screens, nullptr);
  ASSERT_NE(navigator, nullptr);
  screens->addSize(Vec2(640, 480));
  ScreenManager* again = request<ScreenManager>();
  EXPECT_EQ(again, screens);
  // The size added through the first pointer is seen through the second.
  EXPECT_EQ(again->count(), 1u);
  EXPECT_EQ(request<AnimationManager>(), animations);
  EXPECT_EQ(request<Navigator>(), navigator);
  void* unknown = nullptr;
  // Asking for the base interface gives the same object and takes one more reference.
  EXPECT_EQ(Com::FactoryManager::createInstance(Navigator::clsid, nullptr, Com::Unknown::iid, &unknown, nullptr), 0);
  EXPECT_EQ(unknown, navigator);
  // Each request took a reference: two on each object, and one more on the navigator.
  for (Com::Unknown* object : {static_cast<Com::Unknown*>(animations), static_cast<Com::Unknown*>(screens),
                               static_cast<Com::Unknown*>(navigator)}) {
    object->release();
    object->release();
  }
  navigator->release();
}

TEST_F(ViewerComponents, AnOuterObjectOrAnotherInterfaceIsRefused) {
  // Serves only as an outer object that is not null; its kind does not matter.
  ScreenManagerImpl outer;
  Com::Result result = 0;
  EXPECT_EQ(request<AnimationManager>(&result, &outer), nullptr);
  EXPECT_EQ(result, static_cast<Com::Result>(0x80040110u));
  EXPECT_EQ(request<Navigator>(&result, &outer), nullptr);
  EXPECT_EQ(result, static_cast<Com::Result>(0x80040110u));
  // Starts as not null, so the null expected below must have been written by the refused call.
  void* out = &out;
  EXPECT_EQ(Com::FactoryManager::createInstance(ScreenManager::clsid, nullptr, AnimationManager::iid, &out, nullptr),
            static_cast<Com::Result>(0x80000004u));
  EXPECT_EQ(out, nullptr);
}

TEST_F(ViewerComponents, RegistrationFetchesTheApplicationsLogCategory) {
  EXPECT_EQ(JServerHelpers::applicationLogCategory(), Utils::Log::theLog()->getCategory("application"));
}

// Which of the three classes the factory manager still answers for, as a line on the standard error stream.
void reportRegistered(const char* when) {
  // Builds one line with a word for each class, in the fixed order of the ids, which the pattern
  // in the exit test relies on.
  std::string line = when;
  for (const Com::UUID* id : {&AnimationManager::clsid, &ScreenManager::clsid, &Navigator::clsid}) {
    void* out = nullptr;
    const Com::Result result = Com::FactoryManager::createInstance(*id, nullptr, Com::Unknown::iid, &out, nullptr);
    line += result == Com::kOk ? " registered" : " withdrawn";
    // An answer brings a reference, which is given back so that the report itself keeps no object
    // alive.
    if (out) static_cast<Com::Unknown*>(out)->release();
  }
  // The exit test matches its pattern against what the child writes to the standard error stream.
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Exit functions take no arguments, hence one function for each report.
void reportAfterTheViewer() { reportRegistered("after"); }
void reportBeforeTheViewer() { reportRegistered("before"); }

// The child makes all three objects and exits: an exit function of the program's, registered after the
// viewer's, still finds them; once the viewer's have run, every factory is withdrawn and its object gone.
TEST_F(ViewerComponentsAtExit, TheFactoriesAreWithdrawnAfterTheProgramsOwnExitFunctions) {
  // Exit functions run in the reverse order of their registration: the "before" report, registered
  // last, runs first, then the viewer's withdrawal, then the "after" report. Registration
  // therefore has to happen in the child between the two atexit calls, which is why the fixture
  // that does not register is used. The middle of the pattern lets other lines stand between the
  // reports.
  EXPECT_EXIT(
      {
        std::atexit(reportAfterTheViewer);
        JServerHelpers::registerViewerComponents();
        request<AnimationManager>()->release();
        request<ScreenManager>()->release();
        request<Navigator>()->release();
        std::atexit(reportBeforeTheViewer);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "before registered registered registered\n(.*\n)*after withdrawn withdrawn withdrawn\n");
}

}  // namespace
