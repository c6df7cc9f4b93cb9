// Cameras in the scene-data tree over the sample database: the row's view entry against the camera
// selection's camera and lock, the MaxScript lines, the snapshot over a table of writes at the tolerance's
// edges, copies and new cameras in the database the user chose, a new group with a camera at a pick as one
// undo step, and a camera deleted, or its deletion redone, while the screens look through it and it is
// marked.
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <functional>

#include "camera/camera_builder.h"
#include "camera/camera_data.h"
#include "jejwidgets/database_pr.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/camera_select.h"
#include "jewidgets/j_camera_helpers.h"
#include "jserver/camera.h"
#include "jserver/camera_layer.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Vec3 = Maths::Vec3<float>;

// Runs the camera builder over the sample scene and checks what its actions leave in the database,
// the camera selection, the undo history and the marks. The builder's dialogs wait for an answer,
// so a test gives prompter_ its answer before the call that asks. A form with both a group and an
// instance name has two fields called "edtName_", and this helper reaches the right one through
// the NamePR around it. After an undo or a redo, objects are mostly looked up again by name
// instead of through handles taken earlier.
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

class CameraObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(cameras_);
  }
  void TearDown() override {
    // Let go before the base tears down, so that this fixture does not keep the camera selection
    // alive beyond it.
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }

  JEditor::CameraBuilder& builder() { return JEditor::CameraBuilder::instance(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  static J::Camera camera(const char* name) { return J::Camera::find(name); }

  // The view entry of the camera's menu, its enabled state kept as the menu had it.
  struct ViewEntry {
    bool found = false;
    bool enabled = false;
    bool afterSeparator = false;
  };
  // The menu, the tree item and the holder live until this method returns, and the actions with
  // them. A test that wants to trigger the entry therefore passes a function to run in here; what
  // comes back are plain flags.
  ViewEntry viewEntryOf(const J::Camera& shown, const std::function<void(QAction&)>& use = {}) {
    QMenu menu;
    const Utils::Ref<JEditor::TreeItem> item = builder().createConceptItem(shown);
    const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
    ViewEntry entry;
    const QList<QAction*> actions = menu.actions();
    for (int index = 0; index < actions.size(); ++index) {
      if (actions[index]->text() != "View through this Camera") continue;
      // Recorded before the entry is used, since triggering it can change its state. The index
      // check comes first because the first action has none before it.
      entry = {true, actions[index]->isEnabled(), index > 0 && actions[index - 1]->isSeparator()};
      if (use) use(*actions[index]);
    }
    return entry;
  }

  // The prerequisite dialog accepts with the name and, when given, the database.
  void answer(const QString& name, const J::Database& database = J::Database()) {
    // The name and the database are captured by value because the form is answered later, after
    // this method has returned.
    prompter_->answerForm([name, database](QDialog& form) {
      if (auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtName_"))) edit->setText(name);
      // Without a valid database the form keeps its own choice.
      if (database.valid()) form.findChild<DatabasePR*>()->setDatabase(database);
      form.accept();
      return int(QDialog::Accepted);
    });
  }

  Utils::Ref<JEditor::CameraSelect> cameras_;
};

TEST_F(CameraObjects, TheViewEntryIsOffOnlyWhileTheViewIsLockedToThisCamera) {
  ASSERT_TRUE(openSample().valid());
  const J::Camera own = camera("camera");
  const J::Camera other = J::Camera::create("other", group("plinth"), J::Database::find(group("plinth")));
  ASSERT_TRUE(own.valid() && other.valid());
  struct Case {
    const char* what;
    J::Camera viewed;
    bool lock;
    bool enabled;
  };
  // Both the lock and the camera count: unlocked, the view shows a copy, so the entry stays on
  // even though this camera is the reference.
  const Case cases[] = {
      {"locked to this camera", own, true, false},
      {"a copy of this camera", own, false, true},
      {"locked to another camera", other, true, true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    cameras_->setCamera(one.viewed, one.lock, false);
    ASSERT_EQ(cameras_->locked(), one.lock);
    const ViewEntry entry = viewEntryOf(own);
    ASSERT_TRUE(entry.found);
    EXPECT_TRUE(entry.afterSeparator);
    EXPECT_EQ(entry.enabled, one.enabled);
  }
}

TEST_F(CameraObjects, ViewingThroughACameraKeepsTheLockAndIsOneUndoStep) {
  ASSERT_TRUE(openSample().valid());
  const J::Camera own = camera("camera");
  const J::Camera other = J::Camera::create("other", group("plinth"), J::Database::find(group("plinth")));
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock ? "locked" : "unlocked");
    cameras_->setCamera(other, lock, false);
    // Counted after the view was put on the other camera, so that the trigger's step is the one
    // measured.
    const int steps = history().undoCount();
    viewEntryOf(own, [](QAction& view) { view.trigger(); });
    EXPECT_EQ(cameras_->referenceCamera(), own);
    EXPECT_EQ(cameras_->locked(), lock);
    // The comparison's result has to equal the lock: true for the camera itself when locked, false
    // for the copy when not.
    EXPECT_EQ(cameras_->activeCamera() == own, lock) << "locked shows the camera itself, else a copy";
    EXPECT_EQ(history().undoCount(), steps + 1);
    history().undo();
    EXPECT_EQ(cameras_->referenceCamera(), other);
  }
}

TEST_F(CameraObjects, MaxScriptWritesFourLinesTheManualClipFirst) {
  ASSERT_TRUE(openSample().valid());
  J::Camera made = J::Camera::create("wide", group("plinth"), J::Database::find(group("plinth")));
  made.setFrontClip(0.5f);
  made.setFarClip(250.0f);
  made.setFrustumScreen(Maths::Box2<float>(-0.5f, -0.25f, 0.5f, 0.25f));
  // Taken from the same helper so that the text of the number matches to the last digit; the check
  // against 90 below tests the value on its own: 2 * atan(0.5 / 0.5).
  const double fov = JEditor::JCameraHelpers::frustumToFov(made.frustumScreen(), 0.5f);
  EXPECT_EQ(builder().maxScript(made), (QStringList{"$wide.clipManually = true", "$wide.nearClip = 0.5",
                                                   "$wide.farClip = 250",
                                                   QStringLiteral("$wide.fov = %1").arg(fov)}));
  EXPECT_NEAR(fov, 90.0, 0.01) << "the window's width seen from the front plane";
  // With chained arg() calls, the number meant for %2 would also replace the %2 inside the name,
  // giving 'wide0.5'. The name also needs quotes in the script.
  made.rename("wide%2");
  EXPECT_EQ(builder().maxScript(made)[1], "$'wide%2'.nearClip = 0.5") << "a name's % is no place of the number";
  // The sample's clips are compared as text, but its field of view is covered by the line count
  // alone.
  const QStringList sample = builder().maxScript(camera("camera"));
  ASSERT_EQ(sample.size(), 4);
  EXPECT_EQ(sample[0], "$camera.clipManually = true");
  EXPECT_EQ(sample[1], "$camera.nearClip = 0.3");
  EXPECT_EQ(sample[2], "$camera.farClip = 100");
}

TEST_F(CameraObjects, TheSnapshotWritesWhatDiffersBeyondTheTolerance) {
  ASSERT_TRUE(openSample().valid());
  J::Camera shown = camera("camera");
  // Read once and used as the state to return to: each case changes the camera and before.write()
  // then puts it back.
  JEditor::CameraData before;
  before.read(shown, false);
  const Maths::Box2<float> window = shown.frustumScreen();
  struct Case {
    const char* what;
    std::function<void(J::Camera&)> change;
    bool written;
  };
  // Values are absolute or built from the window read above, so a change too small to be written
  // back does not add up with the next. A front clip left at 0.3005 and then set to 0.302 is still
  // 0.002 from the snapshot's 0.3.
  const Case cases[] = {
      {"nothing", [](J::Camera&) {}, false},
      {"front clip by 0.0005", [](J::Camera& c) { c.setFrontClip(0.3005f); }, false},
      {"front clip by 0.002", [](J::Camera& c) { c.setFrontClip(0.302f); }, true},
      {"far clip by 0.0005", [](J::Camera& c) { c.setFarClip(100.0005f); }, false},
      {"far clip by 1", [](J::Camera& c) { c.setFarClip(101.0f); }, true},
      {"one corner by 0.0005",
       [window](J::Camera& c) {
         c.setFrustumScreen(Maths::Box2<float>(window.x0, window.y0, window.x1 + 0.0005f, window.y1));
       },
       false},
      {"one corner by 0.002",
       [window](J::Camera& c) {
         c.setFrustumScreen(Maths::Box2<float>(window.x0, window.y0, window.x1, window.y1 + 0.002f));
       },
       true},
      {"the instance's visibility", [](J::Camera& c) { c.setVisible(!c.visible()); }, true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    one.change(shown);
    JEditor::CameraData changed;
    changed.read(shown, false);
    EXPECT_EQ(before.equals(changed), !one.written);
    // The result tells whether anything was written, and has to agree with equals(): both use the
    // same tolerance.
    EXPECT_EQ(before.write(shown, false), one.written);
    JEditor::CameraData after;
    after.read(shown, false);
    // Equal within the tolerance, not to the bit: after a change of 0.0005 the camera still holds
    // the changed value.
    EXPECT_TRUE(before.equals(after));
    EXPECT_FALSE(before.write(shown, false)) << "nothing left to write";
  }
}

TEST_F(CameraObjects, ANewCameraGoesIntoTheChosenDatabaseAndACopyTakesTheProperties) {
  // The items keep the order of this list: the sample is item 0 and base.j is item 1.
  openProject(writeProject("two.jep", {sampleDatabase(), path("base.j")}));
  ASSERT_EQ(handler().itemCount(), 2);
  const J::Database base = dynamic_cast<JEditor::JFileItem*>(handler().item(1).get())->database();
  const J::Database sample = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
  ASSERT_TRUE(base.valid() && sample.valid());

  // The second file is chosen on purpose, as a builder that took the first one regardless would
  // pass with the sample.
  answer("spare", base);
  // A null object asks for a new camera, and the group is where it goes.
  const J::Camera spare = J::Camera::cast(builder().createObject(J::Object(), group("plinth")));
  ASSERT_TRUE(spare.valid());
  EXPECT_EQ(spare.group(), group("plinth"));
  EXPECT_EQ(J::Database::find(spare), base) << "the file the user chose, not the first writable one";

  J::Camera original = camera("camera");
  // Moved away from the sample's 100, so that 42 in the copy can have come from this camera alone.
  original.setFarClip(42.0f);
  answer("camera2", sample);
  // An object to start from makes this a copy; with no group given it stays beside the original.
  const J::Camera copy = J::Camera::cast(builder().createObject(original, J::Object()));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("viewpoint")) << "the original's group without a group context";
  EXPECT_FLOAT_EQ(copy.farClip(), 42.0f);
  EXPECT_FLOAT_EQ(copy.frontClip(), original.frontClip());
  EXPECT_FLOAT_EQ(copy.frustumScreen().x1, original.frustumScreen().x1);

  answer("camera3", sample);
  const J::Camera moved = J::Camera::cast(builder().createObject(original, group("plinth")));
  ASSERT_TRUE(moved.valid());
  EXPECT_EQ(moved.group(), group("plinth")) << "a group context takes the copy";

  // A rejected form gives back an invalid handle, which callers have to check for.
  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(builder().createObject(J::Object(), group("plinth")).valid()) << "cancelled";
}

TEST_F(CameraObjects, APickMakesAGroupThenItsCameraAtItsOriginAsOneUndoStep) {
  ASSERT_TRUE(openSample().valid());
  J::RayInfo pick;
  pick.hit = true;
  pick.instance = instance("crate");
  pick.point = Vec3(1.0f, 0.5f, 2.0f);
  prompter_->answerForm([](QDialog& form) {
    nameEdit(form, "groupName_").setText("tripod");
    nameEdit(form, "instName_").setText("tripod camera");
    form.accept();
    return int(QDialog::Accepted);
  });
  QStringList announced;
  QObject::connect(tool(), &JEditor::JData::objectLifetime, [&announced](const J::Object& object, bool created) {
    // The signal reports deletions as well; those are left out, so the list holds creations in the
    // order they were made.
    if (created) announced.append(nameOf(object));
  });
  const int steps = history().undoCount();
  const J::Camera made = J::Camera::cast(builder().createAtPickPoint(pick, group("viewpoint")));
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(announced, (QStringList{"tripod", "tripod camera"})) << "the group first";
  const J::Group placed = made.group();
  EXPECT_EQ(nameOf(placed), "tripod");
  // Asked for relative to the zone's root, because the pick is a point in the scene and not an
  // offset from the group's parent.
  EXPECT_TRUE(placed.position(placed.zone().root()).equals(pick.point, 0.001f)) << "the group stands at the pick";
  EXPECT_EQ(history().undoCount(), steps + 1);
  // One undo has to remove the group and the camera together; a step for each would leave the
  // group behind.
  history().undo();
  EXPECT_FALSE(group("tripod").valid());
  EXPECT_FALSE(camera("tripod camera").valid());
  history().redo();
  ASSERT_TRUE(camera("tripod camera").valid());
  EXPECT_EQ(camera("tripod camera").group(), group("tripod"));

  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(builder().createAtPickPoint(pick, group("viewpoint")).valid()) << "cancelled";
  // Still the one step that the redo restored: a cancelled form adds nothing to the history.
  EXPECT_EQ(history().undoCount(), steps + 1);
}

TEST_F(CameraObjects, ACameraDeletedWhileViewedThroughAndMarkedLeavesNeither) {
  ASSERT_TRUE(openSample().valid());
  JEditor::VisManager& marks = *JEditor::getVisManager();
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock ? "locked" : "a copy");
    // Made anew in each round; the redo at the end of the round before has deleted its
    // predecessor, so the name is free.
    J::Camera doomed = J::Camera::create("doomed", group("plinth"), J::Database::find(group("plinth")));
    ASSERT_TRUE(doomed.valid());
    cameras_->setCamera(doomed, lock, false);
    // The mark is asked for on the group, and the assertion below makes sure that it reached the
    // camera inside.
    marks.visualise(true, 0, group("plinth"), false, true, false);
    ASSERT_TRUE(marks.findVisualiser(doomed));
    const J::Zone zone = group("plinth").zone();
    prompter_->answerForm([](QDialog& form) {
      form.accept();
      return int(QDialog::Accepted);
    });
    ASSERT_TRUE(tool()->deleteObject(doomed, 0, 1));
    EXPECT_FALSE(J::Camera::find("doomed").valid());
    // The handle is dead by now but still serves as the key to look up the mark.
    EXPECT_FALSE(marks.findVisualiser(doomed)) << "the mark went first";
    EXPECT_FALSE(cameras_->referenceCamera().valid());
    // The reference is empty while the active camera is not: the screens need a camera to draw
    // with, and it has to be in the zone the deleted one was in.
    ASSERT_TRUE(cameras_->activeCamera().valid()) << "the view falls back to its zone";
    EXPECT_EQ(cameras_->activeCamera().group().zone(), zone);

    history().undo();
    const J::Camera back = J::Camera::find("doomed");
    ASSERT_TRUE(back.valid());
    // The view and the mark are set again on the restored camera, so that the redo meets the same
    // situation as the first deletion.
    cameras_->setCamera(back, lock, false);
    marks.visualise(true, 0, back);
    // A redo replays the history without a new call to deleteObject(), so clearing the mark and
    // the view has to be part of what is replayed.
    history().redo();
    EXPECT_FALSE(J::Camera::find("doomed").valid());
    EXPECT_FALSE(marks.findVisualiser(back)) << "a redone deletion takes the mark too";
    EXPECT_FALSE(cameras_->referenceCamera().valid()) << "and the view falls back again";
    EXPECT_TRUE(cameras_->activeCamera().valid());
    // Takes the group's marks off with the flags that put them on, so the next round starts
    // unmarked.
    marks.visualise(false, 0, group("plinth"), false, true, false);
  }
}

