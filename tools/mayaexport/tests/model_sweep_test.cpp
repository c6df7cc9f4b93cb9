// Package models through both roads, the 3ds Max host's export and the Maya converter: per model and road the
// triangles, vertices, wedges and normals per vertex of the engine meshes against those of the file's meshes
// (read by the scene reader, whose triangles are checked against assimp's own), the cameras and lights assimp
// finds in the file, and the textures found; where both roads keep the same triangles, they make the same
// wedges and normals.
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hostscene/read.h"
#include "hostscene/scene.h"
#include "jserver/camera.h"
#include "jserver/database.h"
#include "jserver/light.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/texture.h"
#include "maya_fixture.h"

namespace {

using MayaExportTesting::ProgramRun;

struct Counts {
  size_t triangles = 0, vertices = 0, wedges = 0, cameras = 0, lights = 0, textures = 0;
  double normalsPerVertex = 0;  // the distinct normals at a vertex, on average
};

long snapped(float value, float step) { return static_cast<long>(std::lround(value / step)); }

// Normals on one point of a grid of hundredths are one.
std::tuple<long, long, long> normalKey(float x, float y, float z) {
  return {snapped(x, 1e-2f), snapped(y, 1e-2f), snapped(z, 1e-2f)};
}

double share(size_t part, size_t whole) { return whole ? static_cast<double>(part) / whole : 0.0; }

// What assimp itself makes of the file, read as the scene reader reads it: the triangles of the polygons' fans
// in the meshes that each node lists, once per list (as the Max road shares a mesh) and once per node (as
// the Maya road makes a mesh for each placement of a shape), whether any normal is given, and the cameras and
// the lights of the kinds hosts have.
struct AssimpCounts {
  size_t sharedTriangles = 0, placedTriangles = 0, cameras = 0, lights = 0;
  size_t pointsAndSpots = 0;  // the only kinds of light the Max road exports
  bool withNormals = false;
};

AssimpCounts assimpCounts(const std::string& file) {
  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  const aiScene* scene = importer.ReadFile(file, aiProcess_ValidateDataStructure);
  AssimpCounts counts;
  EXPECT_TRUE(scene) << importer.GetErrorString();
  if (!scene) return counts;
  auto trianglesOf = [&](const aiMesh& mesh) {
    size_t triangles = 0;
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
      if (mesh.mFaces[f].mNumIndices >= 3) triangles += mesh.mFaces[f].mNumIndices - 2;
    }
    for (unsigned int v = 0; mesh.HasNormals() && v < mesh.mNumVertices; ++v) {
      counts.withNormals = counts.withNormals || mesh.mNormals[v].SquareLength() > 0.0f;
    }
    return triangles;
  };
  std::set<std::vector<unsigned int>> lists;
  std::function<void(const aiNode&)> walk = [&](const aiNode& node) {
    size_t triangles = 0;
    for (unsigned int i = 0; i < node.mNumMeshes; ++i) triangles += trianglesOf(*scene->mMeshes[node.mMeshes[i]]);
    counts.placedTriangles += triangles;
    if (node.mNumMeshes && lists.emplace(node.mMeshes, node.mMeshes + node.mNumMeshes).second) {
      counts.sharedTriangles += triangles;
    }
    for (unsigned int i = 0; i < node.mNumChildren; ++i) walk(*node.mChildren[i]);
  };
  walk(*scene->mRootNode);
  counts.cameras = scene->mNumCameras;
  for (unsigned int i = 0; i < scene->mNumLights; ++i) {
    const aiLightSourceType type = scene->mLights[i]->mType;
    counts.pointsAndSpots += type == aiLightSource_POINT || type == aiLightSource_SPOT;
    counts.lights += type == aiLightSource_POINT || type == aiLightSource_SPOT || type == aiLightSource_DIRECTIONAL ||
                     type == aiLightSource_AMBIENT;
  }
  return counts;
}

using Key = std::tuple<long, long, long>;

