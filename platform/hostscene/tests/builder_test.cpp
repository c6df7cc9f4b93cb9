// The builder makes the model in code, with what no file carries.
#include "hostscene/builder.h"

#include <gtest/gtest.h>

namespace {

using namespace HostScene;

TEST(Builder, BuildsTheHierarchyAndWhatNoFileCarries) {
  // Node, mesh and material indices handed out while building are used again on the scene that
  // take() returns, so they must stay valid across it.
  SceneBuilder builder;
  Transform up;
  // Arm and Hand both get this offset of 2 up, so Hand's world height is 0 + 2 + 2 = 4, checked
  // near the end.
  up.position = {0, 2, 0};
  int root = builder.addNode("ZONE_A");
  int arm = builder.addNode("Arm", root, up);
  int hand = builder.addNode("Hand", arm, up);
  int handle = builder.addNode("IkHandle", root);
  // One call marks both ends: Hand becomes Driven and remembers the handle's index, and the handle
  // node gets the Handle role.
  builder.driveByIk(hand, handle);
  builder.node(arm).hidden = true;
  builder.node(arm).rotationKeys.controller = ControllerKind::Tcb;
  builder.node(arm).rotationKeys.keys.push_back({0.5, Rotation(0, 0, 0, 1)});

  Material material;
  material.name = "Scroll";
  material.uvAnimation.push_back({1.0, {0.5f, 0.0f}, {1, 1}, 0});
  int materialIndex = builder.addMaterial(material);
  Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.faces.push_back({{0, 1, 2}, materialIndex, 0x5});
  int meshIndex = builder.addMesh(mesh);
  builder.useMesh(arm, meshIndex);
  builder.useMesh(hand, meshIndex);
  Skin skin;
  // Weights below name places in this list, not nodes: vertex 2 is shared half and half by places
  // 0 (Arm) and 2 (Hand). The -1, a bone without a node, must therefore keep its place.
  skin.bones = {arm, -1, hand};
  skin.meshToBone.resize(3);
  skin.weights = {{{0, 1.0f}}, {{2, 1.0f}}, {{0, 0.5f}, {2, 0.5f}}};
  builder.addSkin(meshIndex, skin);
  builder.setFrameRate(25);
  std::unique_ptr<Scene> scene = builder.take();

  EXPECT_EQ(scene->topLevel, (std::vector<int>{root}));
  EXPECT_EQ(scene->nodes[root].children, (std::vector<int>{arm, handle}));
  EXPECT_EQ(scene->nodes[hand].parent, arm);
  EXPECT_EQ(scene->nodes[hand].ikRole, IkRole::Driven);
  EXPECT_EQ(scene->nodes[hand].ikHandle, handle);
  EXPECT_EQ(scene->nodes[handle].ikRole, IkRole::Handle);
  EXPECT_TRUE(scene->nodes[arm].hidden);
  EXPECT_EQ(scene->nodes[arm].rotationKeys.controller, ControllerKind::Tcb);
  EXPECT_EQ(scene->nodes[hand].mesh, scene->nodes[arm].mesh) << "one mesh, shared";
  EXPECT_EQ(scene->meshes[meshIndex].faces[0].smoothingGroups, 0x5u);
  // The skin is reached through the mesh, which proves that addSkin linked the two.
  EXPECT_EQ(scene->skins.at(scene->meshes[meshIndex].skin).bones[1], -1);
  EXPECT_EQ(scene->materials[materialIndex].uvAnimation.size(), 1u);
  EXPECT_EQ(scene->frameRate, 25.0);
  Vec3 handAt = transformPoint(worldMatrix(*scene, hand), {0, 0, 0});
  EXPECT_FLOAT_EQ(handAt.y, 4.0f);
  EXPECT_TRUE(builder.take()->nodes.empty()) << "the builder starts again";
}

}  // namespace
