// Builds a scene model in code, for tests of what reads it: also what no file carries (controller kinds, inverse
// kinematics, smoothing groups, empty bone slots, UV animation, hidden nodes), set on the parts it gives back.
#pragma once

#include <memory>
#include <string>

#include "hostscene/export.h"
#include "hostscene/scene.h"

namespace HostScene {

class HOSTSCENE_API SceneBuilder {
 public:
  SceneBuilder();
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // A node below `parent` (-1: at the top level), after the parent's other children; its index.
  int addNode(const std::string& name, int parent = -1, const Transform& local = {});
  Node& node(int index);

  int addMaterial(const Material& material);
  // The mesh, used by every node given; its index.
  int addMesh(const Mesh& mesh);
  void useMesh(int node, int mesh);
  int addCamera(int node, const Camera& camera);
  int addLight(int node, const Light& light);
  // The skin of a mesh; its index.
  int addSkin(int mesh, const Skin& skin);
  // The handle's keys drive the node.
  void driveByIk(int node, int handle);
  void addFileProperty(const Property& property);
  void setFrameRate(double framesPerSecond);
  void setFolder(const std::string& folder);

  // The scene built so far; the builder starts again empty.
  std::unique_ptr<Scene> take();

 private:
  std::unique_ptr<Scene> scene_;
};

}  // namespace HostScene
