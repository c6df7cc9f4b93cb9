// Meshes and shaders of an exported level, from scenes built node by node and read back through the engine:
// vertex colours and alpha, degenerate and two-sided faces, instances and pivots, sky boxes, and the names
// and flags of shaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jserver/database.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/imesh.h"
#include "jserver/instance.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserver/zone.h"
#include "export_options.h"
#include "level_export.h"
#include "maxsdk/material.h"
#include "walk_testing.h"

namespace {

using Corners = std::array<DWORD, 3>;

struct MeshShape {
  std::vector<Point3> vertices;
  std::vector<Corners> faces;
  std::vector<MtlID> materialIds;  // per face, or none
  std::vector<Point3> colours;     // per vertex, or none
  std::vector<float> alphas;       // per vertex, or none
};

MeshShape square(float size = 1.0f) {
  MeshShape shape;
  shape.vertices = {Point3(0, 0, 0), Point3(size, 0, 0), Point3(size, size, 0), Point3(0, size, 0)};
  shape.faces = {{0, 1, 2}, {0, 2, 3}};
  return shape;
}

MeshShape cube(float size) {
  const float h = size / 2;
  MeshShape shape;
  for (int i = 0; i < 8; ++i) shape.vertices.push_back(Point3(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
  shape.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return shape;
}

std::shared_ptr<MaxHost::PolyMeshObject> objectOf(const MeshShape& shape) {
  auto object = std::make_shared<MaxHost::PolyMeshObject>();
  object->vertices = shape.vertices;
  object->colours = shape.colours;
  object->alphas = shape.alphas;
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    MaxHost::PolyMeshObject::Polygon polygon;
    polygon.corners.assign(shape.faces[i].begin(), shape.faces[i].end());
    polygon.smoothingGroups = 1;
    if (i < shape.materialIds.size()) polygon.materialId = shape.materialIds[i];
    object->polygons.push_back(std::move(polygon));
  }
  return object;
}

std::unique_ptr<StdMat> standard(const std::string& name, bool twoSided = false) {
  auto material = std::make_unique<StdMat>();
  material->name = name;
  material->diffuse = Point3(0.5f, 0.5f, 0.5f);
  material->twoSided = twoSided;
  return material;
}

std::unique_ptr<MultiMtl> multi(const std::string& name, const std::vector<std::string>& subNames) {
  auto material = std::make_unique<MultiMtl>();
  material->name = name;
  for (const std::string& sub : subNames) material->subMaterials.push_back(standard(sub));
  return material;
}

class MeshTest : public ExportTesting::LevelExportTest {
 protected:
  using LevelExportTest::add;
  MaxHost::SceneNode& add(const std::string& name, const MeshShape& shape, std::unique_ptr<Mtl> material = nullptr) {
    return add(name, objectOf(shape), std::move(material));
  }
  J::Mesh mesh(const char* name) { return J::Mesh::find(name, database_); }
  static std::string shaderName(const J::Mesh& mesh, unsigned int triangle = 0) {
    J::TriangleIterator triangles = mesh.triangles();
    for (unsigned int i = 0; i < triangle; ++i) triangles.next();
    return triangles.valid() ? std::string(triangles.shader().name()) : "(none)";
  }
  static std::vector<Maths::Color4b> wedgeColours(const J::Mesh& mesh) {
    std::vector<Maths::Color4b> colours;
    for (J::WedgeIterator wedges = mesh.wedges(); wedges.valid(); wedges.next()) colours.push_back(wedges.color());
    return colours;
  }
  // The geometry that the node's group holds.
  J::Geom geomOf(const char* group) {
    const J::List instances = J::Group::find(group, database_).instances();
    return instances.size() == 1 ? J::Instance::cast(instances.at(0)).geom() : J::Geom();
  }

};

TEST_F(MeshTest, PlainColoursAreIgnoredAndVertexAlphaMakesTheDiffuseAlmostOpaque) {
  MeshShape white = square(), black = square(), tinted = square(), faded = square();
  white.colours.assign(4, Point3(1, 1, 1));
  black.colours.assign(4, Point3(0, 0, 0));
  tinted.colours = {Point3(1, 0, 0), Point3(1, 1, 1), Point3(1, 1, 1), Point3(1, 1, 1)};
  faded.colours.assign(4, Point3(1, 1, 1));
  faded.alphas = {1.0f, 0.5f, 1.0f, 1.0f};
  add("White", white, standard("Wall"));
  add("Black", black, standard("Wall"));
  add("Tinted", tinted, standard("Wall"));
  add("Faded", faded, standard("Wall"));
  run();
  for (const char* plain : {"White", "Black"}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(shaderName(mesh(plain)), "Wall");
    for (const Maths::Color4b& colour : wedgeColours(mesh(plain))) EXPECT_EQ(colour.value(), 0xFFFFFFFFu);
  }
  EXPECT_EQ(shaderName(mesh("Tinted")), "avc:dvc:Wall");
  const J::Shader tintedShader = J::Shader::find("avc:dvc:Wall", database_);
  EXPECT_FALSE(tintedShader.useMaterialAmbient());
  EXPECT_FALSE(tintedShader.useMaterialDiffuse());
  const std::vector<Maths::Color4b> tints = wedgeColours(mesh("Tinted"));
  EXPECT_TRUE(std::any_of(tints.begin(), tints.end(), [](const Maths::Color4b& c) { return c.green() == 0; }));

  EXPECT_EQ(shaderName(mesh("Faded")), "dvc:Wall");
  EXPECT_FLOAT_EQ(J::Shader::find("dvc:Wall", database_).diffuseColor().w, 0.98f);
  const std::vector<Maths::Color4b> alphas = wedgeColours(mesh("Faded"));
  EXPECT_TRUE(std::any_of(alphas.begin(), alphas.end(), [](const Maths::Color4b& c) { return c.alpha() < 200; }));
  EXPECT_FALSE(loggedErrors());
}

TEST_F(MeshTest, DegenerateAndWeldedFacesAreLeftOutAndCountedAndTwoSidedFacesDoubled) {
  MeshShape faces = square();
  faces.vertices.push_back(Point3(2, 0, 0));       // 4: on the line through 0 and 1
  faces.vertices.push_back(Point3(0.0005f, 0, 0));  // 5: within 0.001 of 0
  faces.vertices.push_back(Point3(0.0014f, 0, 0));  // 6: apart from 0, but one vertex with it in the engine
  faces.faces.push_back({0, 1, 4});
  faces.faces.push_back({0, 5, 2});
  // Between the square's two faces: the mesh goes on after the engine refuses it.
  faces.faces.insert(faces.faces.begin() + 1, Corners{0, 6, 2});
  add("Degen", faces, standard("Wall"));
  MeshShape triangle;
  triangle.vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
  triangle.faces = {{0, 1, 2}};
  add("Double", triangle, standard("Glass", true));
  run();
  EXPECT_TRUE(logged("warning|exporter|2 degenerate triangles of mesh 'Degen' left out"));
  EXPECT_TRUE(logged("warning|exporter|1 triangles of mesh 'Degen' refused by the engine - left out"));
  EXPECT_FALSE(loggedErrors());
  EXPECT_EQ(mesh("Degen").triangleCount(), 2u);
  EXPECT_EQ(mesh("Degen").vertexCount(), 4u);

  const J::Mesh doubled = mesh("Double");
  ASSERT_EQ(doubled.triangleCount(), 2u);
  EXPECT_EQ(doubled.wedgeCount(), 6u);
  J::TriangleIterator triangles = doubled.triangles();
  unsigned int front[3], back[3];
  for (unsigned int c = 0; c < 3; ++c) front[c] = triangles.wedge(c);
  triangles.next();
  for (unsigned int c = 0; c < 3; ++c) back[c] = triangles.wedge(c);
  auto wedge = [&doubled](unsigned int index) {
    J::WedgeIterator wedges = doubled.wedges();
    while (wedges.valid() && wedges.index() != index) wedges.next();
    return wedges;
  };
  // The front reverses the corners, the back keeps them; the back's normals are the front's negated.
  for (unsigned int c = 0; c < 3; ++c) {
    EXPECT_EQ(wedge(front[c]).vertex(), wedge(back[2 - c]).vertex());
    EXPECT_FLOAT_EQ(wedge(front[c]).normal().y, -wedge(back[2 - c]).normal().y);
  }
  EXPECT_NE(wedge(front[0]).normal().y, 0.0f);
}

TEST_F(MeshTest, InstancesShareAMeshUnlessTheirPivotsDiffer) {
  const std::shared_ptr<MaxHost::PolyMeshObject> shared = objectOf(square());
  std::shared_ptr<Mtl> wall(standard("Wall"));
  add("InstA", shared).setSharedMaterial(wall);
  add("InstB", shared).setSharedMaterial(wall);
  MaxHost::SceneNode& moved = add("InstC", shared);
  moved.setSharedMaterial(wall);
  moved.setObjectOffset(Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0.5f, 0, 0)));
  run();
  ASSERT_TRUE(mesh("InstA").valid());
  EXPECT_TRUE(geomOf("InstB") == mesh("InstA"));
  EXPECT_FALSE(mesh("InstB").valid());
  EXPECT_TRUE(geomOf("InstC") == mesh("InstC"));
  EXPECT_TRUE(logged("warning|exporter|Node 'InstC' is a mesh instance except for pivot transform. Resetting pivots "
                     "on all instances of this mesh may allow instancing and reduce memory usage."));
}

