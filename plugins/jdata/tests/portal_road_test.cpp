// The portals' road through the editor, offscreen with the engine screen headless, over a project of two files:
// the package's duck as the 3ds Max exporter's host exports it and the demo's sample database, seen through the
// sample's camera. The sample's "door" reads "Portal"; "Mark + instances" on the doorway draws the portal's
// polygon in its inactive colour; after Save All with the mark on, the marker is still drawn, the data shell's
// export of the sample holds no marker and nothing new, and the duck's file has not changed a byte.
#include <QtWidgets/QTreeWidgetItem>

#include <cstdlib>
#include <string>

#include "duck_road.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/camera_select.h"
#include "jserver/portal.h"

namespace JDataTest {
namespace {

// The marker's inactive polygon as the screen shows it: the colour's own navy (0, 0, 128), unlit.
bool navy(QRgb pixel) { return qRed(pixel) < 24 && qGreen(pixel) < 24 && std::abs(qBlue(pixel) - 0x80) < 24; }
int portalPixels(const QImage& picture) { return pixelsWhere(picture, navy); }

class PortalRoad : public DuckRoad {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DuckRoad::SetUp());
    if (IsSkipped()) return;
    meshesBefore_ = meshes();
  }

  // The data shell's list of the sample's stored meshes.
  std::string meshes() { return runJds(folder_.path(), "r sample.j -c 'list Mesh'").output; }

  std::string meshesBefore_;
};

TEST_F(PortalRoad, MarksTheDoorwaysPortalAndSavesNoMarker) {
  QTreeWidgetItem* door = row("J Data/Reusable assets/Portals/door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->text(1), "Portal");
  // The crate hides the doorway from the viewpoint: the screen's own copy of the camera steps aside.
  J::Group viewpoint = cameras_->activeCamera().group();
  ASSERT_TRUE(viewpoint.valid());
  EXPECT_FALSE(viewpoint.isPersistent()) << nameOf(viewpoint);
  viewpoint.setPosition(viewpoint.position() + Maths::Vec3<float>(2.0f, 0.0f, 0.0f));
  const int before = portalPixels(picture("plain.png"));

  QTreeWidgetItem* doorway = row("J Data/hall/doorway");
  ASSERT_NE(doorway, nullptr);
  trigger(itemOf(doorway), "Mark + instances");
  const J::Portal portal = J::Portal::find("door");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(portal, J::PortalInstance::find("hall door")));
  EXPECT_GT(portalPixels(picture("marked.png")), before + 100) << "the portal's polygon, in " << path("marked.png");

  tool()->markChanged(J::PortalInstance::find("hall door"));
  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(portalPixels(picture()), before + 100) << "the marker is back after the save";
  expectDuckUnchanged();
  EXPECT_EQ(savedElements(), elementsBefore()) << "no marker, nothing else new";
  EXPECT_EQ(meshes(), meshesBefore_) << "no marker mesh stored";
}

}  // namespace
}  // namespace JDataTest
