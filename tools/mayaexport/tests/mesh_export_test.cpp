// Meshes from shading sets: fan triangles and their mirroring, a shader per set, a polygon in two sets, a mesh
// without sets, the wedge limit and the engine's refusal, skinned meshes and level-of-detail shapes.
#include <gtest/gtest.h>

#include "builder_scene.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "mayaapi/MFnMesh.h"

namespace {

using MayaExportTesting::AllLines;
using MayaExportTesting::BuilderTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::polygons;
using MayaExportTesting::quad;
using MayaExportTesting::setPlug;
using MayaExportTesting::triangleCorners;
using V = Maths::Vec3<float>;

// Each test builds a small scene in the host, runs a JBuilder over it with exportScene or
// exportLogged, then looks up the engine's objects by name and counts the exporter's log lines. An
// ordinary mesh is found under its transform's name and its instance under the shape's name. Where
// a test holds an AllLines, it must exist before the export runs, since it collects only what is
// printed while it lives.
class MeshExport : public BuilderTest {};

// Compares triangle by triangle and corner by corner, so the order of triangles and the corner
// each one starts from count too: the same triangle begun at another corner fails.
void expectCorners(const std::vector<std::vector<V>>& actual, const std::vector<std::vector<V>>& expected,
                   const char* what) {
  // Keeps the loop from reading past the end of the actual triangles. A failure here leaves only
  // this helper, and the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t t = 0; t < expected.size(); ++t) {
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(actual[t][c].x, expected[t][c].x, 1e-6) << what << " triangle " << t << " corner " << c;
      EXPECT_NEAR(actual[t][c].y, expected[t][c].y, 1e-6) << what << " triangle " << t << " corner " << c;
      EXPECT_NEAR(actual[t][c].z, expected[t][c].z, 1e-6) << what << " triangle " << t << " corner " << c;
    }
  }
}

TEST_F(MeshExport, AQuadIsTwoFanTrianglesMirroredUnderAnOddNumberOfNegativeScales) {
  // The coordinate conversion and a negative scaleX each turn the winding over once, so a case is
  // mirrored when exactly one of them applies; in "both" they cancel out.
  struct Case {
    const char* name;
    bool convert;
    double scaleX;
    bool mirrored;
  } cases[] = {
      {"kept", false, 1.0, false},
      {"flipped", false, -1.0, true},
      {"converted", true, 1.0, true},
      {"both", true, -1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MObject shape = meshIn(c.name, material(std::string(c.name) + "Paint"), quad());
    // The scale goes on the transform above the shape, so the shape's own points stay those of the
    // plain quad.
    setPlug(MFnDagNode(shape).parent(0), "scaleX", c.scaleX);
    JBuilder builder;
    builder.convertCoordinates = c.convert;
    ASSERT_TRUE(exportScene(builder));
    MDagPath path;
    MDagPath::getAPathTo(shape, path);
    // The expected corners are built from the builder's own scale, signs included, so the test
    // need not know which axis the conversion negates.
    const V s = builder.localScale(path);
    // One or three negative components reverse the facing; none or two leave it as it was. This
    // ties the table's mirrored column to the scale really used.
    EXPECT_EQ((s.x < 0) + (s.y < 0) + (s.z < 0) == 1 || (s.x < 0) + (s.y < 0) + (s.z < 0) == 3, c.mirrored);
    const V p[4] = {V(0, 0, 0), V(s.x, 0, 0), V(s.x, s.y, 0), V(0, s.y, 0)};
    const std::vector<std::vector<V>> plain{{p[0], p[1], p[2]}, {p[0], p[2], p[3]}};
    // Swapping the last two corners of each fan triangle reverses its facing while corner 0 still
    // comes first: 0, 1, 2 becomes 0, 2, 1.
    const std::vector<std::vector<V>> mirrored{{p[0], p[2], p[1]}, {p[0], p[3], p[2]}};
    expectCorners(triangleCorners(J::Mesh::find(c.name)), c.mirrored ? mirrored : plain, c.name);
    EXPECT_TRUE(J::Instance::find((std::string(c.name) + "Shape").c_str()).valid());
    // Empties the scene so that the next case exports its own mesh alone; the shape and path of
    // this round must not be used after it.
    MFileIO::newFile(true);
  }
}

TEST_F(MeshExport, EachShadingSetGivesItsShaderAndAPolygonInTwoSetsIsKeptByTheFirst) {
  const auto strip = polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 2}, {1, 3, 4}});
  const MObject shape = mesh("stripShape", transform("strip"), strip);
  const MObject red = material("red"), blue = material("blue");
  MayaHost::addSetMembers(red, shape, {0});
  // Blue lists polygon 0 as well, which red already holds. Red keeps it, so the mesh has two
  // triangles, not three, and blue is left with polygon 1.
  MayaHost::addSetMembers(blue, shape, {1, 0});
  const AllLines lines;
  JBuilder builder;
  ASSERT_TRUE(exportScene(builder));
  const J::Mesh mesh = J::Mesh::find("strip");
  ASSERT_EQ(mesh.triangleCount(), 2u);
  J::TriangleIterator triangles = mesh.triangles();
  EXPECT_EQ(static_cast<const char*>(triangles.shader().name()), std::string("red"));
  triangles.next();
  EXPECT_EQ(static_cast<const char*>(triangles.shader().name()), std::string("blue"));
  EXPECT_EQ(linesWith(lines.exporter(), "warning|exporter|Bogus shading groups on 'stripShape' - reset materials"), 1u);
}

