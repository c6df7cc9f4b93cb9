// The visualiser manager: the two marks of an entry and when its visualiser is kept or made again, look-ups
// that change nothing, the pointer routed to the visualisers of registered objects (also when one goes away
// during a drag), the tree forms, the scene scale of the project and the markers taken out around a save.
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <vector>

#include "jejwidgets/lookups.h"
#include "jemanager/je_event.h"
#include "jserver/list.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/manager.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "test_visualisee.h"
#include "vis/marker_router.h"
#include "vis/scene_scale_pref.h"
#include "vis/vis_manager_impl.h"

namespace JDataTest {
namespace {

using Shared = TestVisualisee::Shared;

// Shared by the managers that the marks tests build for themselves; the routing tests use the
// running editor's manager instead.
JEditor::PluginToolInfo testInfo(JEditor::VisManager::kToolKey, 1, "test");

// One call of visualise and the state expected right after it. sameVisualiser compares with the
// visualiser of the step before and is not looked at when expectedType is -1.
struct Step {
  bool mark;
  JEditor::VisType type;
  int expectedType;  // -1: no entry
  bool sameVisualiser;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// An entry carries an ordinary and an active mark, and lives until both are cleared. Its
// visualiser has type 1 while the active mark is set, otherwise type 0, and is made again when
// that type changes. In the fourth sequence the types run 0, 1, 0 and then no entry, with a new
// visualiser at each change; in the fifth the visualiser of type 1 stays while the ordinary mark
// comes and goes.
const Sequence kSequences[] = {
    {"ordinary mark and unmark", {{true, 0, 0, false}, {false, 0, -1, false}}},
    {"active mark and unmark", {{true, 1, 1, false}, {false, 1, -1, false}}},
    {"any type but 1 is ordinary", {{true, 3, 0, false}, {true, 0, 0, true}, {false, 3, -1, false}}},
    {"active replaces an ordinary one, its end brings type 0 back",
     {{true, 0, 0, false}, {true, 1, 1, false}, {false, 1, 0, false}, {false, 0, -1, false}}},
    {"ordinary on an active one only sets the mark",
     {{true, 1, 1, false}, {true, 0, 1, true}, {false, 0, 1, true}, {false, 1, -1, false}}},
    {"marks twice are one mark", {{true, 0, 0, false}, {true, 0, 0, true}, {true, 1, 1, false}, {true, 1, 1, true},
                                  {false, 0, 1, true}, {false, 0, 1, true}, {false, 1, -1, false}}},
    {"unmarks of nothing change nothing", {{false, 0, -1, false}, {false, 1, -1, false}, {true, 1, 1, false},
                                           {false, 0, 1, true}}},
};

// Each sequence gets a fresh manager, so entryCount can be 0 or 1 and nothing else. The traces
// name the sequence and the step index when an expectation fails.
TEST(VisManagerMarks, EachSequenceKeepsOrRemakesTheEntrysVisualiserByTheRules) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    JEditor::VisManagerImpl manager(testInfo);
    auto shared = std::make_shared<Shared>();
    // Holding the previous visualiser keeps it alive, so a newly made one cannot get the same
    // address and pass for it. It starts null, which is why a first mark expects false in
    // sameVisualiser.
    Utils::Ref<JEditor::Visualiser> before;
    for (size_t index = 0; index < sequence.steps.size(); ++index) {
      const Step& step = sequence.steps[index];
      SCOPED_TRACE(index);
      // Each step names the entry through a new, equal visualisee.
      const Utils::Ref<TestVisualisee> visualisee(new TestVisualisee(7, shared));
      manager.visualise(step.mark, step.type, visualisee.get());
      const Utils::Ref<JEditor::Visualiser> now = manager.findVisualiser(TestVisualisee(7, shared));
      if (step.expectedType < 0) {
        EXPECT_FALSE(now);
        EXPECT_EQ(manager.entryCount(), 0);
      } else {
        ASSERT_TRUE(now);
        EXPECT_EQ(manager.entryCount(), 1);
        EXPECT_EQ(now->type(), static_cast<unsigned int>(step.expectedType));
        EXPECT_EQ(now == before, step.sameVisualiser);
      }
      before = now;
    }
  }
}

// The order matters: the look-ups run on an empty manager first, so an entry or visualiser made by
// a mere query would show in entryCount or in the made counter before any mark is set.
TEST(VisManagerMarks, LookUpsChangeNothingAndNullIsIgnored) {
  JEditor::VisManagerImpl manager(testInfo);
  auto shared = std::make_shared<Shared>();
  manager.visualise(true, 0, nullptr);
  EXPECT_EQ(manager.entryCount(), 0);
  EXPECT_FALSE(manager.findVisualiser(TestVisualisee(1, shared)));
  EXPECT_FALSE(manager.visualiserOf(TestVisualisee(1, shared)));
  EXPECT_EQ(manager.entryCount(), 0) << "a look-up makes no entry";
  EXPECT_EQ(shared->made, 0);

  const Utils::Ref<TestVisualisee> marked(new TestVisualisee(1, shared));
  manager.visualise(true, 0, marked.get());
  // The temporary reference ends with this statement, yet the entry is found afterwards, so a
  // caller need not hold on to the visualisee it marks with.
  manager.visualise(true, 0, Utils::Ref<TestVisualisee>(new TestVisualisee(2, shared)).get());
  const Utils::Ref<JEditor::Visualiser> found = manager.findVisualiser(TestVisualisee(1, shared));
  EXPECT_EQ(manager.visualiserOf(TestVisualisee(1, shared)), found);
  // Index 2 is a different visualisee from index 1 although both have the same shared state, so it
  // has a visualiser of its own.
  EXPECT_NE(manager.findVisualiser(TestVisualisee(2, shared)), found);
  EXPECT_EQ(manager.entryCount(), 2);
  EXPECT_EQ(shared->made, 2) << "one visualiser an entry, none for the look-ups";
  EXPECT_TRUE(shared->log.isEmpty());
}

// The manager finds entries by this order, so it has to be strict: an item is not less than
// itself, and two different types are never equal. The handles used here are invalid and compare
// the same, which leaves the type name or the index to decide, as with 2 before 3.
TEST(VisManagerMarks, VisualiseesOrderByTypeNameThenHandlesThenIndex) {
  auto shared = std::make_shared<Shared>();
  EXPECT_TRUE(JEditor::GroupVisualisee(J::Group()) < JEditor::InstanceVisualisee(J::Instance()));
  EXPECT_TRUE(JEditor::InstanceVisualisee(J::Instance()) < TestVisualisee(0, shared));
  EXPECT_FALSE(TestVisualisee(0, shared) < JEditor::InstanceVisualisee(J::Instance()));
  const J::ClusterInstance none;
  EXPECT_TRUE(JEditor::ClusterTransformVisualisee(none, 2) < JEditor::ClusterTransformVisualisee(none, 3));
  EXPECT_FALSE(JEditor::ClusterTransformVisualisee(none, 3) < JEditor::ClusterTransformVisualisee(none, 3));
  EXPECT_TRUE(JEditor::ClusterTransformVisualisee(none, 3) == JEditor::ClusterTransformVisualisee(none, 3));
  EXPECT_FALSE(JEditor::ClusteredGeomVisualisee(J::Geom(), none, 3) ==
               JEditor::ClusterGeomBoxVisualisee(J::Geom(), none, 3));
  // After the common "Cluster" the names go on with "G" and "e", and the capital comes first in
  // character order.
  EXPECT_TRUE(JEditor::ClusterGeomBoxVisualisee(J::Geom(), none, 3) <
              JEditor::ClusteredGeomVisualisee(J::Geom(), none, 3)) << "by type name first";
}

// Pointer events as the screen posts them.
JEditor::PointerEvent pointer(float x, std::uint32_t state, std::uint32_t changes) {
  JEditor::PointerEvent event;
  event.setLayerPos(Maths::Vec2<float>(x, 10.0f));
  // The pointer counts as inside the window in every event built here, even at an x where the pick
  // meets nothing.
  event.setBstate(state | JEditor::kInside);
  event.setChanges(changes);
  return event;
}
JEditor::PointerEvent moveTo(float x, std::uint32_t held = 0) { return pointer(x, held, JEditor::kPositionedChange); }
// A press has the left button both in the state and in the changes. A release has it in the
// changes while the state is already 0, and that is how the two are told apart.
JEditor::PointerEvent press(float x) {
  return pointer(x, JEditor::kLeftButton, JEditor::kLeftButton | JEditor::kPositionedChange);
}
JEditor::PointerEvent release(float x) { return pointer(x, 0, JEditor::kLeftButton | JEditor::kPositionedChange); }

// Routes made-up pointer events through the manager of the running editor, with the sample's crate
// and lamp as targets. The picks are made up as well, so the tests depend on x and not on a camera
// or a drawn picture.
class VisManagerRouting : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(openSample().valid());
    // The tests need the implementation's router, marks and entryCount, so the editor's manager is
    // cast down; a different implementation gives null and stops the set-up.
    manager_ = dynamic_cast<JEditor::VisManagerImpl*>(JEditor::getVisManager());
    ASSERT_NE(manager_, nullptr);
    crate_ = instance("crate");
    lamp_ = instance("lamp");
    ASSERT_TRUE(crate_.valid() && lamp_.valid());
    // Once a visualisee with this shared state is marked, its visualiser is the one registered for
    // the crate, so mark(true) alone is enough for events over the crate to reach it.
    shared_->registered = crate_;
  }

  // Left of 100 the pick meets the crate, up to 200 the lamp, beyond that nothing.
  int route(const JEditor::PointerEvent& event) {
    // The result is 1 when a marker took the event and 0 when it goes on to others. The pick is
    // cleared first, so a miss at x 250 leaves no instance from an earlier hit behind.
    return manager_->router().route(event, [this](const JEditor::PointerEvent& at, J::RayInfo& pick) {
      pick = J::RayInfo();
      if (at.layerPos().x >= 200.0f) return false;
      pick.hit = true;
      pick.instance = at.layerPos().x < 100.0f ? crate_ : lamp_;
      return true;
    });
  }

  // A new visualisee with index 1 is equal to the earlier ones, so mark(false) names the entry
  // that mark(true) made.
  void mark(bool on) { manager_->visualise(on, 0, Utils::Ref<TestVisualisee>(new TestVisualisee(1, shared_)).get()); }

  void closeProject() {
    bool ok = true;
    files().closeOpenFiles(&ok);
    ASSERT_TRUE(ok);
  }

  JEditor::VisManagerImpl* manager_ = nullptr;
  J::Instance crate_;
  J::Instance lamp_;
  // The test framework builds a new fixture for each test, so the log and the counters start
  // empty.
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// One drag is followed from start to end: press at 50 on the crate, move to 150 over the lamp,
// release at 250 over nothing. The return values show who took each event and the log shows what
// the marker was told.
TEST_F(VisManagerRouting, ARegisteredMarkerGetsItsDragAndTheMouseOverWithThePick) {
  mark(true);
  EXPECT_EQ(manager_->visualiser(crate_), manager_->findVisualiser(TestVisualisee(1, shared_)));
  EXPECT_FALSE(manager_->visualiser(lamp_));

  EXPECT_EQ(route(moveTo(150)), 0);
  EXPECT_EQ(route(moveTo(50)), 0) << "the pointer coming on is told, and goes on to others";
  EXPECT_EQ(route(press(50)), 1);
  EXPECT_EQ(route(moveTo(150, JEditor::kLeftButton)), 1) << "the drag stays with the marker off its object";
  EXPECT_EQ(route(release(250)), 1);
  EXPECT_EQ(route(moveTo(250)), 0);
  EXPECT_EQ(route(press(150)), 0) << "an unregistered instance's press goes on";
  EXPECT_EQ(route(release(150)), 0);
  EXPECT_EQ(route(pointer(50, JEditor::kRightButton, JEditor::kRightButton)), 0)
      << "the right button is the controller's";
  EXPECT_EQ(route(pointer(50, 0, JEditor::kRightButton)), 0);
  // The release reports its position before the button, and the leave comes after both: during the
  // drag the marker was not told that the pointer had left the crate at 150. The lamp's press and
  // the right button add no line.
  EXPECT_EQ(shared_->log, QStringList({"0#1 enter crate", "0#1 press crate", "0#1 position 150", "0#1 position 250",
                                       "0#1 release", "0#1 leave -"}));

  // Unregistering takes away the record for the pointer, not the mark, so findVisualiser still has
  // a visualiser to offer to the registerObject call below.
  EXPECT_TRUE(manager_->unregisterObject(crate_, manager_->visualiser(crate_).get()));
  EXPECT_FALSE(manager_->unregisterObject(crate_, nullptr)) << "a second unregister finds nothing";
  EXPECT_EQ(route(press(50)), 0);
  manager_->registerObject(J::Object(), manager_->findVisualiser(TestVisualisee(1, shared_)).get());
  EXPECT_FALSE(manager_->visualiser(J::Object())) << "an invalid object is ignored";
}