Key pointKey(const HostScene::Vec3& p) { return {snapped(p.x, 1e-3f), snapped(p.y, 1e-3f), snapped(p.z, 1e-3f)}; }

// A corner as the engine welds it: its point, normal and texture coordinate.
std::tuple<Key, Key, long, long> cornerKey(const HostScene::Mesh& mesh, uint32_t corner) {
  const HostScene::Vec3 zero{0, 0, 0};
  const HostScene::Vec3& n = corner < mesh.normals.size() ? mesh.normals[corner] : zero;
  const HostScene::Vec2 uv = corner < mesh.uvs.size() ? mesh.uvs[corner] : HostScene::Vec2{0, 0};
  return {pointKey(mesh.positions[corner]), normalKey(n.x, n.y, n.z), snapped(uv.x, 1e-3f), snapped(uv.y, 1e-3f)};
}

bool near(const HostScene::Vec3& a, const HostScene::Vec3& b) {
  return std::fabs(a.x - b.x) <= 1e-3f && std::fabs(a.y - b.y) <= 1e-3f && std::fabs(a.z - b.z) <= 1e-3f;
}

// Two corners within the engine's weld of each other, or no area: the Max road leaves such triangles out.
bool degenerate(const HostScene::Mesh& mesh, const uint32_t corners[3]) {
  const HostScene::Vec3 &a = mesh.positions[corners[0]], &b = mesh.positions[corners[1]],
                        &c = mesh.positions[corners[2]];
  if (near(a, b) || near(b, c) || near(c, a)) return true;
  const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return std::sqrt(nx * nx + ny * ny + nz * nz) <= 1e-6f;
}

// Two corners that are one wedge: the engine refuses such triangles, the Maya road's only loss.
bool refused(const HostScene::Mesh& mesh, const uint32_t corners[3]) {
  const auto a = cornerKey(mesh, corners[0]), b = cornerKey(mesh, corners[1]), c = cornerKey(mesh, corners[2]);
  return a == b || b == c || c == a;
}

// What a mesh of the reader holds in metres, where the engine's weld of a thousandth applies, counting the
// triangles of the polygons' fans that a road keeps: the points, the corners that differ in point, normal or
// texture coordinate, and the normals at each point of those triangles.
struct MeshCounts {
  size_t triangles = 0, vertices = 0, wedges = 0, pointNormals = 0;
};

MeshCounts meshCounts(const HostScene::Mesh& mesh, bool (*leftOut)(const HostScene::Mesh&, const uint32_t[3])) {
  MeshCounts counts;
  std::set<Key> points;
  std::set<std::tuple<Key, Key>> normals;
  std::set<std::tuple<Key, Key, long, long>> corners;
  for (const HostScene::Face& face : mesh.faces) {
    for (size_t c = 2; c < face.corners.size(); ++c) {
      const uint32_t fan[3] = {face.corners[0], face.corners[c - 1], face.corners[c]};
      if (leftOut && leftOut(mesh, fan)) continue;
      ++counts.triangles;
      for (uint32_t corner : fan) {
        const auto key = cornerKey(mesh, corner);
        points.insert(std::get<0>(key));
        normals.emplace(std::get<0>(key), std::get<1>(key));
        corners.insert(key);
      }
    }
  }
  counts.vertices = points.size();
  counts.wedges = corners.size();
  counts.pointNormals = normals.size();
  return counts;
}

// The file's counts as a road makes its meshes: each shared mesh once without its degenerate triangles (the
// Max road), or once per node that places it without the triangles the engine refuses (the Maya road).
struct FileCounts {
  Counts max, maya;
};

