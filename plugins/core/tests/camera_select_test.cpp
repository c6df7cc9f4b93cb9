// The camera selection tool over a real database of two zones and three cameras: stepping, the lock and the
// temporary copy, zone cameras, attaching, the scope, undo and redo, and the choice kept with the project.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include "camera/cam_sel_data_handler.h"
#include "camera/camera_change_data.h"
#include "camera/camera_order.h"
#include "camera_test_support.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/project_content.h"
#include "jemanager/project_data_handler.h"
#include "jemanager/service_keys.h"
#include "jemanager/property_bag.h"
#include "jserver/instance.h"
#include "jserver/scope.h"
#include "jewidgets/vis_helpers.h"
#include "jkit_testing/log_capture.h"
#include "prefs/j_app_pref.h"

namespace {

using CoreTest::CameraScene;
using JEditor::CamSelDataHandler;
using Vec3 = Maths::Vec3<float>;

// A failure is reported at these lines and not at the caller's, so the text in `what` is what
// tells which check failed. The tolerance is absolute and applies to each axis separately.
void expectNear(const Vec3& at, const Vec3& expected, const char* what) {
  EXPECT_NEAR(at.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(at.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(at.z, expected.z, 1e-4f) << what;
}

// Measures the camera's group against the zone's root rather than its direct parent, so the result
// stays comparable when the camera hangs under another moved group.
Vec3 zonePosition(const J::Camera& camera) {
  const J::Group group = camera.group();
  return group.position(group.zone().root());
}

class CameraSelect : public CameraScene {
 protected:
  JEditor::HistoryManager& history() { return *front_.historyManager(); }
  QString activeName() { return nameOf(tool_->activeCamera()); }
  CamSelDataHandler& handler() { return CamSelDataHandler::instance(); }
};

// The expected order puts the cellar's camera before the hall's two, although the fixture creates
// the hall first.
TEST_F(CameraSelect, StepsZoneByZoneWithTheWrapAndWithinTheZone) {
  tool_->setCamera(door_, true, false);
  QStringList order;
  for (const J::Camera& camera : tool_->cameraOrder().cameras()) order.append(nameOf(camera));
  EXPECT_EQ(order, (QStringList{"stairs", "door", "window"}));

  struct Step {
    J::Camera from;
    bool next;
    bool inZone;
    const char* expected;
  };
  // From window, "next" leaves the hall and wraps round to stairs, while "next in zone" wraps to
  // door. The cellar has one camera, so a step within that zone gives stairs again in both
  // directions.
  const std::vector<Step> steps = {
      {door_, true, false, "window"},   {window_, true, false, "stairs"}, {stairs_, false, false, "window"},
      {door_, false, false, "stairs"},  {door_, true, true, "window"},    {window_, true, true, "door"},
      {door_, false, true, "window"},   {stairs_, true, true, "stairs"},  {stairs_, false, true, "stairs"},
  };
  for (const Step& step : steps) {
    // Each row starts from its own camera, so a wrong step in one row cannot spoil the rows after
    // it.
    tool_->setCamera(step.from, true, false);
    tool_->step(step.next, step.inZone);
    EXPECT_EQ(nameOf(tool_->referenceCamera()), step.expected)
        << "from " << nameOf(step.from).toStdString() << (step.next ? " next" : " previous")
        << (step.inZone ? " in zone" : "");
  }
}

// An order holding a single camera answers with an invalid camera, even within the zone. That
// differs from stairs in the test above, which is alone in its zone but not in the order, and
// steps to itself.
TEST_F(CameraSelect, OneCameraInAllHasNothingToStepTo) {
  JEditor::CameraOrder order;
  order.insert(stairs_);
  for (const bool next : {true, false}) {
    for (const bool inZone : {true, false}) EXPECT_FALSE(order.step(stairs_, next, inZone).valid());
  }
  EXPECT_FALSE(order.step(door_, true, false).valid()) << "a camera that is not in the order";
}

TEST_F(CameraSelect, TheLockDropsTheCopyAndShowsTheReferenceAndUnlockingCopiesItsPlace) {
  // The lens values are set before the copy is made, so the checks below show that they were
  // carried over from the reference.
  door_.setFrontClip(0.5f);
  door_.setFarClip(321.0f);
  door_.setFrustumScreen(Maths::Box2<float>(-0.4f, -0.3f, 0.4f, 0.3f));
  QSignalSpy locks(tool_.get(), &JEditor::CameraSelect::cameraLockChanged);
  QSignalSpy actives(tool_.get(), &JEditor::CameraSelect::activeCameraChanged);

  tool_->setCamera(door_, false, false);
  const J::Camera copy = tool_->activeCamera();
  ASSERT_TRUE(copy.valid());
  EXPECT_NE(copy, door_);
  EXPECT_EQ(tool_->referenceCamera(), door_);
  EXPECT_FALSE(tool_->locked());
  // The copy stands in a group of its own directly under the zone's root, not inside the
  // reference's group, so moving the one does not move the other.
  EXPECT_EQ(copy.group().parent(), hall_.root());
  EXPECT_FALSE(copy.isPersistent()) << "no database stores the copy";
  EXPECT_FALSE(copy.group().isPersistent());
  expectNear(zonePosition(copy), Vec3(1.0f, 2.0f, 3.0f), "the copy at the reference's place");
  EXPECT_FLOAT_EQ(copy.frontClip(), 0.5f);
  EXPECT_FLOAT_EQ(copy.farClip(), 321.0f);
  EXPECT_FLOAT_EQ(copy.frustumScreen().x1, 0.4f);
  EXPECT_FLOAT_EQ(copy.frustumScreen().y0, -0.3f);
  ASSERT_GE(actives.size(), 2);
  // Making a copy emits at least two changes: first an invalid camera, then the copy. The last two
  // entries are checked because other changes may come before them.
  EXPECT_FALSE(actives.at(actives.size() - 2).at(0).value<J::Camera>().valid()) << "the screen drops its camera first";
  EXPECT_EQ(actives.last().at(0).value<J::Camera>(), copy);

  action("acLock")->setChecked(true);
  // The handle does not keep the camera alive: it turns invalid once the tool destroys the copy,
  // which is how the test sees the destruction.
  EXPECT_FALSE(copy.valid()) << "the copy is destroyed";
  EXPECT_EQ(tool_->activeCamera(), door_);
  EXPECT_TRUE(tool_->locked());
  ASSERT_EQ(locks.size(), 1);
  EXPECT_TRUE(locks.at(0).at(0).toBool());

  // The reference moves while the view is locked, so a new copy that reused the first copy's place
  // would still stand at (1, 2, 3) and fail below.
  door_.group().setPosition(Vec3(7.0f, 0.0f, -1.0f));
  action("acLock")->setChecked(false);
  const J::Camera second = tool_->activeCamera();
  EXPECT_NE(second, door_);
  expectNear(zonePosition(second), Vec3(7.0f, 0.0f, -1.0f), "a new copy at the reference's current place");
  EXPECT_FALSE(locks.last().at(0).toBool());
}

TEST_F(CameraSelect, TheLockActionShowsTheLockACameraIsSetWithAndTogglingKeepsOneCopy) {
  QAction* lock = action("acLock");
  // Copies are counted as extra groups under the hall's root, which also catches a leftover copy
  // that the tool no longer refers to.
  const auto groupsUnderTheRoot = [this] { return hall_.root().children().size(); };
  tool_->setCamera(window_, true, false);
  // The baseline is taken while locked, when no copy exists.
  const auto placed = groupsUnderTheRoot();
  EXPECT_TRUE(lock->isChecked());

  // The last argument records the change in the history, which the undo below depends on.
  tool_->setCamera(door_, false, true);
  EXPECT_FALSE(lock->isChecked());
  EXPECT_NE(tool_->activeCamera(), door_);
  EXPECT_EQ(groupsUnderTheRoot(), placed + 1) << "one copy";
  // The action is already unchecked, so setChecked(false) would emit nothing. The signal is
  // emitted directly to make the tool handle a repeated unlock.
  emit lock->toggled(false);
  EXPECT_EQ(groupsUnderTheRoot(), placed + 1) << "unlocking what is unlocked makes no second copy";

  history().undo();
  EXPECT_TRUE(lock->isChecked()) << "the undone change's lock";
  EXPECT_EQ(tool_->activeCamera(), window_);
  history().redo();
  EXPECT_FALSE(lock->isChecked()) << "the redone change's lock";
  EXPECT_EQ(groupsUnderTheRoot(), placed + 1);

  // Toggling goes from unlocked to locked and back, so the group count falls to the baseline and
  // then rises by one again.
  lock->toggle();
  EXPECT_EQ(tool_->activeCamera(), door_);
  EXPECT_EQ(groupsUnderTheRoot(), placed);
  lock->toggle();
  EXPECT_EQ(groupsUnderTheRoot(), placed + 1);
  tool_->setCamera(window_, true, false);
  EXPECT_TRUE(lock->isChecked());
  EXPECT_EQ(groupsUnderTheRoot(), placed) << "every copy went";
}

// The residency is asked for by the test and not by the tool, so the tool's clean-up must not take
// it away from groups that share a parent with what it removes.
TEST_F(CameraSelect, DroppingTheCopyOrTheCameraLightKeepsTheResidencyOthersAskedForBelowIt) {
  J::Group doorGroup = door_.group();
  ASSERT_EQ(doorGroup.adviseResidency(J::Object::kKeepResident, J::Object::kThisObject, nullptr), 0u);
  tool_->setCamera(door_, false, false);
  // Locking drops the copy that stood beside doorGroup under the hall's root.
  tool_->setCamera(door_, true, false);
  EXPECT_TRUE(doorGroup.heldResident()) << "a group under the root the copy stood in";

  // The mount lies below the camera's own group, so switching the light on and off is tested
  // against a group deeper in that branch.
  J::Group mount = J::Group::create("mount", doorGroup, database_);
  ASSERT_EQ(mount.adviseResidency(J::Object::kKeepResident, J::Object::kThisObject, nullptr), 0u);
  tool_->setCameraLight(true);
  tool_->setCameraLight(false);
  EXPECT_TRUE(mount.heldResident()) << "a group under the camera's group the light stood in";
}

TEST_F(CameraSelect, AZoneCameraSitsAtTheHeavyBoxCentreWithItsFarClipFromTheDepth) {
  // Starts from a real reference, so that the move to a zone has one to drop and emits exactly one
  // reference change.
  tool_->setCamera(door_, true, false);
  QSignalSpy references(tool_.get(), &JEditor::CameraSelect::referenceCameraChanged);
  QSignalSpy zones(tool_.get(), &JEditor::CameraSelect::cameraZoneChanged);
  tool_->setZone(hall_, false);
  const J::Camera camera = tool_->activeCamera();
  ASSERT_TRUE(camera.valid());
  EXPECT_TRUE(nameOf(camera).isEmpty());
  EXPECT_FALSE(camera.isPersistent()) << "no database stores a zone camera";
  EXPECT_FALSE(camera.group().isPersistent());
  EXPECT_FALSE(tool_->referenceCamera().valid());
  ASSERT_EQ(references.size(), 1);
  EXPECT_FALSE(references.at(0).at(0).value<J::Camera>().valid());
  // The block spans (2, 0, -4) to (6, 2, 6), and door at (1, 2, 3) widens it to x = 1. That gives
  // x 1 to 6, y 0 to 2 and z -4 to 6, so the centre is (3.5, 1, 1) and the depth 10.
  const Maths::Box3f box = JEditor::VisHelpers::heavyBox(hall_);
  ASSERT_FLOAT_EQ(box.max.z - box.min.z, 10.0f);
  // The block and the two cameras of the hall.
  expectNear(zonePosition(camera), Vec3(3.5f, 1.0f, 1.0f), "the heavy box's centre");
  EXPECT_FLOAT_EQ(camera.farClip(), 200.0f) << "20 times the depth of 10";
  EXPECT_EQ(tool_->lastZone(), hall_);

  tool_->setZone(cellar_, false);
  EXPECT_FALSE(camera.valid()) << "the first zone camera went";
  // The cellar holds a single camera, so its box has no depth. Twenty times zero would give a far
  // clip of 0, and the expected 200 shows that a fallback is used instead.
  EXPECT_FLOAT_EQ(tool_->activeCamera().farClip(), 200.0f) << "no depth";
  EXPECT_EQ(tool_->lastZone(), cellar_);
  ASSERT_FALSE(zones.isEmpty());
  EXPECT_EQ(zones.last().at(0).value<J::Zone>(), cellar_);
  EXPECT_EQ(references.size(), 1) << "no reference to drop the second time";

  // Far clip from a deeper box: the block's depth doubled.
  J::Group deeper = J::Group::create("deepGroup", hall_.root(), database_);
  // Shifted by 10, the second block reaches from z = 6 to z = 16. The hall's box then runs from -4
  // to 16, a depth of 20, and 20 times that is 400.
  deeper.setPosition(Vec3(0.0f, 0.0f, 10.0f));
  // Takes the geometry of the hall's first instance, so the two blocks differ in place but not in
  // size.
  J::Instance::create("deep", J::Instance::cast(hall_.root().instances().at(0)).geom(), deeper, database_);
  tool_->setZone(hall_, false);
  EXPECT_FLOAT_EQ(tool_->activeCamera().farClip(), 400.0f);
}

TEST_F(CameraSelect, AttachingMovesOnlyATemporaryCameraAndKeepsItsPlace) {
  J::Group rig = J::Group::create("rig", hall_.root(), database_);
  // The rig is moved off the origin so that keeping the zone position takes a real change: under
  // the rig the copy's own x has to become 1 - 10 = -9.
  rig.setPosition(Vec3(10.0f, 0.0f, 0.0f));
  tool_->setCamera(door_, false, false);
  const J::Camera copy = tool_->activeCamera();
  tool_->attachCamera(rig);
  EXPECT_EQ(copy.group().parent(), rig);
  expectNear(zonePosition(copy), Vec3(1.0f, 2.0f, 3.0f), "the same place in zone terms");
  // An invalid group means no special parent, and the copy goes back under the zone's root.
  tool_->attachCamera(J::Group());
  EXPECT_EQ(copy.group().parent(), hall_.root());

  tool_->setCamera(door_, true, false);
  tool_->attachCamera(rig);
  EXPECT_EQ(door_.group().parent(), hall_.root()) << "the reference itself is never moved";
}

TEST_F(CameraSelect, TheScopeFollowsTheActiveCameraAndTheRadiusPreference) {
  JEditor::JAppPref& prefs = JEditor::JAppPref::instance();
  // The preferences are one shared instance, so the old radius is kept here and put back below
  // before other tests can see the change.
  const unsigned int radius = prefs.scopeRadius();
  EXPECT_FALSE(tool_->scope().valid());
  tool_->setCamera(stairs_, true, false);
  const J::Scope first = tool_->scope();
  ASSERT_TRUE(first.valid());
  EXPECT_EQ(first.zones().size(), 1u);
  // Stairs stands in the cellar, and that is the one zone the scope holds.
  EXPECT_EQ(J::Zone::cast(first.zones().at(0)), cellar_);
  prefs.setScopeRadius(radius + 3);
  EXPECT_EQ(tool_->scopeRadius(), radius + 3);
  EXPECT_TRUE(tool_->scope().valid());
  // A change of the radius replaces the scope object, so a handle taken earlier no longer equals
  // the tool's scope.
  EXPECT_NE(tool_->scope(), first) << "a new scope of the new radius";
  prefs.setScopeRadius(radius);
  tool_->clear();
  EXPECT_FALSE(tool_->scope().valid());
}

TEST_F(CameraSelect, CameraAndZoneChangesUndoAndRedoThroughTheHistory) {
  // Sets the lock up front, before any camera is chosen and before the history is counted.
  action("acLock")->setChecked(true);
  tool_->setCamera(door_, true, true);
  EXPECT_EQ(history().undoCount(), 0) << "nothing to go back to";
  tool_->setCamera(window_, true, true);
  ASSERT_EQ(history().undoCount(), 1);
  EXPECT_EQ(history().undoItem(0)->undoText(), "Camera Change");
  EXPECT_EQ(history().undoItem(0)->redoText(), "Camera Change");
  // Only the lock differs from the current state. The view changes to a copy, but the history
  // compares cameras and adds no step.
  tool_->setCamera(window_, false, true);
  EXPECT_EQ(history().undoCount(), 1) << "the same camera adds no item";
  EXPECT_NE(tool_->activeCamera(), window_) << "but the copy is made again";
  tool_->setZone(cellar_, true);
  ASSERT_EQ(history().undoCount(), 2);

  // The recorded states are door, window and cellar. Two undos walk back to door and two redos
  // walk forward to the cellar, and the final counts of 2 and 0 show that replaying a step does
  // not record a new one.
  history().undo();
  EXPECT_EQ(tool_->referenceCamera(), window_);
  history().undo();
  EXPECT_EQ(tool_->activeCamera(), door_);
  history().redo();
  EXPECT_EQ(tool_->referenceCamera(), window_);
  history().redo();
  EXPECT_FALSE(tool_->referenceCamera().valid());
  EXPECT_EQ(tool_->activeCamera().group().zone(), cellar_);
  EXPECT_EQ(history().undoCount(), 2);
  EXPECT_EQ(history().redoCount(), 0);

  // A zone change undone comes back at the zone's centre, not where the camera was moved to.
  tool_->setZone(hall_, true);
  // Moves the hall's camera well away from the centre at x = 3.5, so that a return to the moved
  // place could not pass for the recorded zone's centre.
  tool_->activeCamera().group().setPosition(Vec3(50.0f, 0.0f, 0.0f), hall_.root());
  tool_->setCamera(stairs_, true, true);
  history().undo();
  expectNear(zonePosition(tool_->activeCamera()), Vec3(3.5f, 1.0f, 1.0f), "the recorded zone's centre");
}

TEST_F(CameraSelect, ASnapshotWhoseObjectIsGoneDoesNothing) {
  J::Camera doomed = placeCamera("doomed", hall_.root(), Vec3(0.0f, 0.0f, 0.0f));
  // The snapshots are built and applied without the tool. The spies show that apply() asks for the
  // change by signal, leaving the work to whoever is connected.
  JEditor::CameraChangeData camera(doomed, true);
  JEditor::CameraChangeData zone(cellar_);
  EXPECT_EQ(camera.conceptName(), "JtCameraInstance$doomed");
  EXPECT_TRUE(zone.isZone());
  QSignalSpy cameras(&camera, &JEditor::CameraChangeData::setCamera);
  QSignalSpy zones(&zone, &JEditor::CameraChangeData::setZone);
  camera.apply();
  zone.apply();
  ASSERT_EQ(cameras.size(), 1);
  // Argument 1 is the lock the snapshot was made with, and argument 2 says whether to record
  // history.
  EXPECT_TRUE(cameras.at(0).at(1).toBool());
  EXPECT_FALSE(cameras.at(0).at(2).toBool()) << "no history on undo";
  ASSERT_EQ(zones.size(), 1);
  // The snapshot outlives its camera here. A second apply() must notice that and stay silent, so
  // the spy's count remains 1.
  doomed.destroy();
  camera.apply();
  EXPECT_EQ(cameras.size(), 1);
}

TEST_F(CameraSelect, ACameraThatGoesWhileViewedThroughLeavesTheViewInItsZone) {
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock ? "locked" : "a copy");
    tool_->setCamera(door_, lock, false);
    // The signal is sent by hand and nothing is destroyed. So door_ stays valid: its zone can
    // still be asked for below, and the second pass of the loop can use it again.
    emit data_->objectLifetime(window_, false);
    EXPECT_EQ(tool_->referenceCamera(), door_) << "another camera going changes nothing";
    const int steps = history().undoCount();
    emit data_->objectLifetime(door_, false);
    EXPECT_FALSE(tool_->referenceCamera().valid());
    ASSERT_TRUE(tool_->activeCamera().valid());
    EXPECT_NE(tool_->activeCamera(), door_);
    EXPECT_EQ(tool_->activeCamera().group().zone(), door_.group().zone()) << "the camera's zone";
    // The tool moves the view to a zone camera without recording it, since a step of its own would
    // come on top of the one for the deletion.
    EXPECT_EQ(history().undoCount(), steps) << "the deletion is the step";
  }
}

TEST_F(CameraSelect, OtherUsersOfTheCamerasAndTheirPlaces) {
  tool_->setCamera(door_, false, false);
  struct Asked {
    J::Object object;
    QStringList expected;
  };
  // Door is reported although the view goes through its copy, because it is still the reference.
  // The place message goes to the copy's group and to the zone around it, while the other zone and
  // an unused camera get no entry.
  const std::vector<Asked> asked = {
      {door_, {"This camera is being used to view the scene"}},
      {tool_->activeCamera().group(), {"The viewing camera is attached to this Zone/Group"}},
      {hall_, {"The viewing camera is attached to this Zone/Group"}},
      {cellar_, {}},
      {window_, {}},
  };
  for (const Asked& one : asked) {
    QStringList users;
    // The listeners add their lines to `users` during the emit, so the list can be compared
    // straight afterwards.
    emit data_->listObjectOtherUsers(one.object, users);
    EXPECT_EQ(users, one.expected) << nameOf(one.object).toStdString();
  }
}

TEST_F(CameraSelect, KeepsTheZoneCameraAndRestoresIt) {
  tool_->setZone(hall_, false);
  tool_->activeCamera().group().setPosition(Vec3(3.0f, 3.0f, 3.0f), hall_.root());
  // The place that gets stored is the tracked one, so the move is announced through the data
  // tool's signal before the block is written.
  emit data_->objectChanged(tool_->activeCamera().group());
  const Utils::Ref<JEditor::PropertyBag> block = handler().write();
  bool flag = false;
  QString text;
  // The get calls return whether the key was there and put the value in the second argument, so
  // both halves are needed: a missing key and a false flag each fail.
  EXPECT_TRUE(block->getBool("HaveCamera", flag) && flag);
  EXPECT_TRUE(block->getBool("ZoneCamera", flag) && flag);
  EXPECT_TRUE(block->getString("Name", text) && text == "hall");
  EXPECT_TRUE(block->getString("LocZone", text) && text == "hall");
  float x = 0.0f;
  EXPECT_TRUE(block->getFloat("LocPosX", x) && x == 3.0f) << "the tracked group's move is kept";

  tool_->clear();
  EXPECT_FALSE(tool_->activeCamera().valid());
  // Reading only fills the handler. The camera itself comes back with restoreFromProject(), so the
  // two calls are needed in this order.
  handler().read(block);
  tool_->restoreFromProject();
  ASSERT_TRUE(tool_->activeCamera().valid());
  EXPECT_FALSE(tool_->referenceCamera().valid());
  expectNear(zonePosition(tool_->activeCamera()), Vec3(3.0f, 3.0f, 3.0f), "the stored place");
}

TEST_F(CameraSelect, KeepsLockedAndUnlockedCamerasWithTheirPlaceAndTheLight) {
  tool_->setCamera(window_, true, false);
  Utils::Ref<JEditor::PropertyBag> block = handler().write();
  QString text;
  // A locked view stands where its reference stands, so the camera's name is enough to restore it.
  EXPECT_FALSE(block->getString("LocZone", text)) << "a locked camera keeps no place";
  tool_->clear();
  handler().read(block);
  tool_->restoreFromProject();
  EXPECT_EQ(tool_->activeCamera(), window_);
  EXPECT_TRUE(tool_->locked());

  tool_->setCamera(door_, false, false);
  tool_->setCameraLight(true);
  J::Group moved = tool_->activeCamera().group();
  moved.setPosition(Vec3(-2.0f, 4.0f, 8.0f), hall_.root());
  emit data_->objectChanged(moved);
  block = handler().write();
  // The flag starts as true, so finding it false afterwards proves that the block really held
  // false.
  bool flag = true;
  EXPECT_TRUE(block->getBool("LockToReference", flag) && !flag);
  EXPECT_TRUE(block->getBool("HaveCameraLight", flag) && flag);
  tool_->clear();
  // clear() switches the light off too, so the light seen after the restore must come from the
  // block.
  EXPECT_FALSE(tool_->cameraLight());
  handler().read(block);
  tool_->restoreFromProject();
  EXPECT_EQ(tool_->referenceCamera(), door_);
  ASSERT_TRUE(tool_->activeCamera().valid());
  EXPECT_NE(tool_->activeCamera(), door_);
  EXPECT_FALSE(tool_->locked());
  expectNear(zonePosition(tool_->activeCamera()), Vec3(-2.0f, 4.0f, 8.0f), "the stored place");
  EXPECT_TRUE(tool_->cameraLight());
  EXPECT_TRUE(tool_->light().exists());
}

TEST_F(CameraSelect, AStoredCameraThatIsGoneIsWarnedOfAndNothingIsStored) {
  struct Gone {
    bool zone;
    const char* warning;
  };
  // Covers both kinds of stored name. The camera case is locked and so needs no place, while the
  // zone case gets a complete, valid one, which leaves the missing object as the one reason to
  // fail.
  for (const Gone& gone : {Gone{true, "Failed to find saved Zone 'gone' for camera."},
                           Gone{false, "Failed to find saved Camera 'gone'."}}) {
    Utils::Ref<JEditor::PropertyBag> block = JEditor::PropertyBag::create();
    block->setBool("HaveCamera", true);
    block->setBool("ZoneCamera", gone.zone);
    block->setBool("LockToReference", !gone.zone);
    block->setString("Name", "gone");
    if (gone.zone) {
      block->setString("LocZone", "gone");
      for (const char* key : {"LocPosX", "LocPosY", "LocPosZ", "LocOriX", "LocOriY", "LocOriZ"}) block->setFloat(key, 0.0f);
      block->setFloat("LocOriW", 1.0f);
    }
    handler().read(block);
    // A new capture for each case keeps the first case's warning from satisfying the second.
    JkitTesting::LogCapture log;
    tool_->restoreFromProject();
    EXPECT_TRUE(log.warningMentions(gone.warning)) << gone.warning;
    EXPECT_TRUE(log.warningMentions("JECore")) << "in the core plug-in's category";
    EXPECT_FALSE(tool_->activeCamera().valid());
    // A failed restore leaves the stored choice as it was, so the name is still there to be
    // written with the project.
    EXPECT_TRUE(handler().haveCamera()) << "the restore stored nothing";
    EXPECT_EQ(handler().cameraName(), "gone");
  }
}

TEST_F(CameraSelect, ABlockWhosePlaceDoesNotParseIsRefusedAndTheNextReads) {
  struct Bad {
    const char* key;
    const char* value;
  };
  // The four cases are text that is no number, a number too large for a float, an orientation
  // whose four parts are all 0 and so has no length, and an empty value.
  const std::vector<Bad> bad = {{"LocPosX", "abc"}, {"LocPosZ", "1e999"}, {"LocOriW", "0"}, {"LocOriY", ""}};
  for (const Bad& one : bad) {
    Utils::Ref<JEditor::PropertyBag> block = JEditor::PropertyBag::create();
    block->setBool("HaveCamera", true);
    block->setBool("ZoneCamera", false);
    block->setBool("LockToReference", false);
    block->setString("Name", "door");
    block->setString("LocZone", "hall");
    for (const char* key : {"LocPosX", "LocPosY", "LocPosZ", "LocOriX", "LocOriY", "LocOriZ"}) block->setFloat(key, 0.0f);
    block->setFloat("LocOriW", 1.0f);
    // Overwrites one entry of an otherwise valid block, so the refusal can be traced to that key
    // alone.
    block->setString(one.key, one.value);
    JkitTesting::LogCapture log;
    handler().read(block);
    EXPECT_TRUE(log.errorMentions("The stored camera 'door' has no valid place")) << one.key << "=" << one.value;
    EXPECT_FALSE(handler().haveCamera()) << one.key << "=" << one.value;
    tool_->restoreFromProject();
    EXPECT_FALSE(tool_->activeCamera().valid());

    // Index 6 is the last letter of the key, for example 'W' in "LocOriW". W gets 1 back and any
    // other key gets 0.5, so the orientation has a length again in every case.
    block->setFloat(one.key, one.key[6] == 'W' ? 1.0f : 0.5f);
    handler().read(block);
    EXPECT_TRUE(handler().haveCamera()) << "a good block reads after a bad one";
  }
}

// A block of another plug-in, read with the project.
class OtherDataHandler : public JEditor::ProjectDataHandler {
 public:
  // The name has to match the name of the block pushed into the project below, since that is how
  // the block finds its handler.
  QString name() override { return QStringLiteral("vesk/test/other"); }
  void read(const Utils::Ref<JEditor::PropertyBag>& data) override { data->getString("k", value); }
  Utils::Ref<JEditor::PropertyBag> write() override { return JEditor::PropertyBag::create(); }
  void clear() override {}

