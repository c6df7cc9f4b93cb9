// The tripod's road through the editor over the sample scene, offscreen with the engine screen headless:
// "Set Active" on the plinth's row shows its tripod, a mouse drag of the x handle moves the plinth and the
// crate, an undo brings back the picture from before the drag, and after the drag again and Save All the data
// shell finds the plinth moved along x only; a Save All in the middle of a drag stores the group where the drag
// had it, and the drag still ends in one undo step.
#include <QtTest/QTest>

#include <QtCore/QRegularExpression>

#include "control/transform_history.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/tree_item.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/camera_layer.h"
#include "menu_entries.h"
#include "tripod_support.h"

namespace JDataTest {
namespace {

using JEditor::Placement;

// The local position of the named group in an exported document.
Vec3 exportedPosition(const QByteArray& document, const char* group) {
  const QString text = QString::fromUtf8(document);
  const int at = text.indexOf(QStringLiteral("<Group name=\"%1\"").arg(QString::fromUtf8(group)));
  const QRegularExpression position(
      QStringLiteral("<position>\\s*<x>([^<]+)</x>\\s*<y>([^<]+)</y>\\s*<z>([^<]+)</z>"));
  const QRegularExpressionMatch found = position.match(text, at < 0 ? text.size() : at);
  if (!found.hasMatch()) return Vec3(NAN, NAN, NAN);
  return Vec3(found.captured(1).toFloat(), found.captured(2).toFloat(), found.captured(3).toFloat());
}

class TripodRoad : public TripodScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TripodScene::SetUp());
    if (IsSkipped()) return;
    plinth_ = group("plinth");
    ASSERT_TRUE(plinth_.valid());
  }

  void setActive(const char* path) {
    QTreeWidgetItem* row = this->row(QString::fromUtf8(path));
    ASSERT_NE(row, nullptr);
    trigger(itemOf(row), "Set Active");
  }

  // The view's pixel whose pick meets the tripod's x rod, searched from the rod's middle outwards.
  QPoint xHandlePixel() {
    const Parts parts = partsOf(plinth_);
    EXPECT_EQ(parts.instances.size(), 7u);
    if (parts.instances.size() != 7) return {};
    const J::CameraLayer engineLayer = J::CameraLayer::cast(*layer());
    const Vec2 extent = engineLayer.extent();
    const Vec2 corner = engineLayer.centre();
    const Vec2 aimed = aim(onTripod(parts, Vec3(0.8f, 0.0f, 0.0f)));
    const QPoint centre(int((aimed.x + corner.x) / extent.x * float(view_->width())),
                        int(float(view_->height()) - (aimed.y + corner.y) / extent.y * float(view_->height())));
    for (int ring = 0; ring <= 3; ++ring) {
      for (int dy = -ring; dy <= ring; ++dy) {
        for (int dx = -ring; dx <= ring; ++dx) {
          const QPoint pixel = centre + QPoint(dx, dy);
          const Vec2 at(float(pixel.x()) / float(view_->width()) * extent.x - corner.x,
                        float(view_->height() - pixel.y()) / float(view_->height()) * extent.y - corner.y);
          if (pickAt(at).instance == parts.instances[0]) return pixel;
        }
      }
    }
    ADD_FAILURE() << "the x rod is under no pixel";
    return centre;
  }

  // Away from the tripod, so that no handle is highlighted.
  void pointerAway() {
    QTest::mouseMove(view_, QPoint(2, 2));
    turn(3);
  }

  void press(const QPoint& at) {
    QTest::mouseMove(view_, at);
    turn(3);
    QTest::mousePress(view_, Qt::LeftButton, Qt::NoModifier, at);
    turn(3);
  }

  void moveTo(const QPoint& at) {
    QTest::mouseMove(view_, at);
    turn(3);
  }

  void release(const QPoint& at) {
    QTest::mouseRelease(view_, Qt::LeftButton, Qt::NoModifier, at);
    turn(3);
  }

  void dragXHandle(int by) {
    const QPoint from = xHandlePixel();
    press(from);
    for (int step = 1; step <= 4; ++step) moveTo(from + QPoint(by * step / 4, 0));
    release(from + QPoint(by, 0));
    pointerAway();
  }

  Vec3 crateCentre() { return JEditor::VisHelpers::instanceBoxCentre(instance("crate")); }

  J::Group plinth_;
};

TEST_F(TripodRoad, SetActiveShowsTheTripodWhoseXHandleDragsThePlinthAlongXAndTheSaveKeepsIt) {
  pointerAway();
  const QImage before = picture();
  EXPECT_EQ(count(before, near(165, 165, 0)), 0) << "no tripod yet";
  setActive("J Data/hall/plinth");
  const QImage shown = picture();
  EXPECT_GT(count(shown, near(165, 165, 0)), 100) << "the tripod's XY bracket";

  const Placement start = Placement::of(plinth_);
  const Vec3 crateAt = crateCentre();
  const int steps = undoCount();
  dragXHandle(30);
  const Placement moved = Placement::of(plinth_);
  EXPECT_GT(moved.position.x - start.position.x, 0.1f) << "along x";
  EXPECT_NEAR(moved.position.y, start.position.y, 1e-5);
  EXPECT_NEAR(moved.position.z, start.position.z, 1e-5);
  EXPECT_TRUE((crateCentre() - crateAt).equals(moved.position - start.position, 1e-4f)) << "the crate went with it";
  EXPECT_EQ(undoCount(), steps + 1) << "one step";

  JEditor::Manager::instance()->historyManager()->undo();
  EXPECT_EQ(picture(), shown) << "the picture from before the drag";

  dragXHandle(30);
  const Placement again = Placement::of(plinth_);
  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(count(picture(), near(165, 165, 0)), 100) << "the tripod is back after the save";
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QByteArray document = bytesOf(path("saved.jml"));
  const Vec3 saved = exportedPosition(document, "plinth");
  EXPECT_NEAR(saved.x, again.position.x, 1e-4);
  EXPECT_GT(saved.x - start.position.x, 0.1f);
  EXPECT_NEAR(saved.y, start.position.y, 1e-5);
  EXPECT_NEAR(saved.z, start.position.z, 1e-5);
  EXPECT_EQ(document.count("<Group"), bytesOf(QString(SAMPLE_SCENE)).count("<Group")) << "no tripod group stored";
}

TEST_F(TripodRoad, ASaveInTheMiddleOfADragStoresTheGroupWhereTheDragHadItAndTheDragEndsInOneStep) {
  setActive("J Data/hall/plinth");
  pointerAway();
  const Placement start = Placement::of(plinth_);
  const int steps = undoCount();
  const QPoint from = xHandlePixel();
  press(from);
  moveTo(from + QPoint(10, 0));
  moveTo(from + QPoint(20, 0));
  const Placement dragged = Placement::of(plinth_);
  ASSERT_GT(dragged.position.x - start.position.x, 0.05f);
  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(Placement::of(plinth_).position.equals(dragged.position, 1e-6f)) << "the save moved nothing";
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_NEAR(exportedPosition(bytesOf(path("saved.jml")), "plinth").x, dragged.position.x, 1e-4);

  moveTo(from + QPoint(30, 0));
  release(from + QPoint(30, 0));
  EXPECT_GT(Placement::of(plinth_).position.x, dragged.position.x) << "the drag went on after the save";
  EXPECT_EQ(undoCount(), steps + 1);
  JEditor::Manager::instance()->historyManager()->undo();
  EXPECT_TRUE(Placement::of(plinth_).position.equals(start.position, 1e-4f));
}

}  // namespace
}  // namespace JDataTest
