// The roads of portal pairs and cluster marks through the editor over the demo's sample scene, offscreen with
// the engine screen headless: "Deactivate portal pair" on "hall door" and Save All leave both portal
// instances of the pair disabled in the data shell's export, and one undo with Save All brings back the
// export as it was; "Mark tree" on transform 0 of the fixture's cluster instance draws red markers and boxes
// for transforms 0 and 1 and none for transform 2, and the saved database holds no marker geometry.
#include <QtWidgets/QTreeWidgetItem>

#include "cluster_fixture.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "prefs_pages.h"
#include "road_scene.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

constexpr char kWheelRow[] = "J Data/hall/plinth/rig/frame/0, name:wheel, markup: front, rear";
constexpr char kSideRow[] = "J Data/hall/plinth/rig/frame/2";

// The markers' default red as the screen shows it: much red, little green and blue.
int redPixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      count += qRed(pixel) > 150 && qGreen(pixel) < 60 && qBlue(pixel) < 60 ? 1 : 0;
    }
  }
  return count;
}

QString elementOf(const QStringList& elements, const char* start) {
  for (const QString& element : elements) {
    if (element.startsWith(QString::fromUtf8(start))) return element;
  }
  return QString();
}

class ClusterRoad : public RoadScene {
 protected:
  QImage shot(const char* name) {
    const QImage taken = picture();
    const QString folder = qEnvironmentVariable("CLUSTER_ROAD_SCREENSHOTS");
    if (!folder.isEmpty()) taken.save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    return taken;
  }

  QStringList exported(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return elementsOf(bytesOf(path(name)));
  }
};

TEST_F(ClusterRoad, DeactivatingThePortalPairIsSavedForBothAndOneUndoSavesThemActiveAgain) {
  QTreeWidgetItem* door = row("J Data/hall/doorway/hall door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->text(1), "PortalInstance");
  trigger(itemOf(door), "Deactivate portal pair");
  ASSERT_TRUE(files().saveAll());
  const QStringList after = exported("after.jml");
  for (const char* portal : {"  <PortalInstance name=\"hall door\"", "  <PortalInstance name=\"garden door\""}) {
    SCOPED_TRACE(portal);
    const QString element = elementOf(after, portal);
    ASSERT_FALSE(element.isEmpty());
    EXPECT_TRUE(element.contains("<disabled>true</disabled>")) << element.toStdString();
  }

  JEditor::Manager::instance()->historyManager()->undo();
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(exported("undone.jml"), elementsOf(bytesOf(path("before.jml")))) << "both active again, as they were";
}

TEST_F(ClusterRoad, MarkTreeDrawsTheSubTreesMarkersAndBoxesAndNothingOfThemIsSaved) {
  ASSERT_TRUE(ClusterFixture::build(J::Group::find("plinth").database()));
  tool()->markChanged(ClusterFixture::rig());
  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome stored = runJds(folder_.path(), "r sample.j -c 'list ClusterInstance'");
  ASSERT_NE(stored.output.find("rig"), std::string::npos) << "the fixture is saved:\n" << stored.output;
  // A scene ten times the default's scale, so that the markers take some pixels.
  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(scale, nullptr);
  scale->setScale(10.0f);
  const QImage first = shot("first");
  const int before = redPixels(first);

  QTreeWidgetItem* wheel = row(kWheelRow);
  ASSERT_NE(wheel, nullptr);
  trigger(itemOf(wheel), "Mark tree");
  const QImage marked = shot("marked");
  const int subTree = redPixels(marked);
  EXPECT_GT(subTree, before + 20) << "the markers and boxes of transforms 0 and 1 show";
  JEditor::VisManager* marks = JEditor::getVisManager();
  EXPECT_TRUE(marks->findVisualiser(ClusterFixture::rig(), 1));
  EXPECT_FALSE(marks->findVisualiser(ClusterFixture::rig(), 2));

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome meshes = runJds(folder_.path(), "r sample.j -c 'list Mesh'");
  ASSERT_EQ(meshes.status, 0) << meshes.output;
  EXPECT_NE(meshes.output.find("3 objects listed"), std::string::npos) << "CRATE, bolt and rail only:\n"
                                                                     << meshes.output;
  EXPECT_EQ(redPixels(shot("saved")), subTree) << "the marks back after the save";

  trigger(itemOf(row(kSideRow)), "Mark");
  EXPECT_GT(redPixels(shot("side")), subTree) << "transform 2 had shown nothing";
  trigger(itemOf(row(kWheelRow)), "Unmark tree");
  trigger(itemOf(row(kSideRow)), "Unmark");
  EXPECT_EQ(differingPixels(shot("unmarked"), first), 0) << "unmarking takes every mark";
}

}  // namespace
}  // namespace JDataTest
