// The camera selection's controls over the database of two zones and three cameras: what is enabled and
// selected in each state, the popups, the status label, the selection dialog as one undo step and its box
// when there is no zone, properties and duplicate through the scene-data tool, the camera light, the camera
// paths, and the unplugging around a save of the project.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QTreeWidget>

#include "camera/cam_light_pref.h"
#include "camera/cam_light_pref_page.h"
#include "camera/camera_light.h"
#include "camera/camera_select_dlg_impl.h"
#include "camera_test_support.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jserver/animation.h"
#include "jserver/application.h"
#include "jserver/playback.h"

namespace {

using CoreTest::CameraScene;
using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

// The items keep their order, so comparing the list also checks the sorting and the place of the
// temporary entry.
QStringList itemsOf(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  return items;
}

// The entries of a popup as it shows, "*" after a checked one.
QStringList shownEntries(QMenu* popup) {
  // The popup brings its entries up to date on this signal, so it has to be sent before the
  // actions are read. Without it the list would show the state of the last opening.
  emit popup->aboutToShow();
  QStringList entries;
  for (QAction* entry : popup->actions()) entries.append(entry->text() + (entry->isChecked() ? "*" : ""));
  return entries;
}

// Finds the tool's widgets by object name. A renamed widget gives a null pointer here, so the
// names in the tests have to follow those in the tool bar.
class CameraControls : public CameraScene {
 protected:
  QComboBox* combo(const char* name) const { return tool_->toolBar()->findChild<QComboBox*>(QString::fromUtf8(name)); }
  QString status() const { return tool_->statusLabel()->text(); }
};

// Runs one tool through a table of states and checks the same controls in each. The actions fall
// into two sets: stepping and locking need a reference camera, while the light and duplicating
// only need an active one.
TEST_F(CameraControls, EnablingSelectionAndStatusFollowTheCameras) {
  // The fake handler reports scene.j as an open database file. Duplicate depends on it, as the end
  // of the test shows by closing the file.
  JDataTest::FakeJFileHandler files;
  files.addItem(QString::fromStdString(folder_.file("scene.j")), database_, JEditor::JFileItem::DatabaseFile, false);
  front_.pluginManager()->registerBuilder(&files);
  tool_->onFileOpenCompleted();
  EXPECT_EQ(itemsOf(combo("comboZone_")), (QStringList{"cellar", "hall"}));
  // The temporary entry comes first, and after it the cameras of both zones in one alphabetical
  // list.
  EXPECT_EQ(itemsOf(combo("comboCamera_")), (QStringList{"<temporary>", "door", "stairs", "window"}));

  struct State {
    const char* what;
    std::function<void()> make;
    const char* zone;
    const char* camera;
    bool withReference;
    bool withActive;
    const char* status;
  };
  // The rows run in this order on the same tool, so each starts from the state the last one left.
  // The zone row is the one that separates the two flags: it has an active camera but no reference
  // camera.
  const std::vector<State> states = {
      {"none", [&] { tool_->clear(); tool_->onFileOpenCompleted(); }, "", "", false, false,
       "No active camera(No camera zone)"},
      {"locked", [&] { tool_->setCamera(door_, true, false); }, "hall", "door", true, true, "door(hall)"},
      {"unlocked", [&] { tool_->setCamera(stairs_, false, false); }, "cellar", "stairs", true, true, "stairs(cellar)"},
      {"zone", [&] { tool_->setZone(hall_, false); }, "hall", "<temporary>", false, true, "No active camera(hall)"},
  };
  for (const State& state : states) {
    state.make();
    EXPECT_EQ(combo("comboZone_")->currentText(), state.zone) << state.what;
    EXPECT_EQ(combo("comboCamera_")->currentText(), state.camera) << state.what;
    // These actions start from a named camera of the scene, so a temporary camera that belongs
    // only to a zone leaves them disabled.
    for (const char* name : {"acLock", "Previous", "Next", "Previous in Zone", "Next in Zone"}) {
      EXPECT_EQ(action(name)->isEnabled(), state.withReference) << state.what << ": " << name;
    }
    for (const char* name : {"acCamLight", "Duplicate"}) {
      EXPECT_EQ(action(name)->isEnabled(), state.withActive) << state.what << ": " << name;
    }
    EXPECT_FALSE(action("Properties")->isEnabled()) << state.what << ": no camera builder offers a dialog";
    EXPECT_FALSE(action("Play camera path")->isEnabled()) << state.what << ": no camera here has a path";
    EXPECT_EQ(status(), state.status) << state.what;
  }
  EXPECT_EQ(tool_->statusLabel()->textFormat(), Qt::PlainText);
  files.closeAll();
  // The last row left an active camera, so Duplicate is turned off by the missing file alone. The
  // lists have to be refreshed before the tool notices.
  tool_->onFileOpenCompleted();
  EXPECT_FALSE(action("Duplicate")->isEnabled()) << "no file takes new objects";
}

// The combos act on the text they are given, and the popups on the entry triggered. Both routes
// have to end in the same camera or zone change.
TEST_F(CameraControls, TheCombosAndPopupsPickCamerasAndZonesByName) {
  tool_->onFileOpenCompleted();
  QComboBox* zones = combo("comboZone_");
  QComboBox* cameras = combo("comboCamera_");
  // The signal is sent directly because Qt emits textActivated only for a choice by the user, not
  // when the index is set from code.
  emit zones->textActivated(QStringLiteral("cellar"));
  EXPECT_EQ(tool_->activeCamera().group().zone(), cellar_);
  emit cameras->textActivated(QStringLiteral("window"));
  EXPECT_EQ(tool_->referenceCamera(), window_);
  const J::Camera before = tool_->activeCamera();
  // The temporary entry is listed but names no camera, so choosing it is treated like the two
  // unknown names and leaves the active camera alone.
  emit cameras->textActivated(QStringLiteral("<temporary>"));
  emit cameras->textActivated(QStringLiteral("nobody"));
  emit zones->textActivated(QStringLiteral("nowhere"));
  EXPECT_EQ(tool_->activeCamera(), before) << "an unknown name does nothing";

  QMenu* zonePopup = tool_->zonesPopup();
  QMenu* cameraPopup = tool_->camerasPopup();
  ASSERT_NE(zonePopup, nullptr);
  ASSERT_NE(cameraPopup, nullptr);
  // With a reference camera the popup checks that camera and offers no temporary entry; this
  // shifts the positions used further down.
  EXPECT_EQ(shownEntries(cameraPopup), (QStringList{"door", "stairs", "window*"}));
  EXPECT_EQ(shownEntries(zonePopup), (QStringList{"cellar", "hall"})) << "no zone checked with a reference";
  tool_->setZone(hall_, false);
  // Choosing a zone drops the reference camera, so the temporary entry appears at the top,
  // checked, and the zone popup gets its mark.
  EXPECT_EQ(shownEntries(cameraPopup), (QStringList{"<temporary>*", "door", "stairs", "window"}));
  EXPECT_EQ(shownEntries(zonePopup), (QStringList{"cellar", "hall*"}));

  const J::Camera zoneCamera = tool_->activeCamera();
  // Position 1 is hall, the zone already chosen. Triggering it must not replace the camera, which
  // would lose the view the user has set up.
  zonePopup->actions().at(1)->trigger();
  EXPECT_EQ(tool_->activeCamera(), zoneCamera) << "the checked entry asks for nothing";
  cameraPopup->actions().at(0)->trigger();
  EXPECT_EQ(tool_->activeCamera(), zoneCamera);
  // The popup is brought up to date before an entry is taken by position; after the temporary
  // entry, position 1 is door.
  shownEntries(cameraPopup);
  cameraPopup->actions().at(1)->trigger();
  EXPECT_EQ(tool_->referenceCamera(), door_);
  shownEntries(zonePopup);
  zonePopup->actions().at(0)->trigger();
  EXPECT_EQ(tool_->activeCamera().group().zone(), cellar_);
}

// Clicks in the dialog change the camera straight away, but the whole run has to count as one
// step, so undo returns to the camera from before the dialog was opened.
TEST_F(CameraControls, OneRunOfTheDialogIsOneUndoStep) {
  tool_->setCamera(stairs_, true, false);
  QStringList listed;
  // The answer is set up before the action is triggered, because the dialog runs inside that call
  // and the function has to be waiting for it.
  prompter_.answerForm([&listed](QDialog& dialog) {
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("listCameras_"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* zone = list->topLevelItem(i);
      listed.append(zone->text(0));
      // Two leading spaces mark a camera below its zone, so one flat list is enough to check the
      // tree's grouping and order.
      for (int j = 0; j < zone->childCount(); ++j) listed.append("  " + zone->child(j)->text(0));
    }
    // Three choices in one run: the zone hall, its first camera door and its second camera window.
    // The last one must win, and the earlier two must leave no steps of their own.
    emit list->itemClicked(list->topLevelItem(1), 0);
    emit list->itemClicked(list->topLevelItem(1)->child(0), 0);
    emit list->itemClicked(list->topLevelItem(1)->child(1), 0);
    return int(QDialog::Accepted);
  });
  action("Quick Select")->trigger();
  EXPECT_EQ(listed, (QStringList{"cellar", "  stairs", "hall", "  door", "  window"}));
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].text, "CameraSelect");
  EXPECT_EQ(tool_->referenceCamera(), window_);
  JEditor::HistoryManager& history = *front_.historyManager();
  // Three clicks have made one step. Undoing it leads to stairs, where the run began, and not to
  // door, the choice before the last.
  ASSERT_EQ(history.undoCount(), 1);
  history.undo();
  EXPECT_EQ(tool_->referenceCamera(), stairs_);

  // The dialog names its help page.
  JEditor::CameraSelectDlgImpl dialog;
  EXPECT_EQ(dialog.objectName(), "CameraSelect");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(front_.help->contexts[&dialog], "cameraselectdlg.html");
}