TEST_F(MeshExport, AMeshWithoutSetsIsAnEmptyMeshWithTheWarnings) {
  // Built with mesh and not meshIn, so no material's set ever holds the shape.
  mesh("bareShape", transform("bare"), quad());
  const AllLines lines;
  JBuilder builder;
  ASSERT_TRUE(exportScene(builder));
  const J::Mesh mesh = J::Mesh::find("bare");
  // The mesh is still made, only without triangles, so a lookup by name finds it.
  ASSERT_TRUE(mesh.valid());
  EXPECT_EQ(mesh.triangleCount(), 0u);
  const std::vector<std::string> said = lines.exporter();
  EXPECT_EQ(linesWith(said, "warning|exporter|No sets for Mesh 'bareShape'. Mesh object will have zero polys."), 1u);
  EXPECT_EQ(linesWith(said, "warning|exporter|No valid polygons for Mesh 'bareShape'"), 1u);
}

// Triangles of corners of their own, each at a point no other has.
std::shared_ptr<HostScene::Mesh> separateTriangles(unsigned int count) {
  std::vector<HostScene::Vec3> points;
  std::vector<std::vector<std::uint32_t>> faces;
  for (unsigned int t = 0; t < count; ++t) {
    // Places the triangles in rows of 200, 0.05 apart with legs of 0.02, which leaves gaps of 0.03
    // between neighbours, too wide for their corners to weld. Triangle 201, for example, starts at
    // (0.05, 0.05).
    const float x = float(t % 200) * 0.05f, y = float(t / 200) * 0.05f;
    for (const HostScene::Vec3& corner : {HostScene::Vec3(x, y, 0), HostScene::Vec3(x + 0.02f, y, 0),
                                          HostScene::Vec3(x, y + 0.02f, 0)}) {
      points.push_back(corner);
    }
    // Triangle t owns points 3t to 3t + 2, so no two faces share an index: triangle 2 uses 6, 7
    // and 8.
    faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
  }
  return polygons(points, faces);
}

TEST_F(MeshExport, TheWedgeLimitAndTheEnginesRefusalEndTheSetWithTheirMessage) {
  // 21845 triangles bring 65535 wedges: the next one passes the limit.
  meshIn("many", material("paint"), separateTriangles(21846));
  // One triangle again and again shares its wedges: the engine refuses the 63001st.
  std::vector<std::vector<std::uint32_t>> same(63001, {0, 1, 2});
  // With only three points for all its faces, this mesh cannot reach the wedge limit first, so the
  // refusal comes from the number of triangles alone.
  meshIn("same", material("paint2"), polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, same));
  const AllLines lines;
  JBuilder builder;
  builder.convertCoordinates = false;
  // Hitting either limit does not fail the export: it still returns true, and the mesh keeps the
  // triangles added before.
  ASSERT_TRUE(exportScene(builder));
  EXPECT_EQ(J::Mesh::find("many").triangleCount(), 21845u);
  EXPECT_EQ(J::Mesh::find("many").wedgeCount(), 65535u);
  EXPECT_EQ(J::Mesh::find("same").triangleCount(), 63000u);
  const std::vector<std::string> said = lines.exporter();
  EXPECT_EQ(linesWith(said, "error|exporter|Cannot complete skin 'manyShape' export - too many wedges"), 1u);
  EXPECT_EQ(linesWith(said, "error|exporter|Cannot complete skin 'sameShape' export - too many triangles"), 1u);
  // Saving would order the big meshes' triangles for the cache, which the test does not need.
  for (const char* name : {"many", "same"}) {
    J::Instance::find((std::string(name) + "Shape").c_str()).destroy();
    J::Mesh::find(name).destroy();
  }
}