  QString value;
};

TEST_F(CameraSelect, AProjectFilesMalformedBlockIsRefusedAndTheRestOfTheProjectReads) {
  OtherDataHandler other;
  front_.pluginManager()->registerBuilder(&other);
  JEditor::ProjectContent content;
  content.name = QStringLiteral("Cameras");
  Utils::Ref<JEditor::PropertyBag> cameras = JEditor::PropertyBag::create();
  cameras->setString("HaveCamera", "yes");
  cameras->setString("ZoneCamera", "yes");
  cameras->setString("Name", "hall");
  cameras->setString("LocZone", "hall");
  // Every value parses as a number, so it is the orientation of (0, 0, 0, 0) that makes the place
  // invalid and not the text.
  for (const char* key : {"LocPosX", "LocPosY", "LocPosZ", "LocOriX", "LocOriY", "LocOriZ", "LocOriW"}) {
    cameras->setString(key, "0");
  }
  content.data.push_back({-1, QString::fromUtf8(CamSelDataHandler::kBlockName), cameras});
  Utils::Ref<JEditor::PropertyBag> kept = JEditor::PropertyBag::create();
  kept->setString("k", "kept");
  // The good block is placed after the malformed one, so reading it shows that the refusal did not
  // stop the rest of the project.
  content.data.push_back({-1, QStringLiteral("vesk/test/other"), kept});
  const QString project = QString::fromStdString(folder_.file("cameras.jep"));
  ASSERT_GT(JEditor::writeProjectContent(project, content), 0);
  const QString base = QString::fromStdString(folder_.file("base.j"));
  // Creates an empty file so that the base path set next points at something that exists. The
  // temporary QFile closes it again at the end of the statement.
  QFile(base).open(QIODevice::WriteOnly);
  JEditor::BaseJPref::instance().setBaseJPath(base);

  JkitTesting::LogCapture log;
  // The file name is queued before the slot runs, because opening a project asks for it.
  prompter_.answerNames({project});
  // The slot is called by its name, and invokeMethod() returns false if there is no such slot, so
  // a renamed slot fails here and not in the checks below.
  ASSERT_TRUE(QMetaObject::invokeMethod(front_.fileManager().get(), "onOpenActivated"));
  ASSERT_NE(front_.fileManager()->project(), nullptr);
  EXPECT_TRUE(log.errorMentions("The stored camera 'hall' has no valid place")) << "an orientation of zero length";
  EXPECT_EQ(other.value, "kept");
  auto* stored = dynamic_cast<JEditor::ProjectDataHandler*>(front_.pluginManager()->findBuilder(
      QString::fromUtf8(JEditor::TypeKey::kProjectDataHandler), QString::fromUtf8(CamSelDataHandler::kBlockName)));
  ASSERT_NE(stored, nullptr);
  // Starts as true so that the false below has to come from the written block.
  bool haveCamera = true;
  EXPECT_TRUE(stored->write()->getBool("HaveCamera", haveCamera));
  EXPECT_FALSE(haveCamera) << "no camera is stored";
}

}  // namespace