TEST_F(CameraControls, WithoutZonesAnInformationBoxShowsInPlaceOfTheDialog) {
  // The tool lets go of its cameras before the zones that hold them are destroyed.
  tool_->clear();
  hall_.destroy();
  cellar_.destroy();
  tool_->displayDialogue();
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].kind, JEditor::Prompter::Kind::Information);
  EXPECT_EQ(prompter_.questions()[0].caption, "Insufficient content to choose camera");
  EXPECT_EQ(prompter_.questions()[0].text, "There are no Zones in the loaded J files. Cannot choose camera.");
}

// Uses fakes that record what the tool asks for. A duplicate is two requests in a fixed order,
// first a group and then a camera placed under it, and the second depends on the first having
// worked.
TEST_F(CameraControls, PropertiesAndDuplicateGoThroughTheSceneDataTool) {
  JDataTest::FakeJFileHandler files;
  files.addItem(QString::fromStdString(folder_.file("scene.j")), database_, JEditor::JFileItem::DatabaseFile, false);
  front_.pluginManager()->registerBuilder(&files);
  // This builder is what enables Properties: the state test above has none for the camera's class
  // and finds the action disabled.
  JDataTest::PropertiesBuilder cameraDialogs(QStringLiteral("JtCameraInstance"), QStringLiteral("Camera"), 0);
  front_.pluginManager()->registerBuilder(&cameraDialogs);
  tool_->setCamera(door_, false, false);
  const J::Camera active = tool_->activeCamera();
  ASSERT_TRUE(action("Properties")->isEnabled()) << "the camera's builder offers a dialog";
  action("Properties")->trigger();
  EXPECT_EQ(data_->shownAs, QStringList{"JtCameraInstance"});
  ASSERT_EQ(data_->shownObjects.size(), 1u);
  EXPECT_EQ(data_->shownObjects[0], active);

  std::vector<J::Object> announced;
  // The listeners are connected just before the duplicate, so the two lists hold only what
  // duplicating announces.
  QObject::connect(data_.get(), &JEditor::JData::objectLifetime,
                   [&announced](const J::Object& object, bool) { announced.push_back(object); });
  std::vector<J::Object> changed;
  QObject::connect(data_.get(), &JEditor::JData::objectChanged,
                   [&changed](const J::Object& object) { changed.push_back(object); });
  // Moves the active camera to a place of its own, so a copy that was left at the origin would be
  // noticed.
  active.group().setPosition(Vec3(3.0f, 1.0f, 2.0f), hall_.root());
  action("Duplicate")->trigger();
  ASSERT_EQ(data_->creations.size(), 2u);
  EXPECT_EQ(data_->creations[0].className, "JtMover");
  // The group is created with the active camera's group as its reference and without a template;
  // the camera that follows gets the new group in the template's place.
  EXPECT_EQ(data_->creations[0].reference, active.group());
  EXPECT_FALSE(data_->creations[0].templateObject.valid());
  const J::Group mover = J::Group::find("copyGroup");
  ASSERT_TRUE(mover.valid());
  EXPECT_EQ(mover.parent(), hall_.root()) << "no creation root: the zone root";
  const Vec3 at = mover.position(hall_.root());
  EXPECT_FLOAT_EQ(at.x, 3.0f);
  EXPECT_FLOAT_EQ(at.z, 2.0f);
  EXPECT_EQ(data_->creations[1].className, "JtCameraInstance");
  EXPECT_EQ(data_->creations[1].reference, active);
  EXPECT_EQ(data_->creations[1].templateObject, mover);
  const J::Camera copy = J::Camera::find("copy");
  EXPECT_EQ(announced, (std::vector<J::Object>{mover, copy})) << "each object announced once";
  EXPECT_EQ(changed, (std::vector<J::Object>{mover, copy})) << "the group told as changed once placed";

  data_->refuse = true;
  action("Duplicate")->trigger();
  // The count goes from 2 to 3 and not to 4: the request for the group was recorded and refused,
  // and no camera was asked for without a group to hold it.
  EXPECT_EQ(data_->creations.size(), 3u) << "a refused mover stops the duplicate";
}

