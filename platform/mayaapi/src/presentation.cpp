#include <cctype>
#include <cmath>

#include "graph.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/scene_graph.h"

namespace {

constexpr double kCentimetresPerMetre = 100.0;

// The rotations about x, then y, then z (radians) that turn as the unit quaternion does.
void eulerAngles(const HostScene::Rotation& q, double angles[3]) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  // The rotation for column vectors, m = Rz * Ry * Rx.
  const double m00 = 1 - 2 * (y * y + z * z), m10 = 2 * (x * y + z * w), m20 = 2 * (x * z - y * w);
  const double m21 = 2 * (y * z + x * w), m22 = 1 - 2 * (x * x + y * y);
  const double m01 = 2 * (x * y - z * w), m11 = 1 - 2 * (x * x + z * z);
  // The angle about y from its sine and cosine, which keeps its precision near a quarter turn.
  const double cosineY = std::sqrt(m00 * m00 + m10 * m10);
  angles[1] = std::atan2(-m20, cosineY);
  if (cosineY > 1e-9) {
    angles[0] = std::atan2(m21, m22);
    angles[2] = std::atan2(m10, m00);
  } else {
    angles[0] = 0.0;
    angles[2] = std::atan2(-m01, m11);
  }
}

void set(const MObject& node, const char* attribute, double value) {
  MFnDependencyNode(node).findPlug(attribute).setValue(value);
}

void placeTransform(const MObject& transform, const HostScene::Transform& local) {
  set(transform, "translateX", local.position.x * kCentimetresPerMetre);
  set(transform, "translateY", local.position.y * kCentimetresPerMetre);
  set(transform, "translateZ", local.position.z * kCentimetresPerMetre);
  double angles[3];
  eulerAngles(local.rotation, angles);
  set(transform, "rotateX", angles[0]);
  set(transform, "rotateY", angles[1]);
  set(transform, "rotateZ", angles[2]);
  set(transform, "scaleX", local.scale.x);
  set(transform, "scaleY", local.scale.y);
  set(transform, "scaleZ", local.scale.z);
}

MTime::Unit uiUnitFor(double framesPerSecond) { return framesPerSecond == 30.0 ? MTime::kNTSCFrame : MTime::kFilm; }

}  // namespace

namespace MayaHost {

std::string shapeName(const std::string& transformName) {
  size_t digits = transformName.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(transformName[digits - 1]))) --digits;
  return transformName.substr(0, digits) + "Shape" + transformName.substr(digits);
}

std::string sceneFolder() { return graph().model ? graph().model->folder : std::string(); }

namespace {

// The node's transform below the parent, its shape, then its children in file order.
void presentNode(const HostScene::Scene& model, int index, const MObject& parent, std::vector<MObject>& meshShapes) {
  const HostScene::Node& node = model.nodes[static_cast<size_t>(index)];
  const MObject transform = createNode(MFn::kTransform, node.name, parent);
  placeTransform(transform, node.local);
  if (node.hidden) set(transform, "visibility", 0.0);
  if (node.mesh >= 0) {
    MObject& shape = meshShapes[static_cast<size_t>(node.mesh)];
    if (shape.isNull()) shape = createNode(MFn::kMesh, shapeName(node.name), transform);
    else addParent(shape, transform);
  }
  for (const int child : node.children) presentNode(model, child, transform, meshShapes);
}

}  // namespace

void presentScene(std::unique_ptr<HostScene::Scene> model) {
  resetGraph();
  Graph& scene = graph();
  std::vector<MObject> meshShapes(model->meshes.size());
  for (const int top : model->topLevel) presentNode(*model, top, MObject(), meshShapes);
  scene.uiUnit = uiUnitFor(model->frameRate);
  scene.current = MTime(0.0, scene.uiUnit);
  scene.model = std::move(model);
}

}  // namespace MayaHost
