// For the builder's tests: a scene built in code (transforms, meshes of given polygons, Lambert and Phong
// materials with their shading sets, file textures, cameras, lights, joints and skin clusters), a database
// copied from the test base and open while the test runs, and the engine mesh read back corner by corner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostscene/scene.h"
#include "jbuilder.h"
#include "jserver/database.h"
#include "jserver/mesh.h"
#include "maya_fixture.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/scene_graph.h"

namespace MayaExportTesting {

inline void setPlug(const MObject& node, const char* plug, double value) {
  MFnDependencyNode(node).findPlug(plug).setValue(value);
}

// Polygons over the points (metres), each polygon the corners' indices.
inline std::shared_ptr<HostScene::Mesh> polygons(const std::vector<HostScene::Vec3>& points,
                                                 const std::vector<std::vector<std::uint32_t>>& faces) {
  auto mesh = std::make_shared<HostScene::Mesh>();
  mesh->positions = points;
  for (const auto& corners : faces) {
    HostScene::Face face;
    face.corners = corners;
    mesh->faces.push_back(face);
  }
  return mesh;
}

// The unit quad in the xy plane as one polygon.
inline std::shared_ptr<HostScene::Mesh> quad() {
  return polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
}

class BuilderTest : public MayaTest {
 protected:
  void SetUp() override {
    MayaTest::SetUp();
    MFileIO::newFile(true);
    writeFile(path("out.j"), readFile(path("base.j")));
    database_ = J::Database::open(path("out.j").c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }
  void TearDown() override {
    database_ = J::Database();
    MFileIO::newFile(true);
  }

  static MObject transform(const std::string& name, const MObject& parent = MObject()) {
    return MayaHost::createNode(MFn::kTransform, name, parent);
  }
  static MObject mesh(const std::string& name, const MObject& parent,
                      const std::shared_ptr<HostScene::Mesh>& polygons) {
    const MObject shape = MayaHost::createNode(MFn::kMesh, name, parent);
    MayaHost::setMeshPolygons(shape, polygons);
    return shape;
  }
  // A material of the kind and its shading set "<name>SG".
  static MObject material(const std::string& name, MFn::Type kind = MFn::kLambert) {
    const MObject shader = MayaHost::createNode(kind, name);
    const MObject set = MayaHost::createNode(MFn::kShadingEngine, name + "SG");
    MayaHost::connect(MPlug(shader, "outColor"), MPlug(set, "surfaceShader"));
    return set;
  }
  static MObject shaderOf(const MObject& set) {
    return JBuilder().sourceNode(MFnDependencyNode(set), "surfaceShader");
  }
  static MObject fileTexture(const std::string& file, const MObject& material, const char* channel) {
    const MObject node = MayaHost::createNode(MFn::kFileTexture, file + "_file");
    MFnDependencyNode(node).findPlug("fileTextureName").setValue(MString(file));
    MayaHost::connect(MPlug(node, "outColor"), MPlug(material, channel));
    return node;
  }
  // A transform with a mesh of the polygons, all in the material's set.
  static MObject meshIn(const std::string& name, const MObject& set, const std::shared_ptr<HostScene::Mesh>& polygons,
                        const MObject& parent = MObject()) {
    const MObject shape = mesh(MayaHost::shapeName(name), transform(name, parent), polygons);
    std::vector<unsigned int> all;
    for (unsigned int p = 0; p < polygons->faces.size(); ++p) all.push_back(p);
    MayaHost::addSetMembers(set, shape, all);
    return shape;
  }

  // The export pass over the scene built so far, into the open database.
  MStatus exportScene(JBuilder& builder) {
    builder.zoneName = "tempZone";
    builder.setDatabase(database_);
    return builder.exportScene();
  }

  // The export pass, and the lines of the category "exporter" that it logged.
  std::vector<std::string> exportLogged(JBuilder& builder) {
    const AllLines lines;
    EXPECT_TRUE(exportScene(builder));
    return lines.exporter();
  }

  J::Database database_;
};

// The position of each corner of each triangle, in drawing order.
inline std::vector<std::vector<Maths::Vec3<float>>> triangleCorners(const J::Mesh& mesh) {
  std::vector<std::vector<Maths::Vec3<float>>> triangles;
  for (J::TriangleIterator t = mesh.triangles(); t.valid(); t.next()) {
    std::vector<Maths::Vec3<float>> corners;
    for (unsigned int c = 0; c < 3; ++c) {
      J::WedgeIterator w = mesh.wedges();
      while (w.valid() && w.index() != t.wedge(c)) w.next();
      J::VertexIterator v = mesh.vertices();
      while (v.valid() && v.index() != w.vertex()) v.next();
      corners.push_back(v.vertex());
    }
    triangles.push_back(corners);
  }
  return triangles;
}

// How many of the lines hold the text.
inline size_t linesWith(const std::vector<std::string>& lines, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

}  // namespace MayaExportTesting