// Corners 0.0014 apart are one vertex, and one wedge, in the engine: the triangle is refused, counted, and the
// triangles after it are kept.
TEST_F(MeshExport, ATriangleTheEngineRefusesIsLeftOutAndCountedAndTheMeshGoesOn) {
  // The triangle to be refused stands between two good ones, so a count of two proves that the
  // export went on past it.
  meshIn("welded", material("paint"),
         polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.0014f, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 3, 2}, {1, 4, 2}}));
  const AllLines lines;
  JBuilder builder;
  builder.convertCoordinates = false;
  ASSERT_TRUE(exportScene(builder));
  EXPECT_EQ(J::Mesh::find("welded").triangleCount(), 2u);
  const std::vector<std::string> said = lines.exporter();
  EXPECT_EQ(linesWith(said, "warning|exporter|1 triangles of mesh 'weldedShape' refused by the engine - left out"), 1u);
  // A refused triangle is only a warning, unlike the two limits, which are logged as errors.
  EXPECT_EQ(linesWith(said, "error|"), 0u);
}

// A shape shared by three transforms: each placement is an instance of its own.
TEST_F(MeshExport, EachPlacementOfASharedShapeKeepsItsInstance) {
  const MObject shape = meshIn("first", material("paint"), quad());
  ASSERT_TRUE(MayaHost::addParent(shape, transform("second")));
  ASSERT_TRUE(MayaHost::addParent(shape, transform("third")));
  JBuilder builder;
  builder.convertCoordinates = false;
  ASSERT_TRUE(exportScene(builder));
  // The first placement keeps the plain shape name; each later one adds its transform's name after
  // an underscore.
  for (const char* instance : {"firstShape", "firstShape_second", "firstShape_third"}) {
    SCOPED_TRACE(instance);
    EXPECT_TRUE(J::Instance::find(instance).valid());
  }
}

TEST_F(MeshExport, SkinnedMeshesAreWarnedOfUnlessNamedAfterAHeartWhichIsDeferred) {
  for (const char* name : {"body", "heartBody"}) {
    const MObject shape = meshIn(name, material(std::string(name) + "Paint"), quad());
    const MObject cluster = MayaHost::createNode(MFn::kSkinClusterFilter, std::string(name) + "Skin");
    // Feeding the cluster's output into the shape's inMesh is what makes the shape a skinned mesh.
    MayaHost::connect(MPlug(cluster, "outputGeometry"), MPlug(shape, "inMesh"));
  }
  JBuilder builder;
  const std::vector<std::string> said = exportLogged(builder);
  EXPECT_EQ(linesWith(said, "warning|exporter|Skinned mesh 'bodyShape' is not named after a heart - not exported"), 1u);
  EXPECT_EQ(linesWith(said, "info|exporter|Deferring skin 'heartBodyShape' for export later"), 1u);
  // The entry is keyed by the shape's name and is still there after the export, though its heart
  // was not found.
  EXPECT_EQ(builder.deferredSkins.count("heartBodyShape"), 1u);
  // Neither mesh reaches the database: one is turned away at once, the other waits for a heart
  // that the scene does not have.
  EXPECT_FALSE(J::Mesh::find("body").valid());
  EXPECT_FALSE(J::Mesh::find("heartBody").valid());
  // No heart's group is named "heart".
  EXPECT_EQ(linesWith(said, "error|"), 1u);
  EXPECT_EQ(linesWith(said, "error|exporter|Heart not found for deferred skin 'heartBodyShape'"), 1u);
}

TEST_F(MeshExport, LevelShapesAreDeferredAndBuiltIntoTheirHolderAndAMissingLevelIsRefused) {
  const MObject paint = material("paint");
  meshIn("treemesh_lod1", paint, quad());
  // One triangle here against the quad's two lets the counts below tell the levels apart.
  meshIn("treemesh_lod2", paint, polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  meshIn("bushmesh_lod1", paint, quad());
  // Leaves a gap at level 2 between levels 1 and 3.
  meshIn("bushmesh_lod3", paint, quad());
  JBuilder builder;
  const std::vector<std::string> said = exportLogged(builder);
  EXPECT_EQ(linesWith(said, "info|exporter|Deferring LOD Mesh 'treemesh_lodShape1' for export later"), 1u);
  const J::LodHolder tree = J::LodHolder::find("treemeshLOD");
  ASSERT_TRUE(tree.valid());
  ASSERT_EQ(tree.lodCount(), 2u);
  // Levels count from 1 in the names but from 0 in the holder, so lod1 is found at index 0.
  EXPECT_EQ(J::Mesh::cast(tree.lod(0)).triangleCount(), 2u);
  EXPECT_EQ(J::Mesh::cast(tree.lod(1)).triangleCount(), 1u);
  EXPECT_TRUE(J::Instance::find("treemeshLOD").valid());
  EXPECT_EQ(linesWith(said, "error|exporter|Mesh LodHolder 'bushmeshLOD' is missing level 2"), 1u);
  // A gap costs the whole holder: it is not built from level 1 alone.
  EXPECT_FALSE(J::LodHolder::find("bushmeshLOD").valid());
}

}  // namespace
