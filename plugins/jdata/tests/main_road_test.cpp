// The editor's main road over the demo's sample scene, started as the editor program starts it (offscreen, the
// engine screen headless): the tree lists the scene, a marker round the crate shows in the 3-D screen's pixels,
// a camera drag and a Shift drag of the plinth move both, two undos put them back as the first picture showed
// them, and after the moves again and Save All the data shell finds the plinth at its new place and no marker
// in the file, nor a temporary camera or the microphone, with the view unlocked or locked to the stored camera;
// a second database opened read-only stays as it was, byte for byte.
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <cmath>

#include "control/controller_impl.h"
#include "control/transform_history.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/prefs_page.h"
#include "jkit_testing/program_location.h"
#include "jmaths/matrix3f.h"
#include "jemanager/manager.h"
#include "jemanager/project_content.h"
#include "jemanager/property_bag.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "test_visualisee.h"

namespace JDataTest {
namespace {

// The cage's yellow.
bool marker(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 90; }

// Counts the cage-coloured pixels over the whole picture. The tests ask for 0 without a marker and
// more than 20 with one, which leaves room for differences in how the thin lines are drawn.
int markerPixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += marker(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// Each component may differ by 1e-5, enough for the rounding of a move and its undo. The
// orientation is compared component by component, so a quaternion and its negation count as
// different although they mean the same rotation.
bool near(const JEditor::Placement& a, const JEditor::Placement& b) {
  const auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f; };
  return close(a.position.x, b.position.x) && close(a.position.y, b.position.y) &&
         close(a.position.z, b.position.z) && close(a.orientation.x, b.orientation.x) &&
         close(a.orientation.y, b.orientation.y) && close(a.orientation.z, b.orientation.z) &&
         close(a.orientation.w, b.orientation.w);
}

// The local position of the named group in an exported document.
Maths::Vec3<float> exportedPosition(const QByteArray& document, const char* group) {
  const QString text = QString::fromUtf8(document);
  const int at = text.indexOf(QStringLiteral("<Group name=\"%1\"").arg(QString::fromUtf8(group)));
  const QRegularExpression position(
      QStringLiteral("<position>\\s*<x>([^<]+)</x>\\s*<y>([^<]+)</y>\\s*<z>([^<]+)</z>"));
  // A group that is not found starts the search at the end of the text, so nothing matches and the
  // result is NaN, which fails every EXPECT_NEAR. Otherwise the first position after the group's
  // opening tag is taken; this is the group's own only as long as it is written ahead of any
  // nested one.
  const QRegularExpressionMatch found = position.match(text, at < 0 ? text.size() : at);
  if (!found.hasMatch()) return Maths::Vec3<float>(NAN, NAN, NAN);
  return Maths::Vec3<float>(found.captured(1).toFloat(), found.captured(2).toFloat(), found.captured(3).toFloat());
}

// Every test runs on a project of two databases, the sample opened for changes and a second one
// opened read-only, and drives the real view widget with mouse events. The view, the controller
// and the camera selection are looked up once in SetUp.
class MainRoad : public SceneTree {
 protected:
  // An export of the saved database warns of nothing and holds the sample's objects, none the editor made
  // to show or to listen (markers, temporary cameras, the microphone).
  static void expectOnlyTheSamplesObjects(const JkitTesting::CommandOutcome& exported, const QByteArray& document) {
    EXPECT_EQ(exported.output.find("refers to"), std::string::npos) << exported.output;
    // Leaving off the first letter lets the search match both "Warning" and "warning".
    EXPECT_EQ(exported.output.find("arning"), std::string::npos) << exported.output;
    const QByteArray sample = bytesOf(QString(SAMPLE_SCENE));
    for (const char* element : {"<Group", "<Camera", "<Microphone", "<Instance", "<Mesh", "<Light"}) {
      // Counting opening tags against the sample file finds any object the editor added, whatever
      // its name, and any that was lost.
      EXPECT_EQ(document.count(element), sample.count(element)) << element;
    }
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base set-up does not stop this function by itself, so it is checked before
    // anything is opened.
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    sample_ = sampleDatabase("sample.j");
    const JkitTesting::CommandOutcome made = runJds(folder_.path(), "newfile second.j -c 'list Group'");
    ASSERT_EQ(made.status, 0) << made.output;
    second_ = path("second.j");
    // The bytes are read before the project opens the file, so any later write to it, even one
    // made while opening, shows in the comparison.
    secondBytes_ = bytesOf(second_);
    openProject(writeTwoFileProject());
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    controller_ = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
    ASSERT_TRUE(screen_ && cameras_ && controller_);
    screen_->setSize(200, 150);
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    // Events are run before the view is looked up and drawn on, so that the size and camera just
    // set have taken effect.
    turn(12);
    view_ = screenView();
    ASSERT_NE(view_, nullptr);
  }