TEST_F(MeshTest, ASkyBoxOfOneMetreIsTheZonesAndALargerOneIsRefused) {
  add("SKYBOX_sky", cube(1.0f), standard("Sky"));
  add("skybox_big", cube(1.001f), standard("Sky"));
  run();
  const J::Environment environment = J::Zone::find("ZONE_Level", database_).environment();
  ASSERT_TRUE(environment.valid());
  const J::Group sky = environment.skyBox();
  ASSERT_TRUE(sky.valid());
  ASSERT_EQ(sky.instances().size(), 1u);
  EXPECT_TRUE(J::Instance::cast(sky.instances().at(0)).geom() == mesh("SKYBOX_sky"));
  EXPECT_EQ(shaderName(mesh("SKYBOX_sky")), "dwd:Sky");
  EXPECT_TRUE(J::Shader::find("dwd:Sky", database_).depthWriteDisable());
  EXPECT_TRUE(logged("error|exporter|Invalid skybox mesh 'skybox_big'. One or more dimensions of the box exceeds "
                     "1.0m length"));
  EXPECT_TRUE(J::Group::find("skybox_big", database_).valid());
  EXPECT_FALSE(geomOf("skybox_big").valid());
}

TEST_F(MeshTest, ShadersAreNamedAfterMaterialsAndTheirSuffixesSetFlags) {
  MeshShape named = square(), other = square();
  add("Named", named, standard("A:B"));
  add("Other", other, standard("AB"));
  add("Bare", square());
  const std::vector<std::string> subs = {"Brick",     "Gl:ass",      "a_BLENDADD",        "b_CLAMP",
                                         "c_clampu",  "d_CLAMPV",    "e_BLENDADD_CLAMP",  "f_CLAMPV_BLENDADD",
                                         "g_CLAMPU_BLENDADD"};
  MeshShape strip;
  for (MtlID i = 0; i <= subs.size(); ++i) {
    const float x = static_cast<float>(i) * 2;
    const DWORD base = static_cast<DWORD>(strip.vertices.size());
    strip.vertices.insert(strip.vertices.end(), {Point3(x, 0, 0), Point3(x + 1, 0, 0), Point3(x, 1, 0)});
    strip.faces.push_back({base, base + 1, base + 2});
    strip.materialIds.push_back(i == subs.size() ? static_cast<MtlID>(40) : i);
  }
  add("Multi", strip, multi("Mu:lti", subs));
  run();
  EXPECT_EQ(shaderName(mesh("Named")), "AB");
  EXPECT_TRUE(J::Mesh(mesh("Named")).triangles().shader() == J::Mesh(mesh("Other")).triangles().shader());
  EXPECT_TRUE(logged("warning|exporter|Material name 'A:B' contains reserved ':' character(s) and may cause "
                     "duplicate name clash when they are removed."));
  EXPECT_EQ(shaderName(mesh("Bare")), "DEFAULT");
  EXPECT_TRUE(logged("info|exporter|Node 'Bare' doesn't have a valid material, using the default shader"));
  EXPECT_TRUE(logged("warning|exporter|Submaterial name 'Gl:ass' contains reserved ':' character(s) and may cause "
                     "duplicate name clash"));

  struct Row {
    const char* name;
    bool additive, clamped;
    unsigned int clampingType;
  };
  const Row rows[] = {{"Multi:Brick", false, false, 1},          {"Multi:Glass", false, false, 1},
                      {"Multi:a_BLENDADD", true, false, 1},      {"Multi:b_CLAMP", false, true, 1},
                      {"Multi:c_clampu", false, true, 2},        {"Multi:d_CLAMPV", false, true, 3},
                      {"Multi:e_BLENDADD_CLAMP", true, true, 1}, {"Multi:f_CLAMPV_BLENDADD", true, true, 3},
                      {"Multi:g_CLAMPU_BLENDADD", true, true, 2}, {"DEFAULT", false, false, 1}};
  for (unsigned int i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(shaderName(mesh("Multi"), i), rows[i].name);
    const J::Shader shader = J::Shader::find(rows[i].name, database_);
    ASSERT_TRUE(shader.valid());
    EXPECT_EQ(shader.additiveBlend(), rows[i].additive);
    EXPECT_EQ(shader.clampedTextureAddressing(), rows[i].clamped);
    if (rows[i].clamped) {
      EXPECT_EQ(shader.textureClampingType(), rows[i].clampingType);
    }
  }
}