FileCounts fileCounts(const HostScene::Scene& scene) {
  FileCounts file;
  size_t maxNormals = 0, mayaNormals = 0;
  std::vector<size_t> placements(scene.meshes.size(), 0);
  for (const HostScene::Node& node : scene.nodes) {
    if (node.mesh >= 0) ++placements[node.mesh];
  }
  for (size_t m = 0; m < scene.meshes.size(); ++m) {
    const MeshCounts max = meshCounts(scene.meshes[m], degenerate), maya = meshCounts(scene.meshes[m], refused);
    file.max.triangles += max.triangles;
    file.max.vertices += max.vertices;
    file.max.wedges += max.wedges;
    maxNormals += max.pointNormals;
    file.maya.triangles += placements[m] * maya.triangles;
    file.maya.vertices += placements[m] * maya.vertices;
    file.maya.wedges += placements[m] * maya.wedges;
    mayaNormals += placements[m] * maya.pointNormals;
  }
  file.max.normalsPerVertex = share(maxNormals, file.max.vertices);
  file.maya.normalsPerVertex = share(mayaNormals, file.maya.vertices);
  return file;
}

size_t readerTriangles(const HostScene::Scene& scene) {
  size_t triangles = 0;
  for (const HostScene::Mesh& mesh : scene.meshes) triangles += meshCounts(mesh, nullptr).triangles;
  return triangles;
}

size_t countOf(unsigned int kind, const J::Database& database) {
  size_t count = 0;
  for (J::ObjectIterator it = J::ObjectIterator::create(kind, database); it.valid(); it.next()) ++count;
  return count;
}

Counts databaseCounts(const std::string& file) {
  Counts counts;
  const J::Database database = J::Database::open(file.c_str(), J::Database::kRead);
  EXPECT_TRUE(database.valid()) << file;
  size_t vertexNormals = 0;
  for (J::ObjectIterator it = J::ObjectIterator::create(J::Mesh::classType(), database); it.valid(); it.next()) {
    const J::Mesh mesh = J::Mesh::cast(it.current());
    counts.triangles += mesh.triangleCount();
    counts.vertices += mesh.vertexCount();
    counts.wedges += mesh.wedgeCount();
    std::set<std::tuple<unsigned int, std::tuple<long, long, long>>> normals;
    for (J::WedgeIterator wedge = mesh.wedges(); wedge.valid(); wedge.next()) {
      const Maths::Vec3<float> n = wedge.normal();
      normals.emplace(wedge.vertex(), normalKey(n.x, n.y, n.z));
    }
    vertexNormals += normals.size();
  }
  counts.normalsPerVertex = share(vertexNormals, counts.vertices);
  counts.cameras = countOf(J::Camera::classType(), database);
  counts.lights = countOf(J::Light::classType(), database);
  counts.textures = countOf(J::Texture::classType(), database);
  return counts;
}

std::string describe(const Counts& c) {
  return std::to_string(c.triangles) + " triangles, " + std::to_string(c.vertices) + " vertices, " +
         std::to_string(c.wedges) + " wedges, " + std::to_string(c.normalsPerVertex) + " normals per vertex, " +
         std::to_string(c.cameras) + " cameras, " + std::to_string(c.lights) + " lights, " +
         std::to_string(c.textures) + " textures";
}

void expectWithin(double value, double reference, double part, const char* what) {
  EXPECT_LE(std::fabs(value - reference), part * reference) << what << ": " << value << " against " << reference;
}

struct Model {
  const char* file;
  size_t textures;  // found and made by each road
};

std::ostream& operator<<(std::ostream& out, const Model& model) { return out << model.file; }

class ModelSweep : public MayaExportTesting::MayaTest, public testing::WithParamInterface<Model> {
 protected:
  Counts maxRoad(const std::string& model) {
    const ProgramRun exported =
        MaxHostTesting::runProgram({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop",
                                    "JBaseFilename=" + path("base.j"), "--zone", "ZONE_Model", model, "max.j"},
                                   dir_);
    EXPECT_EQ(exported.status, 0) << exported.err;
    return databaseCounts(path("max.j"));
  }
  Counts mayaRoad(const std::string& model) {
    const ProgramRun converted = convert({"-b", path("base.j"), "-o", "maya.j", model});
    EXPECT_EQ(converted.status, 0) << converted.err;
    return databaseCounts(path("maya.j"));
  }
};