  void TearDown() override {
    // The member would otherwise keep its reference until the fixture is destroyed, which is after
    // the base class has torn the scene down.
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }

  QString writeTwoFileProject() {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Road");
    // Only the access string differs between the two files: "read-modify-create" lets Save All
    // write the sample, and "read" is what must keep the second database unchanged.
    for (const auto& [file, access] : {std::pair{sample_, "read-modify-create"}, std::pair{second_, "read"}}) {
      Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("access", access);
      content.files.push_back({-1, file, bag});
    }
    EXPECT_GT(JEditor::writeProjectContent(path("road.jep"), content), 0);
    return path("road.jep");
  }

  // Finds the view by its class name through Qt's meta-object, so its header is not needed here.
  // The first match is returned, or null if there is none, which SetUp asserts on.
  static QWidget* screenView() {
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->inherits("JEditor::ScreenView")) return widget;
    }
    return nullptr;
  }

  // processEvents handles what is pending and returns without waiting, so work that queues further
  // events needs several rounds to finish.
  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }

  QImage picture() {
    // Pending changes and repaints are worked off first. The fixed format then lets two pictures
    // be compared with == and read pixel by pixel.
    turn(6);
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // A drag across the view from the middle, with the modifier held; each step reaches the screen's listeners
  // on a tick of its own.
  void drag(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint by) {
    const QPoint from(view_->width() / 2, view_->height() / 2);
    QTest::mousePress(view_, button, modifiers, from);
    turn(3);
    // Multiplying before dividing makes the last step land exactly on the release point: for (40,
    // 0) the pointer stops 10, 20, 30 and 40 pixels to the right.
    for (int step = 1; step <= 4; ++step) {
      QTest::mouseMove(view_, from + by * step / 4);
      turn(3);
    }
    QTest::mouseRelease(view_, button, modifiers, from + by);
    turn(3);
  }

  // Asked for anew each time, as it follows whichever camera is active. The tests measure the
  // camera's movement by the placement of this group.
  J::Group cameraGroup() { return cameras_->activeCamera().group(); }

  QString sample_;
  QString second_;
  QByteArray secondBytes_;
  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  JEditor::ControllerImpl* controller_ = nullptr;
  QWidget* view_ = nullptr;
};