TEST_F(MeshTest, TheOldNamingJoinsWithUnderscoresAndKeepsColons) {
  MeshShape tinted = square();
  tinted.colours = {Point3(1, 0, 0), Point3(1, 1, 1), Point3(1, 1, 1), Point3(1, 1, 1)};
  add("Tinted", tinted, standard("Wall"));
  add("Multi", square(), multi("Mu:lti", {"Brick"}));
  scene_->setTextProperty("OldShaderNaming", "yes");
  run();
  EXPECT_EQ(shaderName(mesh("Tinted")), "vc__Wall");
  EXPECT_EQ(shaderName(mesh("Multi")), "Mu:lti_Brick");
}

TEST_F(MeshTest, AnInvisibleIntersectableNodeGetsAnIntersectionMesh) {
  add("Wall", square(), standard("Glass", true)).setUserProperties("visible = no");
  add("Seen", square(), standard("Glass"));
  run();
  const J::IntersectionMesh wall = J::IntersectionMesh::find("Wall", database_);
  ASSERT_TRUE(wall.valid());
  EXPECT_EQ(wall.triangleCount(), 4u) << "two-sided faces doubled";
  EXPECT_TRUE(geomOf("Wall") == wall);
  EXPECT_FALSE(mesh("Wall").valid());
  EXPECT_FALSE(wall.visible());
  EXPECT_TRUE(wall.intersectable());
  EXPECT_TRUE(mesh("Seen").valid());
  EXPECT_FALSE(J::IntersectionMesh::find("Seen", database_).valid());
}