// The Maya road keeps every triangle that the engine accepts (it refuses those whose corners weld into one
// wedge), the Max road every one that is not degenerate; the wedges and normals of both roads are the file's
// (the Max road's its specified normals) where the file gives normals; and where both roads keep the same
// triangles, they make the same wedges.
TEST_P(ModelSweep, BothRoadsKeepTheFilesMeshesCamerasLightsAndTextures) {
  const Model& model = GetParam();
  const std::string file = std::string(HOSTSCENE_MODELS) + "/" + model.file;
  const AssimpCounts assimp = assimpCounts(file);
  const HostScene::Reading reading = HostScene::read(file);
  ASSERT_TRUE(reading.scene) << reading.error;
  EXPECT_EQ(readerTriangles(*reading.scene), assimp.sharedTriangles) << "the reader keeps every triangle assimp gives";
  FileCounts expected = fileCounts(*reading.scene);
  expected.max.cameras = expected.maya.cameras = assimp.cameras;
  expected.max.lights = assimp.pointsAndSpots;
  expected.maya.lights = assimp.lights;
  expected.max.textures = expected.maya.textures = model.textures;
  const Counts max = maxRoad(file), maya = mayaRoad(file);
  SCOPED_TRACE("file as the Max road shares it: " + describe(expected.max) + "\nmax: " + describe(max) +
               "\nfile as the Maya road places it: " + describe(expected.maya) + "\nmaya: " + describe(maya));
  for (const auto& [road, counts] : {std::pair(&max, &expected.max), std::pair(&maya, &expected.maya)}) {
    SCOPED_TRACE(road == &max ? "the Max road" : "the Maya road");
    expectWithin(road->triangles, counts->triangles, 0.01, "triangles");
    EXPECT_LE(road->vertices, counts->vertices + counts->vertices / 100) << "vertices";
    if (assimp.withNormals) {
      expectWithin(road->wedges, counts->wedges, 0.10, "wedges");
      // Where the engine's weld (within a thousandth, not on a grid) joins points that the grid keeps apart,
      // their normals meet at one vertex.
      if (road->vertices + road->vertices / 100 >= counts->vertices) {
        expectWithin(road->normalsPerVertex, counts->normalsPerVertex, 0.10, "normals per vertex");
      }
    }
    EXPECT_EQ(road->cameras, counts->cameras);
    EXPECT_EQ(road->lights, counts->lights);
    EXPECT_EQ(road->textures, counts->textures);
  }
  if (max.triangles == maya.triangles) {
    expectWithin(max.wedges, maya.wedges, 0.10, "wedges of the Max road against the Maya road's");
    expectWithin(max.normalsPerVertex, maya.normalsPerVertex, 0.10,
                 "normals per vertex of the Max road against the Maya road's");
  }
}

INSTANTIATE_TEST_SUITE_P(PackageModels, ModelSweep,
                         testing::Values(Model{"Collada/duck.dae", 1}, Model{"Collada/teapots.DAE", 1},
                                         Model{"Collada/COLLADA.dae", 0}, Model{"Collada/lights.dae", 0},
                                         Model{"Collada/cameras.dae", 0}, Model{"Collada/kwxport_test_vcolors.dae", 3},
                                         Model{"Collada/earthCylindrical.DAE", 1}, Model{"Collada/sphere.dae", 0},
                                         Model{"Collada/cube_with_2UVs.DAE", 0}, Model{"Collada/Cinema4D.dae", 0},
                                         Model{"glTF2/BoxTextured-glTF/BoxTextured.gltf", 1},
                                         Model{"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1},
                                         Model{"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", 1},
                                         Model{"glTF2/textureTransform/TextureTransformTest.gltf", 5},
                                         Model{"FBX/box.fbx", 0}, Model{"FBX/phong_cube.fbx", 0},
                                         Model{"OBJ/spider.obj", 4}, Model{"OBJ/WusonOBJ.obj", 0},
                                         Model{"OBJ/cube_usemtl.obj", 0}, Model{"OBJ/regr01.obj", 0}));

}  // namespace
