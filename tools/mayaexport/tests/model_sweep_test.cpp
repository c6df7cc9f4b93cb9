// Package models through both roads, the 3ds Max host's export and the Maya converter: per model and road the
// triangles, vertices and wedges of the engine meshes against the counts of the file's own meshes, the
// cameras and lights the file holds, and the textures found; what one road keeps the other keeps within a
// tenth.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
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
  // Of the file: the triangles that are not degenerate, which the Max road keeps (the Maya road keeps every
  // triangle the engine accepts), and the point and spot lights, the only kinds the Max road exports.
  size_t sound = 0, pointsAndSpots = 0;
};

bool near(const HostScene::Vec3& a, const HostScene::Vec3& b) {
  return std::fabs(a.x - b.x) <= 1e-3f && std::fabs(a.y - b.y) <= 1e-3f && std::fabs(a.z - b.z) <= 1e-3f;
}

// Two corners within the engine's weld of each other, or no area.
bool degenerate(const HostScene::Mesh& mesh, const uint32_t corners[3]) {
  const HostScene::Vec3 &a = mesh.positions[corners[0]], &b = mesh.positions[corners[1]],
                        &c = mesh.positions[corners[2]];
  if (near(a, b) || near(b, c) || near(c, a)) return true;
  const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return std::sqrt(nx * nx + ny * ny + nz * nz) <= 1e-6f;
}

// What the file's meshes hold, each shared mesh once: the triangles of the polygons' fans, positions apart by
// more than the engine's weld, and corners that differ in position, normal or texture coordinate.
Counts fileCounts(const HostScene::Scene& scene) {
  Counts counts;
  auto snapped = [](float value, float step) { return static_cast<long>(std::lround(value / step)); };
  for (const HostScene::Mesh& mesh : scene.meshes) {
    std::set<std::tuple<long, long, long>> positions;
    std::set<std::vector<long>> corners;
    for (const HostScene::Face& face : mesh.faces) {
      for (size_t c = 2; c < face.corners.size(); ++c) {
        const uint32_t fan[3] = {face.corners[0], face.corners[c - 1], face.corners[c]};
        ++counts.triangles;
        counts.sound += !degenerate(mesh, fan);
      }
      for (uint32_t corner : face.corners) {
        const HostScene::Vec3& p = mesh.positions[corner];
        std::vector<long> key{snapped(p.x, 1e-3f), snapped(p.y, 1e-3f), snapped(p.z, 1e-3f)};
        positions.emplace(key[0], key[1], key[2]);
        if (corner < mesh.normals.size()) {
          const HostScene::Vec3& n = mesh.normals[corner];
          key.insert(key.end(), {snapped(n.x, 1e-2f), snapped(n.y, 1e-2f), snapped(n.z, 1e-2f)});
        }
        if (corner < mesh.uvs.size()) key.insert(key.end(), {snapped(mesh.uvs[corner].x, 1e-3f), snapped(mesh.uvs[corner].y, 1e-3f)});
        corners.insert(key);
      }
    }
    counts.vertices += positions.size();
    counts.wedges += corners.size();
  }
  counts.cameras = scene.cameras.size();
  counts.lights = scene.lights.size();
  for (const HostScene::Light& light : scene.lights) {
    using Kind = HostScene::Light::Kind;
    counts.pointsAndSpots += light.kind == Kind::Point || light.kind == Kind::Spot;
  }
  return counts;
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
  for (J::ObjectIterator it = J::ObjectIterator::create(J::Mesh::classType(), database); it.valid(); it.next()) {
    const J::Mesh mesh = J::Mesh::cast(it.current());
    counts.triangles += mesh.triangleCount();
    counts.vertices += mesh.vertexCount();
    counts.wedges += mesh.wedgeCount();
  }
  counts.cameras = countOf(J::Camera::classType(), database);
  counts.lights = countOf(J::Light::classType(), database);
  counts.textures = countOf(J::Texture::classType(), database);
  return counts;
}

std::string describe(const Counts& c) {
  return std::to_string(c.triangles) + " triangles, " + std::to_string(c.vertices) + " vertices, " +
         std::to_string(c.wedges) + " wedges, " + std::to_string(c.cameras) + " cameras, " +
         std::to_string(c.lights) + " lights, " + std::to_string(c.textures) + " textures";
}

void expectWithin(size_t value, size_t reference, double share, const char* what) {
  EXPECT_LE(std::fabs(static_cast<double>(value) - static_cast<double>(reference)), share * reference)
      << what << ": " << value << " against " << reference;
}

struct Model {
  const char* file;
  size_t textures;  // found and made by each road
};

class ModelSweep : public MayaExportTesting::MayaTest {
 protected:
  ProgramRun run(const std::vector<std::string>& arguments) const {
    return MaxHostTesting::runProgram(arguments, dir_);
  }
  Counts maxRoad(const std::string& model) {
    const ProgramRun exported = run({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop",
                                     "JBaseFilename=" + path("base.j"), "--zone", "ZONE_Model", model, "max.j"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    return databaseCounts(path("max.j"));
  }
  Counts mayaRoad(const std::string& model) {
    const ProgramRun converted = convert({"-b", path("base.j"), "-o", "maya.j", model});
    EXPECT_EQ(converted.status, 0) << converted.err;
    return databaseCounts(path("maya.j"));
  }
};

TEST_F(ModelSweep, BothRoadsKeepTheFilesMeshesCamerasLightsAndTextures) {
  const Model models[] = {
      {"Collada/duck.dae", 1},
      {"Collada/teapots.DAE", 1},
      {"Collada/COLLADA.dae", 0},
      {"Collada/lights.dae", 0},
      {"Collada/cameras.dae", 0},
      {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 1},
      {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1},
      {"Collada/kwxport_test_vcolors.dae", 3},
  };
  for (const Model& model : models) {
    SCOPED_TRACE(model.file);
    const std::string file = std::string(HOSTSCENE_MODELS) + "/" + model.file;
    const HostScene::Reading reading = HostScene::read(file);
    ASSERT_TRUE(reading.scene) << reading.error;
    const Counts expected = fileCounts(*reading.scene);
    const Counts max = maxRoad(file), maya = mayaRoad(file);
    SCOPED_TRACE("file: " + describe(expected) + "\nmax: " + describe(max) + "\nmaya: " + describe(maya));
    expectWithin(max.triangles, expected.sound, 0.01, "triangles of the Max road");
    expectWithin(maya.triangles, expected.triangles, 0.01, "triangles of the Maya road");
    EXPECT_EQ(max.lights, expected.pointsAndSpots);
    EXPECT_EQ(maya.lights, expected.lights);
    for (const Counts* road : {&max, &maya}) {
      expectWithin(road->wedges, expected.wedges, 0.10, "wedges");
      EXPECT_LE(road->vertices, expected.vertices + expected.vertices / 100) << "vertices";
      EXPECT_EQ(road->cameras, expected.cameras);
      EXPECT_EQ(road->textures, model.textures);
    }
    expectWithin(max.wedges, maya.wedges, 0.10, "wedges of the Max road against the Maya road's");
  }
}

}  // namespace