std::unique_ptr<StdMat> mapped(const std::string& name, const std::string& map) {
  std::unique_ptr<StdMat> material = standard(name);
  material->diffuseMap = std::make_unique<BitmapTex>(map);
  return material;
}

// Maps are looked for by their base name along the map directories, wherever the file named them.
class MapTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    std::filesystem::create_directories(file("maps"));
    WalkTesting::writeRedOverBlue(file("maps/redblue.png"));
    WalkTesting::writeRedOverBlue(file("maps/default.png"));
    scene_->addMapDirectory(file("maps"));
  }
  void TearDown() override {
    noTextures = false;  // the option stays from one run to the next
    MeshTest::TearDown();
  }
  static std::string mapOf(const J::Shader& shader) {
    const J::TextureEffect map = shader.diffuseMap();
    return map.valid() ? std::string(map.name()) : "(none)";
  }
};

TEST_F(MapTest, WindowsMapPathsAreFoundByTheirBaseName) {
  add("Crate", square(), mapped("Crate", "C:\\art\\maps\\redblue.png"));
  add("Slashed", square(), mapped("Slashed", "D:/other/REDBLUE.PNG"));
  add("Lost", square(), mapped("Lost", "C:\\art\\maps\\missing.png"));
  run();
  EXPECT_EQ(mapOf(J::Shader::find("Crate", database_)), "REDBLUE");
  EXPECT_TRUE(J::Shader::find("Slashed", database_).diffuseMap() == J::Shader::find("Crate", database_).diffuseMap());
  EXPECT_EQ(mapOf(J::Shader::find("Lost", database_)), "(none)");
  EXPECT_FALSE(loggedErrors());
}