// Three ways to lose the marker between press and release: unmarked from outside, unmarked by its
// own press handler, and dropped by the project's close. In each the release still returns 1, so
// no one else gets a release without its press, and the marker's log stays as it was.
TEST_F(VisManagerRouting, AMarkerDroppedDuringADragGetsNoFurtherEvent) {
  mark(true);
  EXPECT_EQ(route(press(50)), 1);
  mark(false);
  EXPECT_EQ(manager_->entryCount(), 0);
  EXPECT_EQ(route(moveTo(60, JEditor::kLeftButton)), 1) << "the rest of the drag goes to no one else";
  EXPECT_EQ(route(release(60)), 1);
  EXPECT_EQ(route(press(50)), 0) << "the next press finds no marker";
  EXPECT_EQ(route(release(50)), 0);
  EXPECT_EQ(shared_->log, QStringList({"0#1 enter crate", "0#1 press crate"}));

  // The marker now goes away while the router is still delivering to it, which is harder than the
  // case above, where it goes between two events.
  shared_->unmarkOnPress = true;
  mark(true);
  EXPECT_EQ(route(press(50)), 1) << "a marker that drops its own mark as it is pressed";
  EXPECT_EQ(manager_->entryCount(), 0);
  EXPECT_EQ(route(release(50)), 1);
  shared_->unmarkOnPress = false;
  // Two lines from the first drag plus an enter and a press from this one; a release line would
  // make it five.
  EXPECT_EQ(shared_->log.size(), 4);

  mark(true);
  EXPECT_EQ(route(moveTo(40)), 0);
  EXPECT_EQ(route(press(40)), 1);
  closeProject();
  EXPECT_EQ(manager_->entryCount(), 0) << "the project's close drops every mark";
  EXPECT_EQ(route(release(40)), 1);
  EXPECT_EQ(shared_->log.size(), 6) << shared_->log.join("; ").toStdString();
}