// The cases fit a base of 20 times the scale. Each step above zero adds 0.4 of the base and each
// step below takes away 0.08 of it. At scale 2.5 the base is 50, and range 5 gives 50 + 5 * 20 =
// 150; at scale 1, range -5 gives 20 - 5 * 1.6 = 12.
TEST(CameraLightRadius, GrowsAndShrinksWithTheRangeFromTwentyTimesTheScale) {
  struct Case {
    float scale;
    int range;
    float radius;
  };
  for (const Case& one : {Case{1.0f, 0, 20.0f}, Case{1.0f, 10, 100.0f}, Case{1.0f, -10, 4.0f}, Case{25.0f, 0, 500.0f},
                          Case{2.5f, 5, 150.0f}, Case{1.0f, -5, 12.0f}}) {
    EXPECT_NEAR(JEditor::CameraLight::radius(one.scale, one.range), one.radius, 1e-3f)
        << one.scale << " " << one.range;
  }
}

// The light hangs below the active camera's group, so every change of camera has to move it,
// release the group it leaves and hold the one it enters. Changes of range, colour and scale have
// to reach the light that is already there.
TEST_F(CameraControls, TheCameraLightFollowsEachCameraChangeAndThePreferences) {
  JEditor::CamLightPref& prefs = JEditor::CamLightPref::instance();
  prefs.read({});
  prefs.postStart();
  // The second argument locks the tool to the camera, so the active camera is door itself and the
  // light is expected in door's own group.
  tool_->setCamera(door_, true, false);
  const J::Group doorGroup = door_.group();
  action("acCamLight")->setChecked(true);
  // A reference to the tool's own light, so each later check sees its present state without
  // fetching it again.
  const JEditor::CameraLight& light = tool_->light();
  ASSERT_TRUE(light.exists());
  EXPECT_EQ(light.group().parent(), doorGroup);
  EXPECT_FALSE(light.light().isPersistent()) << "made only to show";
  EXPECT_TRUE(doorGroup.heldResident()) << "the camera's group is kept in memory while the light is in it";
  EXPECT_FLOAT_EQ(light.light().radius(), 20.0f);
  EXPECT_FLOAT_EQ(light.light().intensityO(), 1.0f);
  EXPECT_FLOAT_EQ(light.light().intensityR(), 0.5f);

  tool_->setCamera(window_, true, false);
  EXPECT_EQ(light.group().parent(), window_.group());
  // The group must be released once the light has left it, or each camera visited would stay in
  // memory.
  EXPECT_FALSE(doorGroup.heldResident());
  tool_->setZone(cellar_, false);
  EXPECT_EQ(light.group().parent(), tool_->activeCamera().group());

  prefs.setRange(10);
  EXPECT_FLOAT_EQ(light.light().radius(), 100.0f);
  visualiser_->setScale(2.0f);
  // Range 10 gives 100 at scale 1, and a change of the scale alone has to bring the light to 2 *
  // 100 = 200.
  EXPECT_FLOAT_EQ(light.light().radius(), 200.0f);
  prefs.setColor(Maths::Color4b(255, 0, 0));
  EXPECT_FLOAT_EQ(light.light().color().y, 0.0f);
  prefs.setRange(-10);
  // At scale 2 the base is 40, and range -10 leaves a fifth of it, which is 8.
  EXPECT_NEAR(light.light().radius(), 8.0f, 1e-4f);

  action("acCamLight")->setChecked(false);
  EXPECT_FALSE(light.exists());
  // The preferences are shared by all tests, so they are set back to the defaults here.
  prefs.read({});
}