TEST_F(CameraObjects, AGroupDeletedWithItsMarkedCameraTakesTheMarkerAndComesBackWhole) {
  ASSERT_TRUE(openSample().valid());
  JEditor::VisManager& marks = *JEditor::getVisManager();
  J::Group stand = J::Group::create("stand", group("plinth"), J::Database::find(group("plinth")));
  J::Camera::create("stand camera", stand, J::Database::find(stand));
  // The view is locked to a camera outside the doomed group, so the deletion has no reason to
  // touch it.
  cameras_->setCamera(camera("camera"), true, false);
  // The marker's group hangs under the camera's group, here "stand", and so lies inside what is
  // about to be deleted.
  marks.visualise(true, 0, camera("stand camera"));
  ASSERT_TRUE(marks.findVisualiser(camera("stand camera")));
  ASSERT_TRUE(tool()->deleteObject(stand));
  EXPECT_FALSE(group("stand").valid());
  EXPECT_FALSE(camera("stand camera").valid());
  EXPECT_FALSE(marks.findVisualiser(camera("stand camera")));
  EXPECT_EQ(cameras_->referenceCamera(), camera("camera")) << "a camera nobody looks through changes no view";
  history().undo();
  ASSERT_TRUE(camera("stand camera").valid());
  EXPECT_EQ(camera("stand camera").group(), group("stand"));
  // The marker has to be taken out before the deletion records the group; otherwise the undo would
  // bring its group back as a child of "stand", with no visualiser to own it.
  EXPECT_EQ(group("stand").children(0).size(), 0u) << "no marker group came back with it";
}

}  // namespace
}  // namespace JDataTest