TEST_F(MainRoad, MarksDrivesUndoesAndSavesTheSampleScene) {
  EXPECT_EQ(childTexts(row("J Data")), (QStringList{"Reusable assets", "garden", "hall"}));
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), QStringList{"crate"});

  // The baseline: the scene itself has no pixel of the cage's yellow, so those counted later come
  // from the marker.
  EXPECT_EQ(markerPixels(picture()), 0);
  auto shared = std::make_shared<TestVisualisee::Shared>();
  shared->boxed = instance("crate");
  const Utils::Ref<TestVisualisee> cage(new TestVisualisee(1, shared));
  JEditor::getVisManager()->visualise(true, 0, cage.get());
  const QImage marked = picture();
  EXPECT_GT(markerPixels(marked), 20) << "the cage round the crate";

  J::Group plinth = group("plinth");
  const JEditor::Placement cameraAt = JEditor::Placement::of(cameraGroup());
  const JEditor::Placement plinthAt = JEditor::Placement::of(plinth);
  const Utils::Ref<JEditor::HistoryManager> history = JEditor::Manager::instance()->historyManager();
  // Steps are counted from here, so whatever opening the project left in the history does not
  // matter.
  const int steps = history->undoCount();

  drag(Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
  EXPECT_FALSE(near(JEditor::Placement::of(cameraGroup()), cameraAt)) << "the camera turned";
  EXPECT_TRUE(near(JEditor::Placement::of(plinth), plinthAt));
  // A Shift drag moves the active group, so the plinth is made active first. The plain drag before
  // it turned only the camera.
  controller_->setActiveGroup(plinth);
  drag(Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 0));
  const JEditor::Placement movedTo = JEditor::Placement::of(plinth);
  EXPECT_FALSE(near(movedTo, plinthAt)) << "the plinth moved";
  EXPECT_EQ(history->undoCount(), steps + 2) << "one step a drag";

  // The history goes backwards: the first undo returns the plinth and the second the camera.
  history->undo();
  history->undo();
  EXPECT_TRUE(near(JEditor::Placement::of(cameraGroup()), cameraAt));
  EXPECT_TRUE(near(JEditor::Placement::of(plinth), plinthAt));
  // The active group shows a tripod that was not in the marked picture. It has to be cleared
  // first, because the images are compared for exact equality.
  controller_->setActiveGroup(J::Group());
  EXPECT_EQ(picture(), marked) << "the first picture again, the active group's tripod gone with it";

  // Both moves are made again so that the file is saved with the plinth away from its first place;
  // otherwise the check of the saved position would prove nothing.
  history->redo();
  history->redo();
  EXPECT_TRUE(near(JEditor::Placement::of(plinth), movedTo));
  // Cleared so that only the calls made during the save are compared, in their order.
  shared->log.clear();
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(shared->log, QStringList({"0#1 unplug", "0#1 replug"})) << "out of the scene while it was saved";
  EXPECT_GT(markerPixels(picture()), 20) << "and back after";

  // A separate run of the data shell reads the saved file, so the check rests on what is on disk
  // and not on the editor's state in memory.
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QByteArray document = bytesOf(path("saved.jml"));
  const Maths::Vec3<float> saved = exportedPosition(document, "plinth");
  EXPECT_NEAR(saved.x, movedTo.position.x, 1e-4);
  EXPECT_NEAR(saved.y, movedTo.position.y, 1e-4);
  EXPECT_NEAR(saved.z, movedTo.position.z, 1e-4);
  // The saved position must also differ from the starting one, so a save that wrote the old place
  // cannot pass on closeness alone.
  EXPECT_GT(std::fabs(saved.x - plinthAt.position.x) + std::fabs(saved.z - plinthAt.position.z), 1e-3);
  expectOnlyTheSamplesObjects(exported, document);
  EXPECT_EQ(bytesOf(second_), secondBytes_) << "the read-only database is untouched";

  // Locked to the stored camera, whose group the listening microphone joins, a save stores nothing of it.
  cameras_->setCamera(J::Camera::find("camera"), true, false);
  turn(3);
  // Takes a step back after the first save, so the second save has a changed scene to write while
  // the view is locked.
  history->undo();
  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome again = runJds(folder_.path(), "r sample.j -c 'exportXML locked.jml'");
  ASSERT_EQ(again.status, 0) << again.output;
  expectOnlyTheSamplesObjects(again, bytesOf(path("locked.jml")));
}

TEST_F(MainRoad, ARotateDragTurnsTheGroupAboutItsUpAndAGroupGoneMidDragEndsItWithoutAStep) {
  J::Group plinth = group("plinth");
  const JEditor::Placement before = JEditor::Placement::of(plinth);
  controller_->setActiveGroup(plinth);
  controller_->setManipMode(JEditor::Controller::Rotate);
  const Utils::Ref<JEditor::HistoryManager> history = JEditor::Manager::instance()->historyManager();
  const int steps = history->undoCount();
  drag(Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 0));
  const JEditor::Placement turned = JEditor::Placement::of(plinth);
  EXPECT_TRUE(turned.position.equals(before.position, 1e-6f)) << "a turn leaves the place";
  EXPECT_FALSE(near(turned, before));
  // A turn about the vertical axis leaves the group's up vector at y = 1, and any tilt would lower
  // it.
  const Maths::Vec3<float> up = Maths::Matrix3f(turned.orientation).up();
  EXPECT_NEAR(up.y, 1.0f, 1e-5) << "about the world's up";
  EXPECT_EQ(history->undoCount(), steps + 1);

  const QPoint from(view_->width() / 2, view_->height() / 2);
  QTest::mouseMove(view_, from);
  turn(3);
  QTest::mousePress(view_, Qt::LeftButton, Qt::ShiftModifier, from);
  turn(3);
  QTest::mouseMove(view_, from + QPoint(20, 0));
  turn(3);
  // Only the announcement is sent, in the middle of the drag; the plinth itself is not deleted.
  // The controller has to drop its active group on the signal alone, and the move and release that
  // follow must find nothing to act on.
  emit tool()->objectLifetime(plinth, false);
  EXPECT_FALSE(controller_->activeGroup().valid());
  QTest::mouseMove(view_, from + QPoint(40, 0));
  turn(3);
  QTest::mouseRelease(view_, Qt::LeftButton, Qt::ShiftModifier, from + QPoint(40, 0));
  turn(3);
  // The one extra step belongs to the first, completed drag. The broken-off one adds none although
  // the pointer had already moved 20 pixels.
  EXPECT_EQ(history->undoCount(), steps + 1) << "no step for a drag whose group went";
}

