// The animations' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless, the plinth made an animation heart and an animation named after the crate's shader: "Play" and
// "Play Backwards" on the plinth's row and its segments' rows move the plinth with the crate in the 3-D
// screen's pixels and leave it where each span ends; the crate shader's row and the "Animations" node's
// entries move the plinth only for the geometry animations; and a right click on the crate in the screen
// offers the shader's texture animation and the plinth's hierarchy, which plays from there.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include "anim_support.h"
#include "control/controller_impl.h"
#include "jejwidgets/lookups.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jserver/camera_layer.h"
#include "jserver/shader.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }

QTreeWidgetItem* childNamed(QTreeWidgetItem* row, const char* text) {
  for (int index = 0; row && index < row->childCount(); ++index) {
    if (row->child(index)->text(0) == text) return row->child(index);
  }
  return nullptr;
}

class AnimationRoad : public RoadScene {
 protected:
  J::Database openRoadSample() override {
    const J::Database database = openSample();
    if (!database.valid()) return database;
    animatePlinth(database);
    slideAnimation("CRATE", Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(0.3f, 0.37f, 0), 1.0f, database);
    return database;
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RoadScene::SetUp());
    if (IsSkipped()) return;
    startX_ = group("plinth").position().x;
    first_ = picture();
  }

  // The picture once every animation started has played to its end: the longest lasts two seconds, eight
  // ticks of the fixed step.
  QImage playedOut() {
    turn(24);
    return picture();
  }

  float plinthShift() { return group("plinth").position().x - startX_; }

  QTreeWidgetItem* animationRow(const char* name) {
    return row(QStringLiteral("J Data/Reusable assets/Animations/%1").arg(QString::fromUtf8(name)));
  }

  float startX_ = 0.0f;
  QImage first_;
};

TEST_F(AnimationRoad, TheRowsPlayTheAnimationAndItsSegmentsForwardsAndBackwardsInTheScreen) {
  QTreeWidgetItem* plinth = animationRow("plinth");
  ASSERT_NE(plinth, nullptr);
  trigger(itemOf(plinth), "Play");
  const QImage moved = playedOut();
  EXPECT_NEAR(plinthShift(), 1.5f, 1e-4f);
  EXPECT_GT(differingPixels(first_, moved), 200) << "the crate moved with the plinth";
  trigger(itemOf(plinth), "Play Backwards");
  EXPECT_EQ(playedOut(), first_) << "back where it started";
  EXPECT_NEAR(plinthShift(), 0.0f, 1e-4f);

  QTreeWidgetItem* away = childNamed(plinth, "away");
  QTreeWidgetItem* back = childNamed(plinth, "back");
  ASSERT_TRUE(away && back);
  trigger(itemOf(away), "Play");
  const QImage halfway = playedOut();
  EXPECT_NEAR(plinthShift(), 0.75f, 1e-4f) << "the first second only";
  EXPECT_GT(differingPixels(first_, halfway), 100);
  EXPECT_GT(differingPixels(moved, halfway), 100);
  trigger(itemOf(away), "Play Backwards");
  EXPECT_EQ(playedOut(), first_) << "from the segment's end to its start";
  trigger(itemOf(back), "Play Backwards");
  EXPECT_EQ(playedOut(), halfway) << "the second second, ending at its start";
  EXPECT_NEAR(plinthShift(), 0.75f, 1e-4f);
}

TEST_F(AnimationRoad, TheShadersRowAndTheNodesEntriesMoveThePlinthForItsAnimationOnly) {
  QTreeWidgetItem* crate = animationRow("CRATE");
  ASSERT_NE(crate, nullptr);
  trigger(itemOf(crate), "Play");
  const QImage slid = playedOut();
  EXPECT_NEAR(plinthShift(), 0.0f, 1e-4f) << "no group plays the shader's animation";

  QTreeWidgetItem* node = row(QStringLiteral("J Data/Reusable assets/Animations"));
  ASSERT_NE(node, nullptr);
  trigger(itemOf(node), "Play all animations");
  const QImage moved = playedOut();
  EXPECT_NEAR(plinthShift(), 1.5f, 1e-4f);
  EXPECT_GT(differingPixels(slid, moved), 200);
  trigger(itemOf(node), "Play all animations backwards");
  EXPECT_EQ(playedOut(), slid) << "the plinth back, the crate's texture as it was left";
  trigger(itemOf(node), "Play all texture animations");
  EXPECT_EQ(playedOut(), slid) << "the texture animation again to its same end";
  EXPECT_NEAR(plinthShift(), 0.0f, 1e-4f) << "no texture animation moves a group";
}

TEST_F(AnimationRoad, ARightClickOnTheCrateOffersItsShadersTextureAndThePlinthsHierarchy) {
  const J::CameraLayer layer = J::CameraLayer::cast(*screen_->cameraLayer());
  ASSERT_TRUE(layer.valid());
  const Maths::Vec2<float> extent = layer.extent();
  const Maths::Vec2<float> corner = layer.centre();
  const QPoint middle(view_->width() / 2, view_->height() / 2);
  const Maths::Vec2<float> at(float(middle.x()) / float(view_->width()) * extent.x - corner.x,
                              float(view_->height() - middle.y()) / float(view_->height()) * extent.y - corner.y);
  J::RayInfo pick;
  ASSERT_TRUE(screen_->cameraLayer()->pick(at, &pick));
  ASSERT_EQ(pick.instance, instance("crate")) << "the crate fills the middle of the view";
  ASSERT_EQ(pick.shader, J::Shader::find("CRATE"));

  auto* controller = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
  ASSERT_NE(controller, nullptr);
  const auto rightClick = [this, controller, middle]() -> QMenu* {
    QTest::mouseMove(view_, middle);
    turn(3);
    QTest::mousePress(view_, Qt::RightButton, Qt::NoModifier, middle);
    turn(3);
    QTest::mouseRelease(view_, Qt::RightButton, Qt::NoModifier, middle);
    turn(3);
    return controller->openMenu();
  };
  QMenu* menu = rightClick();
  ASSERT_NE(menu, nullptr);
  const QStringList texts = menuTexts(*menu);
  EXPECT_TRUE(texts.contains("Animate Shader CRATE diffuse texture")) << texts.join(", ");
  EXPECT_TRUE(texts.contains("Animate Geometry plinth>(Play, Play backwards, Advanced...)")) << texts.join(", ");

  menuEntry(*menu, QStringLiteral("Animate Shader CRATE diffuse texture"))->trigger();
  menu->hide();
  const QImage slid = playedOut();
  EXPECT_NEAR(plinthShift(), 0.0f, 1e-4f) << "the shader's entry moves no group";

  menu = rightClick();
  ASSERT_NE(menu, nullptr);
  QAction* play = menuEntry(*menu, QStringLiteral("Animate Geometry plinth/Play"));
  ASSERT_NE(play, nullptr);
  play->trigger();
  menu->hide();
  EXPECT_GT(differingPixels(slid, playedOut()), 200) << "the crate moved with the plinth";
  EXPECT_NEAR(plinthShift(), 1.5f, 1e-4f);
}

}  // namespace
}  // namespace JDataTest
