// For the tests of hearts and their animation: glTF scenes of named nodes below one another, some moving
// between keys, opened as the Maya scene of a builder test, with parameter files beside them.
#pragma once

#include <string>
#include <vector>

#include "builder_scene.h"
#include "gltf_nodes.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MItDag.h"

namespace MayaExportTesting {

using MayaTesting::GltfNode;

// A node with a triangle, so that the pass keeps its group, or an empty one.
inline GltfNode node(const std::string& name, int parent = -1, bool shape = true) {
  GltfNode made;
  made.name = name;
  made.parent = parent;
  made.mesh = shape ? 0 : -1;
  return made;
}

// The node moving by x metres along X from frame 0 to frame 30 (one second at the file's 30 frames a second).
inline GltfNode moving(GltfNode made, double x = 1.0) {
  made.translationKeys = {{0.0, {0, 0, 0}}, {1.0, {x, 0, 0}}};
  return made;
}

// The path of the first node of the name in the walk; empty when there is none.
inline MDagPath pathTo(const std::string& name) {
  for (MItDag it; !it.isDone(); it.next()) {
    MDagPath path;
    it.getPath(path);
    if (MFnDependencyNode(path.node()).name() == name.c_str()) return path;
  }
  return MDagPath();
}

class HeartTest : public BuilderTest {
 protected:
  // Writes the nodes as "scene.gltf", each triangle a mesh of its own, and opens it as the builder's Maya file.
  void open(std::vector<GltfNode> nodes) {
    for (size_t n = 0; n < nodes.size(); ++n) {
      if (nodes[n].mesh >= 0) nodes[n].mesh = static_cast<int>(n);
    }
    MayaTesting::writeGltf(path("scene.gltf"), nodes);
    ASSERT_TRUE(MFileIO::open(path("scene.gltf").c_str()));
    builder_.setMayaFile(path("scene.gltf").c_str());
  }
  // The parameter file of the heart, beside the scene.
  void writeParameters(const std::string& heart, const std::string& text) const {
    writeFile(path(heart + ".txt"), text);
  }
  // The test's database as the test base again, for a second export of the same scene.
  void freshDatabase() {
    database_ = J::Database();
    writeFile(path("out.j"), readFile(path("base.j")));
    database_ = J::Database::open(path("out.j").c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }
  // The export pass with its lines of the category "exporter".
  std::vector<std::string> exportHearts() { return exportLogged(builder_); }

  JBuilder builder_;
};

}  // namespace MayaExportTesting