// Three new instances on the plinth, in the order of their handles.
std::vector<J::Instance> threeInstances(const J::Instance& like) {
  const J::Group plinth = J::Group::find("plinth");
  std::vector<J::Instance> made;
  for (const char* name : {"box one", "box two", "box three"}) {
    // The instances go into the plinth's own database, whichever that is.
    made.push_back(J::Instance::create(name, like.geom(), plinth, J::Database::find(plinth)));
  }
  // Sorting needs a strict order and the handles are compared with <=, so a < b is written as not
  // b <= a. For equal handles b <= a holds and the result is false, as it must be.
  std::sort(made.begin(), made.end(), [](const J::Instance& a, const J::Instance& b) { return !(b <= a); });
  return made;
}

// The middle of three objects in handle order is destroyed, so its stale mark and record lie
// between two live ones. Look-ups, unmarking and marking again must still find the neighbours on
// both sides.
TEST_F(VisManagerRouting, MarksAndRecordsStayFoundAfterAnotherObjectIsDestroyed) {
  const std::vector<J::Instance> boxes = threeInstances(crate_);
  ASSERT_TRUE(boxes[0].valid() && boxes[1].valid() && boxes[2].valid());
  // This visualisee has shared state of its own instead of the fixture's, so the records for the
  // boxes are the ones the test registers by hand.
  const Utils::Ref<TestVisualisee> unregistered(new TestVisualisee(2, std::make_shared<Shared>()));
  const Utils::Ref<JEditor::Visualiser> marker = unregistered->createVisualiser(0);
  for (const J::Instance& box : boxes) {
    manager_->visualise(true, 0, box);
    manager_->registerObject(box, marker.get());
  }
  const auto marks = [this](const J::Instance& box) { return manager_->marks(JEditor::InstanceVisualisee(box)); };

  // A copy of the handle is destroyed; boxes[1] names the same object and is not used for a
  // look-up afterwards.
  J::Instance middle = boxes[1];
  ASSERT_EQ(middle.destroy(), 0u);
  EXPECT_EQ(manager_->entryCount(), 2) << "the destroyed one's mark is stale";
  EXPECT_EQ(manager_->visualiser(boxes[0]), marker) << "the first record is found past the destroyed one";
  EXPECT_TRUE(manager_->unregisterObject(boxes[0], marker.get()));
  EXPECT_FALSE(manager_->visualiser(boxes[0]));
  EXPECT_EQ(manager_->visualiser(boxes[2]), marker);
  EXPECT_FALSE(manager_->visualiser(J::Object())) << "the stale record matches no invalid object";
  EXPECT_FALSE(manager_->unregisterObject(middle, nullptr));

  manager_->visualise(false, 0, boxes[0]);
  EXPECT_EQ(marks(boxes[0]), 0) << "the first is unmarked past the destroyed one";
  EXPECT_EQ(manager_->entryCount(), 1);
  // Marking the first box again brings the count from 1 to 2, and marking the third, which still
  // has its mark, leaves it there.
  manager_->visualise(true, 0, boxes[0]);
  manager_->visualise(true, 0, boxes[2]);
  EXPECT_EQ(manager_->entryCount(), 2) << "marked again, no entry twice";
  EXPECT_EQ(marks(boxes[2]), JEditor::VisManagerImpl::kOrdinaryMark);

  // An invalid instance and a destroyed one are easily confused. The stale mark must not answer
  // for the invalid handle, which can have an entry of its own: the count goes to 3 and back to 2.
  EXPECT_EQ(marks(J::Instance()), 0) << "the stale mark matches no invalid instance";
  manager_->visualise(true, 0, J::Instance());
  EXPECT_EQ(manager_->entryCount(), 3) << "an invalid instance's mark is its own";
  manager_->visualise(false, 0, J::Instance());
  EXPECT_EQ(manager_->entryCount(), 2);
}

