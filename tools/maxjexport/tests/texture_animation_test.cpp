// An animated texture map: its coordinates' motion becomes the animation named after the shader, an asset of
// the texture, with the translation in track 0.
#include <gtest/gtest.h>

#include <memory>

#include "jserver/animation.h"
#include "jserver/shader.h"
#include "level_export.h"
#include "maxsdk/controllers.h"
#include "maxsdk/material.h"

namespace {

// A square texture whose side is a power of two.
const char kTextureFolder[] = "/usr/share/assimp/models/3DS";

// A mesh of a single triangle. Its texture vertices repeat the positions, so the map has
// coordinates to move across the surface.
std::shared_ptr<Object> triangle() {
  auto object = std::make_shared<MaxHost::PolyMeshObject>();
  object->vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
  object->textureVertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
  MaxHost::PolyMeshObject::Polygon polygon;
  polygon.corners = {0, 1, 2};
  object->polygons.push_back(polygon);
  return object;
}

// Both variants carry keyed coordinates and differ only in whether keys were added. The unanimated
// one thus shows that the keys, not the kind of coordinates, decide whether an animation is
// written.
std::unique_ptr<StdMat> scrolling(const char* name, bool animated) {
  auto material = std::make_unique<StdMat>();
  material->name = name;
  auto map = std::make_unique<BitmapTex>("test.png");
  auto coordinates = std::make_unique<MaxHost::KeyedUVGen>();
  if (animated) {
    coordinates->addKey({0, {0, 0}, {1, 1}, 0});
    // Between the two keys the offset moves from 0 to 0.5 in the first coordinate while the scale
    // stays at 1. Time 4800 comes back as 1.0 in the exported animation.
    coordinates->addKey({4800, {0.5f, 0}, {1, 1}, 0});
  }
  map->uvGen = std::move(coordinates);
  material->diffuseMap = std::move(map);
  return material;
}

class TextureAnimationTest : public ExportTesting::LevelExportTest {};

TEST_F(TextureAnimationTest, AnAnimatedMapsCoordinatesBecomeTheShadersAnimation) {
  // The folder has to be known to the scene before run(), because the map names only the bare file
  // test.png.
  scene_->addMapDirectory(kTextureFolder);
  // Node and material names differ on purpose of the check: finding the animation as "Scroll"
  // shows that it is named after the material, not after the node.
  add("Scroller", triangle(), scrolling("Scroll", true));
  add("Plain", triangle(), scrolling("Still", false));
  run();
  EXPECT_TRUE(logged("info|exporter|Texture Animation found for 'Scroll'"));
  EXPECT_FALSE(logged("info|exporter|Texture Animation found for 'Still'"));
  EXPECT_FALSE(loggedErrors());
  const J::Animation animation = J::Animation::find("Scroll");
  ASSERT_TRUE(animation.valid());
  EXPECT_FALSE(J::Animation::find("Still").valid());
  ASSERT_EQ(animation.trackSize(0), 2u) << "a steady scroll thins to its ends";
  J::Animation::KeyType type;
  float time = 0;
  Maths::Vec4<float> value;
  // Key 1 is the last of the two, so it must hold the end of the scroll.
  ASSERT_TRUE(animation.getKey(0, 1, type, time, value));
  EXPECT_FLOAT_EQ(time, 1.0f);
  EXPECT_NEAR(value.x, 0.5f, 1e-5);
  const J::TextureEffect texture = J::Shader::find("Scroll").diffuseMap();
  ASSERT_TRUE(texture.valid());
  const J::List assets = texture.assets();
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets.at(0), animation);
}

}  // namespace