TEST_F(MainRoad, TheRightButtonAndTheWheelMoveTheCameraAClickOpensTheMenuAndMovesSnapToTheGrid) {
  const Utils::Ref<JEditor::HistoryManager> history = JEditor::Manager::instance()->historyManager();
  const JEditor::Placement before = JEditor::Placement::of(cameraGroup());
  drag(Qt::RightButton, Qt::NoModifier, QPoint(30, 0));
  const JEditor::Placement across = JEditor::Placement::of(cameraGroup());
  EXPECT_FALSE(across.position.equals(before.position, 1e-4f)) << "moved across the view";
  EXPECT_NEAR(across.position.z, before.position.z, 1e-4) << "not along it";
  EXPECT_EQ(controller_->openMenu(), nullptr) << "a drag opens no menu";

  const QPoint middle(view_->width() / 2, view_->height() / 2);
  // Qt counts 120 units to a wheel notch, so 240 is two notches, and the camera is expected to
  // move 2.0 along z.
  QWheelEvent wheel(middle, view_->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // The wheel turns over the screen the pointer is on, in the same tick.
  QTest::mouseMove(view_, middle);
  QApplication::sendEvent(view_, &wheel);
  turn(3);
  const JEditor::Placement along = JEditor::Placement::of(cameraGroup());
  EXPECT_NEAR(along.position.z - across.position.z, 2.0f, 1e-4) << "two notches, two scene scales ahead";
  const int steps = history->undoCount();

  // Back to where the crate is in the middle, which the menu then names.
  history->undo();
  // The two undos take back the wheel and the right drag. This is why the count after the click is
  // compared with steps - 2.
  history->undo();
  turn(3);
  QTest::mouseMove(view_, middle);
  turn(3);
  QTest::mousePress(view_, Qt::RightButton, Qt::NoModifier, middle);
  turn(3);
  QTest::mouseRelease(view_, Qt::RightButton, Qt::NoModifier, middle);
  turn(3);
  ASSERT_NE(controller_->openMenu(), nullptr);
  QStringList texts;
  for (QAction* action : controller_->openMenu()->actions()) texts.append(action->text());
  EXPECT_EQ(texts, QStringList({"Properties", "Mark", "Set Active", "Create Instance", "Create Camera",
                                "Create ClusterInstance", "Create instance of FxSourceCuboid",
                                "Create instance of Light", "Create Microphone", "Create Group",
                                "Create instance of Region", "Create instance of Sound"}));
  EXPECT_EQ(history->undoCount(), steps - 2) << "a click is no step";
  // Entry 2 is "Set Active". It makes the crate the active object, while the active group becomes
  // the plinth, the group that holds the crate.
  controller_->openMenu()->actions().at(2)->trigger();
  EXPECT_EQ(controller_->activeObject(), instance("crate"));
  EXPECT_EQ(controller_->activeGroup(), group("plinth"));
  controller_->openMenu()->hide();

  // Move snap on: the plinth lands on the grid across the view and keeps its depth.
  Utils::Ref<JEditor::PropertyBag> snap = JEditor::PropertyBag::create();
  // The bag holds just this one key and is read straight into the running page, so snapping is on
  // for the drag below without opening the preferences dialog.
  snap->setString("MoveSnap", "1");
  auto* page = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Grid and Snap");
  ASSERT_NE(page, nullptr);
  page->read(snap);
  const JEditor::Placement plinthAt = JEditor::Placement::of(group("plinth"));
  drag(Qt::LeftButton, Qt::ShiftModifier, QPoint(80, 30));
  const JEditor::Placement snapped = JEditor::Placement::of(group("plinth"));
  EXPECT_NE(snapped.position.x, plinthAt.position.x);
  // The grid lies on whole units, so a snapped coordinate equals its own rounding exactly. The
  // depth is exempt: it only has to stay where it was, on the grid or off it.
  EXPECT_EQ(snapped.position.x, std::round(snapped.position.x));
  EXPECT_EQ(snapped.position.y, std::round(snapped.position.y));
  EXPECT_NEAR(snapped.position.z, plinthAt.position.z, 1e-5);
}

}  // namespace
}  // namespace JDataTest