// A move between databases must not change which entry an object has. If it did, marking the moved
// lamp would add a third entry and its end would leave marks behind.
TEST_F(VisManagerRouting, AnObjectMovedToAnotherDatabaseKeepsItsOneMarkAndRecord) {
  const J::Database other = J::Database::open(path("other.j").toUtf8().constData(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(other.valid());
  const Utils::Ref<JEditor::Visualiser> marker =
      Utils::Ref<TestVisualisee>(new TestVisualisee(2, std::make_shared<Shared>()))->createVisualiser(0);
  manager_->visualise(true, 0, lamp_);
  // An active mark on the geometry as seen through this instance, next to the ordinary one on the
  // instance itself, so both kinds of visualisee go through the move.
  manager_->visualise(true, 1, lamp_.geom(), lamp_);
  manager_->registerObject(lamp_, marker.get());
  ASSERT_EQ(manager_->entryCount(), 2);

  ASSERT_EQ(J::Object(lamp_).relocate(other), 0u);
  ASSERT_TRUE(J::Database::find(lamp_) == other);
  // The instance is looked up again by name, so the checks below use a handle obtained after the
  // move.
  const J::Instance moved = instance("lamp");
  EXPECT_EQ(manager_->marks(JEditor::InstanceVisualisee(moved)), JEditor::VisManagerImpl::kOrdinaryMark);
  EXPECT_EQ(manager_->marks(JEditor::InstancedGeomVisualisee(moved.geom(), moved)),
            JEditor::VisManagerImpl::kActiveMark);
  EXPECT_EQ(manager_->visualiser(moved), marker);
  manager_->visualise(true, 0, moved);
  EXPECT_EQ(manager_->entryCount(), 2) << "no second entry after the move";

  // The signal is emitted by hand with false, the value for an object that goes; the lamp itself
  // is not destroyed.
  emit tool()->objectLifetime(moved, false);
  EXPECT_EQ(manager_->entryCount(), 0) << "the moved object still takes its marks with it";
  EXPECT_FALSE(manager_->visualiser(lamp_));
}

// With 3000 extra instances the tree is marked twice, so an entry missed or made twice by the
// look-up shows up in the count.
TEST_F(VisManagerRouting, AZoneTreeOfThousandsOfInstancesMarksEachOnce) {
  const J::Group plinth = group("plinth");
  std::vector<J::Instance> made;
  for (int index = 0; index < 3000; ++index) {
    made.push_back(J::Instance::create(nullptr, crate_.geom(), plinth, J::Database::find(plinth)));
    ASSERT_TRUE(made.back().valid());
  }
  const J::List groups = zone("hall").root().children(1);
  unsigned int instances = 0;
  for (unsigned int index = 0; index < groups.size(); ++index) {
    instances += J::Group::cast(groups.at(index)).instances().size();
  }
  ASSERT_GT(instances, made.size()) << "the new instances are in the hall's tree";
  // One for the hall itself, then one for each of its groups and each of their instances.
  const int marked = static_cast<int>(1 + groups.size() + instances);

  manager_->visualise(true, 0, zone("hall"), true, true);
  EXPECT_EQ(manager_->entryCount(), marked);
  manager_->visualise(true, 0, zone("hall"), true, true);
  EXPECT_EQ(manager_->entryCount(), marked) << "marking the tree again makes no entry twice";
  const auto markedOnce = [this](const J::Instance& box) {
    return manager_->marks(JEditor::InstanceVisualisee(box)) == JEditor::VisManagerImpl::kOrdinaryMark;
  };
  EXPECT_TRUE(std::all_of(made.begin(), made.end(), markedOnce));

  for (const J::Instance& box : made) manager_->visualise(false, 0, box);
  // An unmark that dropped a neighbour's entry, or none, would make this differ from the former
  // count less 3000.
  EXPECT_EQ(manager_->entryCount(), marked - static_cast<int>(made.size())) << "each unmark drops its own entry";
  EXPECT_TRUE(std::none_of(made.begin(), made.end(), markedOnce));
  // The tree still contains the 3000 instances that were unmarked already; unmarking them again
  // does no harm and the rest go, down to 0.
  manager_->visualise(false, 0, zone("hall"), true, true);
  EXPECT_EQ(manager_->entryCount(), 0);
}

TEST_F(VisManagerRouting, AnObjectThatGoesTakesItsMarksAndItsRecordWithIt) {
  mark(true);
  manager_->visualise(true, 0, crate_);
  manager_->visualise(true, 1, crate_.geom(), crate_);
  manager_->visualise(true, 0, lamp_);
  // The four are the test's own mark, the crate, the crate's geometry and the lamp. The crate's
  // end takes the second and the third, and the crate's pointer record as well.
  ASSERT_EQ(manager_->entryCount(), 4);
  ASSERT_TRUE(manager_->visualiser(crate_));

  // true announces a new object and false one that goes. The signals are emitted by hand, so
  // crate_ stays a usable handle for the look-ups after them.
  emit tool()->objectLifetime(crate_, true);
  EXPECT_EQ(manager_->entryCount(), 4) << "a new object changes nothing";
  emit tool()->objectLifetime(crate_, false);
  EXPECT_EQ(manager_->marks(JEditor::InstanceVisualisee(crate_)), 0);
  EXPECT_EQ(manager_->marks(JEditor::InstancedGeomVisualisee(crate_.geom(), crate_)), 0);
  EXPECT_FALSE(manager_->visualiser(crate_)) << "the pointer no longer goes to a marker over it";
  EXPECT_EQ(manager_->entryCount(), 2) << "the lamp's mark and the test's own stay";
  EXPECT_EQ(manager_->marks(JEditor::InstanceVisualisee(lamp_)), JEditor::VisManagerImpl::kOrdinaryMark);
}

// The flags widen a mark step by step: the zone or group itself, then what lies below it, and with
// the last flag the geometries. The counts are worked out from the zone's own lists, so the test
// does not depend on how many objects the sample holds.
TEST_F(VisManagerRouting, TheTreeFormsMarkTheZonesGroupsInstancesAndGeometries) {
  const J::List groups = zone("hall").root().children(1);
  int instances = 0;
  for (unsigned int index = 0; index < groups.size(); ++index) {
    instances += static_cast<int>(J::Group::cast(groups.at(index)).instances().size());
  }
  ASSERT_GE(groups.size(), 2u);
  manager_->visualise(true, 0, zone("hall"), false, false);
  EXPECT_EQ(manager_->entryCount(), 1);
  EXPECT_TRUE(manager_->findVisualiser(zone("hall")) != nullptr) << "the hall's cage";
  manager_->visualise(true, 0, zone("hall"), true, true);
  const int marked = 1 + static_cast<int>(groups.size()) + instances;
  EXPECT_EQ(manager_->entryCount(), marked) << "the hall, its groups and their instances";
  // The plinth and its instances have their marks from the call before, so the geometry is the one
  // new entry.
  manager_->visualise(true, 0, group("plinth"), false, true, true);
  EXPECT_EQ(manager_->entryCount(), marked + 1) << "the crate's geometry";
  EXPECT_FALSE(manager_->findVisualiser(group("plinth")) == nullptr) << "a group is drawn";
  // The zone form does not reach geometries, so one entry is left over, and the next call takes it
  // with the geometry flag alone.
  manager_->visualise(false, 0, zone("hall"), true, true);
  EXPECT_EQ(manager_->entryCount(), 1);
  manager_->visualise(false, 0, group("plinth"), false, false, true);
  EXPECT_EQ(manager_->entryCount(), 0);
  manager_->visualise(true, 0, J::Group(), true, true, true);
  EXPECT_EQ(manager_->entryCount(), 0) << "an invalid group is ignored";
}

TEST_F(VisManagerRouting, TheSceneScaleIsOneUntilTheProjectSetsItAndStaysInTheProjectFile) {
  EXPECT_EQ(manager_->sceneScale(), 1.0f);
  // The spy is in place before the first setScale. Of the four calls, 0 and -2 are refused and the
  // second 2.5 changes nothing, which leaves one signal.
  QSignalSpy changed(manager_, &JEditor::VisManager::changedScale);
  // The plug-in's own page, not the copy linked into the tests.
  auto* page = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(page, nullptr);
  page->setScale(0.0f);
  page->setScale(-2.0f);
  page->setScale(2.5f);
  page->setScale(2.5f);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toFloat(), 2.5f);
  EXPECT_EQ(manager_->sceneScale(), 2.5f);
  ASSERT_TRUE(files().saveAll());
  const QString project = files().project()->fileName();
  EXPECT_TRUE(bytesOf(project).contains("Core/Scene Scale")) << bytesOf(project).toStdString();

  closeProject();
  // Reading from a null property bag puts the scale back to 1. Without this step the 2.5 at the
  // end could be left over from before the close instead of read from the project file.
  page->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(manager_->sceneScale(), 1.0f) << "nothing stored, the default";
  openProject(project);
  EXPECT_EQ(manager_->sceneScale(), 2.5f);
}

}  // namespace
}  // namespace JDataTest
