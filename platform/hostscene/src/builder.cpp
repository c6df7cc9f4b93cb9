/*
 * Fills one owned Scene through appending calls, each returned index being the item's position in
 * its list. Nothing is removed, so indices stay valid until the scene is taken, and later calls
 * use them to link nodes, meshes and skins. A parent or handle must therefore be added before what
 * refers to it.
 */
#include "hostscene/builder.h"

namespace HostScene {

SceneBuilder::SceneBuilder() : scene_(std::make_unique<Scene>()) {}

SceneBuilder::~SceneBuilder() = default;

int SceneBuilder::addNode(const std::string& name, int parent, const Transform& local) {
  int index = static_cast<int>(scene_->nodes.size());
  Node node;
  node.name = name;
  node.parent = parent;
  node.local = local;
  scene_->nodes.push_back(node);
  if (parent < 0) {
    scene_->topLevel.push_back(index);
  } else {
    scene_->nodes[parent].children.push_back(index);
  }
  return index;
}

// An index out of range throws std::out_of_range. The reference may dangle after the next addNode,
// which can move the node list.
Node& SceneBuilder::node(int index) { return scene_->nodes.at(index); }

int SceneBuilder::addMaterial(const Material& material) {
  scene_->materials.push_back(material);
  return static_cast<int>(scene_->materials.size()) - 1;
}

int SceneBuilder::addMesh(const Mesh& mesh) {
  scene_->meshes.push_back(mesh);
  return static_cast<int>(scene_->meshes.size()) - 1;
}

void SceneBuilder::useMesh(int node, int mesh) { scene_->nodes.at(node).mesh = mesh; }

int SceneBuilder::addCamera(int node, const Camera& camera) {
  scene_->cameras.push_back(camera);
  int index = static_cast<int>(scene_->cameras.size()) - 1;
  scene_->nodes.at(node).camera = index;
  return index;
}

int SceneBuilder::addLight(int node, const Light& light) {
  scene_->lights.push_back(light);
  int index = static_cast<int>(scene_->lights.size()) - 1;
  scene_->nodes.at(node).light = index;
  return index;
}

int SceneBuilder::addSkin(int mesh, const Skin& skin) {
  scene_->skins.push_back(skin);
  int index = static_cast<int>(scene_->skins.size()) - 1;
  scene_->meshes.at(mesh).skin = index;
  return index;
}

// Marks both ends: the handle gets its role here too, so callers need not set it.
void SceneBuilder::driveByIk(int node, int handle) {
  scene_->nodes.at(handle).ikRole = IkRole::Handle;
  Node& driven = scene_->nodes.at(node);
  driven.ikRole = IkRole::Driven;
  driven.ikHandle = handle;
}

void SceneBuilder::addFileProperty(const Property& property) { scene_->fileProperties.push_back(property); }

void SceneBuilder::setFrameRate(double framesPerSecond) { scene_->frameRate = framesPerSecond; }

void SceneBuilder::setFolder(const std::string& folder) { scene_->folder = folder; }

std::unique_ptr<Scene> SceneBuilder::take() {
  // The move leaves scene_ null, so a new Scene must replace it before the next call; indices then
  // start again at 0.
  std::unique_ptr<Scene> built = std::move(scene_);
  scene_ = std::make_unique<Scene>();
  return built;
}

}  // namespace HostScene