// Adds a camera with a recorded animation to the scene. The camera sits in a rig group below the
// zone's root, so the tests can tell whether a played path is placed under its recorded parent or
// left at the root.
class CameraPaths : public CameraControls {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up would not stop this function by itself; the macro makes
    // it return.
    ASSERT_NO_FATAL_FAILURE(CameraControls::SetUp());
    // A skip in the base class only leaves the base function, so it has to be asked for here
    // before the scene is used.
    if (IsSkipped()) return;
    rig_ = J::Group::create("hallRig", hall_.root(), database_);
    dolly_ = placeCamera("dolly", rig_, Vec3(0.0f, 0.0f, 0.0f));
    // The animation and the bundle below share the name of the camera's group, and the tool then
    // offers the path under the camera's name, dolly.
    J::Animation animation = J::Animation::create("dollyGroup", database_);
    ASSERT_EQ(animation.open(), 0u);
    // Component 0 moves x from 0 to 4 within 2 seconds. The other two have a single key each, so
    // they stay constant while the path plays.
    animation.addKey(0, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    animation.addKey(0, J::Animation::kLinear, 2.0f, Vec4(4.0f, 0.0f, 0.0f, 1.0f));
    animation.addKey(1, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    animation.addKey(2, J::Animation::kLinear, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(animation.close(), 0u);
    J::AnimationBundle bundle = J::AnimationBundle::create("dollyGroup", database_);
    ASSERT_EQ(bundle.addEntry(dolly_.group(), 0), 0u);
    // A tick is a quarter of a second.
    char program[] = "jeplugcore_tests", step[] = "-jstep", seconds[] = "0.25";
    // The list ends with a null pointer as an argument vector does, and the count of 3 leaves it
    // out. The strings are arrays because the parameter type is not const.
    char* arguments[] = {program, step, seconds, nullptr};
    int count = 3;
    ASSERT_EQ(J::Application::app().init(count, arguments), 0u);
    // The lists are refreshed only after the animation is complete, since this is when the tool
    // looks for camera paths.
    tool_->onFileOpenCompleted();
  }

  // Ticks the engine until the path is done, at most `most` ticks; the ticks taken.
  int playOut(int most) {
    // The path is looked up on every round, so the loop also ends if it disappears. At a quarter
    // of a second a tick, the 2 second path needs about 8 ticks; the limit keeps a path that never
    // ends from hanging the test.
    int ticks = 0;
    while (ticks < most && tool_->path("dolly") && tool_->path("dolly")->playing()) {
      J::Application::app().tick();
      ++ticks;
    }
    return ticks;
  }

  J::Group rig_;
  J::Camera dolly_;
};

TEST_F(CameraPaths, APathPlaysOnceOnTheActiveCameraAndItsEndClearsIt) {
  ASSERT_NE(tool_->path("dolly"), nullptr);
  EXPECT_EQ(tool_->path("door"), nullptr);
  // Not locked, so the path moves the temporary camera and leaves the scene's own dolly camera
  // where it is.
  tool_->setCamera(dolly_, false, false);
  QAction* play = action("Play camera path");
  ASSERT_TRUE(play->isEnabled());
  const J::Group moving = tool_->activeCamera().group();
  EXPECT_EQ(moving.parent(), hall_.root());
  play->trigger();
  EXPECT_EQ(moving.parent(), rig_) << "under the recorded parent";
  ASSERT_TRUE(tool_->path("dolly")->playing());
  // Four ticks make one second, about half of the path, so the camera is on its way and the path
  // is still playing for the second click.
  for (int i = 0; i < 4; ++i) J::Application::app().tick();
  const float along = moving.position().x;
  EXPECT_GT(along, 0.0f) << "the playback moves the camera";
  play->trigger();
  EXPECT_FLOAT_EQ(moving.position().x, along) << "a second click while playing does nothing";
  // Fewer ticks than the limit means that the path ended by itself and was not cut off by the
  // loop.
  EXPECT_LT(playOut(40), 40);
  EXPECT_FALSE(tool_->path("dolly")->playing());
  play->trigger();
  EXPECT_TRUE(tool_->path("dolly")->playing()) << "played again once done";
  playOut(40);
}

// Takes away what a playing path belongs to, first by refreshing the lists and then by dropping
// the tool, and goes on ticking. A listener left in the engine would be called on an object that
// no longer exists.
TEST_F(CameraPaths, ListsRefreshedWhileAPathPlaysLeaveNoListenerBehind) {
  tool_->setCamera(dolly_, false, false);
  action("Play camera path")->trigger();
  ASSERT_TRUE(tool_->path("dolly")->playing());
  J::Application::app().tick();
  tool_->onFileOpenCompleted();
  ASSERT_NE(tool_->path("dolly"), nullptr);
  EXPECT_FALSE(tool_->path("dolly")->playing()) << "a new path";
  // Twenty ticks are 5 seconds, well past the end of the 2 second path, so the moment at which the
  // old playback would have reported its end is covered too.
  for (int i = 0; i < 20; ++i) J::Application::app().tick();
  action("Play camera path")->trigger();
  ASSERT_TRUE(tool_->path("dolly")->playing());
  // Drops the test's hold on the tool in the middle of playing; the ticks that follow have to get
  // by without it.
  tool_ = nullptr;
  for (int i = 0; i < 20; ++i) J::Application::app().tick();
}

// The temporary camera and its light must not be in the scene while it is written. Two saves are
// run, one that fails and one that succeeds, because the camera has to come back after either.
TEST_F(CameraControls, ASaveUnplugsTheTemporaryCameraAndReplugsItEvenWhenItFails) {
  JEditor::FileManager& files = *front_.fileManager();
  JEditor::BaseJPref& base = JEditor::BaseJPref::instance();
  // The base path is a shared setting, so its old value is kept and put back at the end.
  const QString baseBefore = base.baseJPath();
  base.setBaseJPath(QString::fromStdString(folder_.file("scene.j")));
  ASSERT_TRUE(QMetaObject::invokeMethod(&files, "onNewActivated"));
  ASSERT_NE(files.project(), nullptr);
  tool_->setCamera(door_, false, false);
  action("acCamLight")->setChecked(true);
  J::Group group = tool_->activeCamera().group();
  struct Seen {
    bool attached;
    bool lit;
  };
  std::vector<Seen> unplugged;
  // Qt calls slots in the order in which they were connected. This one is connected after the
  // tool's own, so it sees the scene as the tool has left it for the save.
  QObject::connect(&files, &JEditor::FileManager::saveUnplugData, [&] {
    unplugged.push_back({group.parent().valid(), tool_->light().exists()});
  });
  EXPECT_FALSE(files.saveAll()) << "a new project left unnamed does not save";
  prompter_.answerNames({QString::fromStdString(folder_.file("scene.jep"))});
  // Marks the project as changed so that the second call has something to save, now that a file
  // name is waiting as the answer.
  files.setProjectChanged();
  EXPECT_TRUE(files.saveAll());
  // One entry for each save, which shows that the failed one had also unplugged the camera.
  ASSERT_EQ(unplugged.size(), 2u);
  for (const Seen& seen : unplugged) {
    EXPECT_FALSE(seen.attached) << "out of the scene graph while saving";
    EXPECT_FALSE(seen.lit);
  }
  EXPECT_EQ(group.parent(), hall_.root()) << "back in after each save";
  EXPECT_TRUE(tool_->light().exists());
  EXPECT_EQ(tool_->activeCamera().group(), group);
  base.setBaseJPath(baseBefore);
}

using CameraLightPage = CoreTest::FormTest;

// Two signals are told apart here: changedLight goes out whenever a value is taken over, while
// changed is kept for edits and stays silent when stored settings are read.
TEST_F(CameraLightPage, TheSettingsReadAndWriteTheirKeysAndThePageHandsThemBack) {
  JEditor::CamLightPref& prefs = JEditor::CamLightPref::instance();
  QSignalSpy changed(&prefs, &JEditor::CamLightPref::changed);
  QSignalSpy light(&prefs, &JEditor::CamLightPref::changedLight);
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setInt("Range", 4);
  bag->setColour("Color", Maths::Color4b(0xFF102030u));
  prefs.read(bag);
  EXPECT_EQ(prefs.range(), 4);
  EXPECT_EQ(prefs.color().value(), 0xFF102030u);
  EXPECT_EQ(changed.size(), 0) << "reading is no change of the page";
  // One signal for the range and one for the colour.
  EXPECT_EQ(light.size(), 2);
  Utils::Ref<JEditor::PropertyBag> written = prefs.write();
  int range = 0;
  EXPECT_TRUE(written->getInt("Range", range) && range == 4);

  bag = JEditor::PropertyBag::create();
  bag->setInt("Range", 11);
  // The bag holds a range just past the limit of 10 and no colour. Both settings keep their
  // present values, unlike the empty reference at the end of the test, which brings back the
  // defaults.
  prefs.read(bag);
  EXPECT_EQ(prefs.range(), 4) << "out of range: refused, the colour kept";
  EXPECT_EQ(prefs.color().value(), 0xFF102030u);
  prefs.setRange(4);
  EXPECT_EQ(changed.size(), 0) << "the same value";

  Utils::Ref<JEditor::PrefsPage> page = prefs.createPage();
  EXPECT_EQ(page->title(), "Temporary Camera Light");
  EXPECT_EQ(page->helpFile(), "camlightpref.html");
  EXPECT_EQ(prefs.name(), "Core/User Interface/Camera_Light");
  // The test owns the widget, and as it is declared after the page it is destroyed before it.
  std::unique_ptr<QWidget> widget(page->widget());
  auto* form = dynamic_cast<JEditor::CamLightPrefWidgetImpl*>(widget.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->sliderRange_->minimum(), -10);
  EXPECT_EQ(form->sliderRange_->maximum(), 10);
  EXPECT_EQ(form->sliderRange_->value(), 4);
  EXPECT_EQ(form->lblNumRange_->text(), "4");
  form->sliderRange_->setValue(-7);
  EXPECT_EQ(form->lblNumRange_->text(), "-7");
  form->rgbColor_->setValue(Maths::Color4b(0xFF00FF00u));
  page->apply();
  EXPECT_EQ(prefs.range(), -7);
  EXPECT_EQ(prefs.color().value(), 0xFF00FF00u);
  // Apply has changed range and colour, one signal for each. The count was still 0 until then, so
  // moving the widgets alone does not touch the preferences.
  EXPECT_EQ(changed.size(), 2);
  prefs.read({});
  EXPECT_EQ(prefs.range(), 0);
  EXPECT_EQ(prefs.color().value(), 0xFFFFFFFFu);
}

}  // namespace
