// Extra geometries on a cluster instance's transforms, drawn for the run time only: a marker box added on a
// transform beside the lit box shows in the headless frame there and goes again when removed; each geometry
// once a transform; lights, missing transforms and invalid handles refused; a save with a marker attached
// goes through untroubled.
#include <gtest/gtest.h>

#include "app_support.h"
#include "jdraw/window_info.h"
#include "jkit_testing/config_environment.h"
#include "jserver/camera_layer.h"
#include "jserver/cluster_instance.h"
#include "jserver/screen.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using J::Application;
using Vec2 = Maths::Vec2<float>;
using Vec3 = Maths::Vec3<float>;

constexpr unsigned int kWidth = 64;
constexpr unsigned int kHeight = 48;
constexpr unsigned int kFailure = 0x80000000u;
const Maths::Quat4f kUnrotated(0.0f, 0.0f, 0.0f, 1.0f);

// The lit box ahead of the camera, and a cluster instance beside it whose second transform, left of the lit
// box, carries a red box of its own; the green marker box is larger than it and hides it where it is drawn.
class ClusterExtras : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    JServerTest::initWith({"-jstep", "0.015625"});
    Application::app().setHeadless(true);
    screen_ = J::Screen::create(&record_, "Win32", nullptr, Vec2(kWidth, kHeight), Vec2(1280, 1024), 32);
    ASSERT_TRUE(screen_.valid());
    scene_ = std::make_unique<JServerTest::LitBox>(database_, Maths::Color4b(0xFFFF0000u));
    layer_ = J::CameraLayer::create(screen_, scene_->camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
    J::Cluster frame = J::Cluster::create("frame", database_);
    J::TransformIterator transforms = frame.transforms();
    ASSERT_EQ(transforms.add(Vec3(0, 0, 4), Vec3(1, 1, 1), kUnrotated), 0u);
    ASSERT_EQ(transforms.add(Vec3(-1.5f, 0, 0), Vec3(1, 1, 1), kUnrotated, 0), 1u);
    ASSERT_EQ(transforms.add(scene_->mesh), 0u) << "the cluster's own red box, left of the lit one";
    frame.setVisible(true);

    cluster_ = J::ClusterInstance::create("frame", frame, scene_->zone.root(), database_);
    ASSERT_TRUE(cluster_.valid());
    marker_ = J::Mesh::create(nullptr, J::Database::transient());
    J::Shader paint = J::Shader::create(nullptr, J::TextureEffect(), J::Database::transient());
    paint.setDiffuseColor(Maths::Vec4<float>(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_EQ(marker_.addBox(Maths::Box3f(-0.7f, -0.7f, -0.7f, 0.7f, 0.7f, 0.7f), paint), 0u);
    marker_.setVisible(true);
  }
  void TearDown() override { Application::app().setHeadless(false); }
  static void ticks(unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) ASSERT_TRUE(Application::app().tick());
  }
  // The pixels of the frame's middle row that are more green than red: the marker's, never the red box's.
  unsigned int greenPixels() const {
    unsigned int width = 0, height = 0;
    const unsigned char* frame = screen_.lastFrame(width, height);
    unsigned int count = 0;
    for (unsigned int x = 0; frame && x < width; ++x) {
      const unsigned char* at = frame + (static_cast<size_t>(height / 2) * width + x) * 4;
      if (at[1] > at[2] + 16) ++count;
    }
    return count;
  }

  J::Database database_;
  Draw::WindowInfo record_{4321, nullptr};
  J::Screen screen_;
  std::unique_ptr<JServerTest::LitBox> scene_;
  J::CameraLayer layer_;
  J::ClusterInstance cluster_;
  J::Mesh marker_;
};

TEST_F(ClusterExtras, AnExtraGeometryDrawsOnItsTransformUntilRemoved) {
  ticks(2);
  EXPECT_EQ(greenPixels(), 0u) << "nothing there yet";
  ASSERT_EQ(cluster_.add(1, marker_), 0u);
  ticks(1);
  EXPECT_GT(greenPixels(), 0u) << "the marker on the transform";

  ASSERT_EQ(cluster_.remove(1, marker_), 0u);
  ticks(1);
  EXPECT_EQ(greenPixels(), 0u) << "gone again";
}

TEST_F(ClusterExtras, EachGeometryGoesOnATransformOnceAndWhatCannotGoThereIsRefused) {
  ASSERT_EQ(cluster_.add(1, marker_), 0u);
  EXPECT_NE(cluster_.add(1, marker_) & kFailure, 0u) << "twice";
  EXPECT_EQ(cluster_.add(0, marker_), 0u) << "another transform";
  EXPECT_NE(cluster_.add(2, marker_) & kFailure, 0u) << "no such transform";
  EXPECT_NE(cluster_.add(1, scene_->lamp) & kFailure, 0u) << "a light";
  EXPECT_NE(cluster_.add(1, J::Geom()) & kFailure, 0u);
  EXPECT_NE(J::ClusterInstance().add(1, marker_) & kFailure, 0u);
  EXPECT_NE(J::ClusterInstance::cast(scene_->box).add(0, marker_) & kFailure, 0u) << "a plain instance";

  ASSERT_EQ(cluster_.remove(1, marker_), 0u);
  EXPECT_NE(cluster_.remove(1, marker_) & kFailure, 0u) << "not there any more";
  EXPECT_NE(cluster_.remove(1, scene_->mesh) & kFailure, 0u) << "never there";
  EXPECT_EQ(cluster_.remove(0, marker_), 0u);
}

TEST_F(ClusterExtras, ASaveWithAnExtraAttachedSucceedsAndComplainsOfNothing) {
  ASSERT_EQ(cluster_.add(1, marker_), 0u);
  ticks(2);
  ASSERT_EQ(database_.save(), 0u);
  EXPECT_TRUE(log_.errors->lines.empty());
  ticks(1);
  EXPECT_GT(greenPixels(), 0u) << "still drawn after the save";
  ASSERT_EQ(cluster_.remove(1, marker_), 0u);
}

}  // namespace