TEST_F(MapTest, NoTexturesLeavesEveryShaderUntextured) {
  add("Crate", square(), mapped("Crate", "C:\\art\\maps\\redblue.png"));
  scene_->setTextProperty("NoTextures", "yes");
  run();
  EXPECT_EQ(mapOf(J::Shader::find("Crate", database_)), "(none)");
  EXPECT_FALSE(J::Texture::find("REDBLUE", database_).valid());
}

TEST_F(MapTest, DefaultMissingMapGivesAMaplessMaterialTheDefaultTexture) {
  add("Lit", square(), mapped("Lit", "default.png"));
  add("Plain", square(), standard("Plain"));
  scene_->setTextProperty("DefaultMissingMap", "yes");
  run();
  EXPECT_EQ(mapOf(J::Shader::find("Lit", database_)), "DEFAULT");
  EXPECT_EQ(mapOf(J::Shader::find("Plain", database_)), "DEFAULT");
  EXPECT_TRUE(logged("warning|exporter|Invalid diffuse map for shader 'Plain' using default"));
  EXPECT_FALSE(logged("warning|exporter|Invalid diffuse map for shader 'Lit' using default"));
}

// A mesh of that many triangles apart from each other, in a block of 32 x 32 x 32 places.
MeshShape disjointTriangles(unsigned int count) {
  MeshShape shape;
  for (unsigned int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % 32) * 2, y = static_cast<float>(i / 32 % 32) * 2;
    const float z = static_cast<float>(i / 1024) * 2;
    const DWORD base = static_cast<DWORD>(shape.vertices.size());
    shape.vertices.insert(shape.vertices.end(), {Point3(x, y, z), Point3(x + 1, y, z), Point3(x, y + 1, z)});
    shape.faces.push_back({base, base + 1, base + 2});
  }
  return shape;
}

// A grid of that many squares a side, each two triangles over shared corners, rising in a slope along x and y
// so that it has depth.
MeshShape grid(unsigned int side) {
  MeshShape shape;
  for (unsigned int y = 0; y <= side; ++y) {
    for (unsigned int x = 0; x <= side; ++x) shape.vertices.push_back(Point3(float(x), float(y), float(x + y)));
  }
  for (DWORD y = 0; y < side; ++y) {
    for (DWORD x = 0; x < side; ++x) {
      const DWORD corner = y * (side + 1) + x;
      shape.faces.push_back({corner, corner + 1, corner + side + 2});
      shape.faces.push_back({corner, corner + side + 2, corner + side + 1});
    }
  }
  return shape;
}

TEST_F(MeshTest, AMeshStopsAtTheWedgeLimitAndAtTheEnginesTriangleCapacity) {
  add("Scattered", disjointTriangles(22000), standard("Wall"));
  add("Grid", grid(180), standard("Wall"));
  run();
  // 21844 triangles hold 65532 wedges, past the last count that lets a face in.
  EXPECT_TRUE(logged("error|exporter|Cannot complete mesh 'Scattered' export - too many wedges"));
  EXPECT_EQ(mesh("Scattered").triangleCount(), 21844u);
  EXPECT_EQ(mesh("Scattered").wedgeCount(), 65532u);
  // The engine holds 63000 triangles: the face it refuses ends the filling, the faces before it stay.
  EXPECT_TRUE(logged("error|exporter|Cannot complete mesh 'Grid' export - too many triangles"));
  EXPECT_EQ(mesh("Grid").triangleCount(), 63000u);
}

}  // namespace
