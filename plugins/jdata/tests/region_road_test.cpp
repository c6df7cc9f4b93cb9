// The regions' road through the editor over the sample scene with the region fixture, offscreen with the
// engine screen headless: "Set Active" on the region's instance hides the instance and shows the face quads
// and the handles; a mouse drag of the +x handle grows the box along x; one undo brings it back; after the
// drag again and Save All the data shell finds R1's box changed in x only and the instance's flags as they
// were; "Unset Active" shows the instance again.
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "menu_entries.h"
#include "region_support.h"

namespace JDataTest {
namespace {

// The face quads' colour as the screen shows it: a pale orange yellow, much red and green, less blue.
bool yellowish(QRgb p) {
  return qRed(p) > 150 && qGreen(p) > 120 && qBlue(p) < qRed(p) - 30 && qBlue(p) < qGreen(p) - 10;
}

// The pixels that are yellowish in the second picture and were white, as the region's instance is drawn, in
// the first.
int turnedYellowish(const QImage& first, const QImage& second) {
  int count = 0;
  for (int y = 0; y < second.height(); ++y) {
    for (int x = 0; x < second.width(); ++x) {
      count += yellowish(second.pixel(x, y)) && first.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    }
  }
  return count;
}

class RegionRoad : public RegionScene {
 protected:
  void menuEntry(const char* path, const char* text) {
    QTreeWidgetItem* row = this->row(QString::fromUtf8(path));
    ASSERT_NE(row, nullptr);
    trigger(itemOf(row), text);
  }

  void pointerAway() {
    QTest::mouseMove(view_, QPoint(2, 2));
    turn(3);
  }

  void dragHandle(unsigned int handle, const QPoint& by) {
    const QPoint from = handlePixel(handle);
    QTest::mouseMove(view_, from);
    turn(3);
    QTest::mousePress(view_, Qt::LeftButton, Qt::NoModifier, from);
    turn(3);
    for (int step = 1; step <= 4; ++step) {
      QTest::mouseMove(view_, from + by * step / 4);
      turn(3);
    }
    QTest::mouseRelease(view_, Qt::LeftButton, Qt::NoModifier, from + by);
    turn(3);
    pointerAway();
  }
};

TEST_F(RegionRoad, SetActiveShowsTheHandlesWhoseDragGrowsTheBoxAlongXAndTheSaveKeepsItAndTheFlags) {
  setDhSize(10);
  pointerAway();
  const QImage before = picture();
  EXPECT_EQ(count(before, near(0xC0, 0xC0, 0x00)), 0) << "no handles yet";
  menuEntry("J Data/hall/R1 place/R1 box", "Set Active");
  ASSERT_NE(visualiser(), nullptr);
  EXPECT_TRUE(tool()->isHidden(regionBox())) << "the instance is hidden while its faces are dragged";
  const QImage shown = picture();
  EXPECT_GT(count(shown, near(0xC0, 0xC0, 0x00)), 10) << "the handles in their colour";
  EXPECT_GT(turnedYellowish(before, shown), 1000) << "the face quads where the instance's white box was";

  const Maths::Box3f start = region().box();
  const int steps = undoCount();
  dragHandle(0, QPoint(30, 0));
  const Maths::Box3f grown = region().box();
  EXPECT_GT(grown.max.x - start.max.x, 0.2f) << "the +x face went right";
  EXPECT_TRUE(grown.min.equals(start.min, 1e-6f));
  EXPECT_FLOAT_EQ(grown.max.y, start.max.y);
  EXPECT_FLOAT_EQ(grown.max.z, start.max.z);
  EXPECT_EQ(undoCount(), steps + 1) << "one step";
  EXPECT_TRUE(regionBox().box().equal(grown, 1e-5f)) << "the instance took the region's box";

  JEditor::Manager::instance()->historyManager()->undo();
  EXPECT_TRUE(region().box().equal(start, 1e-6f)) << "undone";

  dragHandle(0, QPoint(30, 0));
  const Maths::Box3f again = region().box();
  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(tool()->isHidden(regionBox())) << "still hidden after the save";
  EXPECT_GT(count(picture(), near(0xC0, 0xC0, 0x00)), 10) << "the handles are back after the save";
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QString document = QString::fromUtf8(bytesOf(path("saved.jml")));
  const QRegularExpression box(QStringLiteral(
      "<Region name=\"R1\".*<box>\\s*<min>\\s*<x>([^<]+)</x>\\s*<y>([^<]+)</y>\\s*<z>([^<]+)</z>\\s*</min>"
      "\\s*<max>\\s*<x>([^<]+)</x>\\s*<y>([^<]+)</y>\\s*<z>([^<]+)</z>"),
      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch stored = box.match(document);
  ASSERT_TRUE(stored.hasMatch());
  EXPECT_NEAR(stored.captured(1).toFloat(), -0.5f, 1e-5);
  EXPECT_NEAR(stored.captured(2).toFloat(), -0.5f, 1e-5);
  EXPECT_NEAR(stored.captured(3).toFloat(), -0.5f, 1e-5);
  EXPECT_NEAR(stored.captured(4).toFloat(), again.max.x, 1e-4);
  EXPECT_GT(stored.captured(4).toFloat(), 0.7f);
  EXPECT_NEAR(stored.captured(5).toFloat(), 0.5f, 1e-5);
  EXPECT_NEAR(stored.captured(6).toFloat(), 0.5f, 1e-5);
  EXPECT_EQ(document.count(QStringLiteral("<Group")), bytesOf(QString(SAMPLE_SCENE)).count("<Group") + 1)
      << "the sample's groups and the fixture's, no handle group";
  const int at = document.indexOf(QStringLiteral("<Instance name=\"R1 box\""));
  ASSERT_GE(at, 0);
  const QString instance = document.mid(at, document.indexOf(QStringLiteral("</Instance>"), at) - at);
  EXPECT_TRUE(instance.contains(QStringLiteral("<visible>true</visible>"))) << instance;
  EXPECT_TRUE(instance.contains(QStringLiteral("<intersectable>true</intersectable>"))) << instance;
  EXPECT_TRUE(instance.contains(QStringLiteral("<disabled>false</disabled>"))) << instance;

  menuEntry("J Data/hall/R1 place/R1 box", "Unset Active");
  EXPECT_EQ(visualiser(), nullptr);
  EXPECT_FALSE(tool()->isHidden(regionBox())) << "shown again";
  EXPECT_EQ(count(picture(), near(0xC0, 0xC0, 0x00)), 0) << "the handles are gone";
}

}  // namespace
}  // namespace JDataTest
