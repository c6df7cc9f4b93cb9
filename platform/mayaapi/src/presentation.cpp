#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <cmath>

#include "graph.h"
#include "jmaths/quat4f.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/scene_graph.h"

namespace MayaHost {
namespace {
constexpr double kCentimetresPerMetre = 100.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kFocalLength = 35.0;
// The type that the connector plug-in registers its locator with.
constexpr unsigned int kConnectorTypeId = 414775;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
}  // namespace
}  // namespace MayaHost

namespace {

using MayaHost::kCentimetresPerMetre;
using MayaHost::kConnectorTypeId;
using MayaHost::kRadiansPerDegree;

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

void placePosition(const MObject& transform, const HostScene::Vec3& position) {
  set(transform, "translateX", position.x * kCentimetresPerMetre);
  set(transform, "translateY", position.y * kCentimetresPerMetre);
  set(transform, "translateZ", position.z * kCentimetresPerMetre);
}

void placeRotation(const MObject& transform, const HostScene::Rotation& rotation) {
  double angles[3];
  eulerAngles(rotation, angles);
  set(transform, "rotateX", angles[0]);
  set(transform, "rotateY", angles[1]);
  set(transform, "rotateZ", angles[2]);
}

void placeTransform(const MObject& transform, const HostScene::Transform& local) {
  placePosition(transform, local.position);
  placeRotation(transform, local.rotation);
  set(transform, "scaleX", local.scale.x);
  set(transform, "scaleY", local.scale.y);
  set(transform, "scaleZ", local.scale.z);
}

MTime::Unit uiUnitFor(double framesPerSecond) { return framesPerSecond == 30.0 ? MTime::kNTSCFrame : MTime::kFilm; }

// A file's key time in frames of the unit; a whole frame within rounding is made exact.
MTime keyTime(double seconds, MTime::Unit unit) {
  const double frames = MTime(seconds, MTime::kSeconds).as(unit);
  const double whole = std::round(frames);
  return MTime(std::fabs(frames - whole) < 1e-4 ? whole : frames, unit);
}

// Where the time lies among the keys: the key before it (or the first) and the share of the way to the next.
template <class T>
size_t keySpan(const std::vector<HostScene::Key<T>>& keys, double seconds, float& share) {
  share = 0.0f;
  const auto later = std::lower_bound(keys.begin(), keys.end(), seconds,
                                      [](const HostScene::Key<T>& key, double time) { return key.time < time; });
  const size_t next = static_cast<size_t>(later - keys.begin());
  if (next == 0) return 0;
  if (next == keys.size()) return keys.size() - 1;
  share = static_cast<float>((seconds - keys[next - 1].time) / (keys[next].time - keys[next - 1].time));
  return next - 1;
}

HostScene::Vec3 positionAt(const std::vector<HostScene::Key<HostScene::Vec3>>& keys, double seconds) {
  float share = 0.0f;
  const size_t at = keySpan(keys, seconds, share);
  if (share == 0.0f) return keys[at].value;
  return keys[at].value + (keys[at + 1].value - keys[at].value) * share;
}

HostScene::Rotation rotationAt(const std::vector<HostScene::Key<HostScene::Rotation>>& keys, double seconds) {
  float share = 0.0f;
  const size_t at = keySpan(keys, seconds, share);
  if (share == 0.0f) return keys[at].value;
  return Maths::sInterpolate(share, keys[at].value, keys[at + 1].value);
}

}  // namespace

namespace MayaHost {
namespace {

// Curves on the three channels that carry the keys' values, in the time unit of the scene.
template <class T, class Values>
void addCurves(const MObject& transform, const std::string& nodeName, const char* channel,
               const std::vector<HostScene::Key<T>>& keys, MTime::Unit unit, Values values) {
  const char* const axes[] = {"X", "Y", "Z"};
  std::vector<MFnAnimCurve> curves;
  for (int axis = 0; axis < 3; ++axis) {
    const std::string plug = std::string(channel) + axes[axis];
    const MObject curve = createNode(MFn::kAnimCurve, nodeName + "_" + plug);
    connect(MPlug(curve, "output"), MPlug(transform, plug));
    curves.emplace_back(curve);
  }
  for (const HostScene::Key<T>& key : keys) {
    double value[3];
    values(key.value, value);
    for (int axis = 0; axis < 3; ++axis) curves[static_cast<size_t>(axis)].addKey(keyTime(key.time, unit), value[axis]);
  }
}

// Whether the track moves the node: a lone key at the rest placement is what the reader gives a channel that
// the file leaves unkeyed.
template <class T, class Same>
bool moves(const HostScene::Track<T>& track, const T& rest, Same same) {
  return track.keys.size() > 1 || (track.keys.size() == 1 && !same(track.keys[0].value, rest));
}

// The node's position and rotation keys as the curves of its channels, and the node kept for evaluation.
void presentKeys(const HostScene::Node& node, const MObject& transform, MTime::Unit unit) {
  const bool moved = moves(node.positionKeys, node.local.position,
                           [](const HostScene::Vec3& a, const HostScene::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; });
  const bool turned = moves(node.rotationKeys, node.local.rotation, [](const HostScene::Rotation& a,
                                                                       const HostScene::Rotation& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  });
  if (!moved && !turned) return;
  if (moved) {
    addCurves(transform, node.name, "translate", node.positionKeys.keys, unit,
              [](const HostScene::Vec3& position, double value[3]) {
                value[0] = position.x * kCentimetresPerMetre;
                value[1] = position.y * kCentimetresPerMetre;
                value[2] = position.z * kCentimetresPerMetre;
              });
  }
  if (turned) {
    addCurves(transform, node.name, "rotate", node.rotationKeys.keys, unit,
              [](const HostScene::Rotation& rotation, double value[3]) { eulerAngles(rotation, value); });
  }
  graph().keyed.push_back(KeyedTransform{transform.record(), &node, moved, turned});
}

}  // namespace

void evaluateKeyedTransforms(double seconds) {
  for (const KeyedTransform& keyed : graph().keyed) {
    const MObject transform(keyed.transform);
    if (keyed.moved) placePosition(transform, positionAt(keyed.node->positionKeys.keys, seconds));
    if (keyed.turned) placeRotation(transform, rotationAt(keyed.node->rotationKeys.keys, seconds));
  }
}

std::string shapeName(const std::string& transformName) {
  size_t digits = transformName.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(transformName[digits - 1]))) --digits;
  return transformName.substr(0, digits) + "Shape" + transformName.substr(digits);
}

std::string sceneFolder() { return graph().model ? graph().model->folder : std::string(); }

namespace {

struct Presented {
  std::vector<MObject> meshShapes;
  std::vector<MObject> shadingSets;  // per material
  std::vector<bool> bones;           // per node: a bone of some skin
  std::vector<MObject> transforms;   // per node
  std::vector<std::pair<MObject, int>> clusters;  // each skin cluster with its skin's index
  MTime::Unit unit = MTime::kFilm;
  std::set<std::string> takenNames;  // the file's node names and those made for its unnamed nodes
};

void setColour(const MObject& node, const std::string& name, const HostScene::Color& colour) {
  set(node, (name + "R").c_str(), colour.r);
  set(node, (name + "G").c_str(), colour.g);
  set(node, (name + "B").c_str(), colour.b);
}

MObject fileTexture(const std::string& name, const std::string& map, const MObject& material, const char* channel) {
  const MObject file = createNode(MFn::kFileTexture, name);
  MFnDependencyNode(file).findPlug("fileTextureName").setValue(MString(map));
  connect(MPlug(file, "outColor"), MPlug(material, channel));
  return file;
}

// A map the reader unpacked from the file is named by its path in the folder it was written to, as a file
// texture names its image; any other as the file names it.
std::string mapPath(const HostScene::Scene& model, const std::string& map) {
  if (map.find_first_of("/\\") != std::string::npos) return map;
  for (const std::string& folder : model.textureFolders) {
    const std::string path = folder + "/" + map;
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return map;
}

// A Phong for a material with a specular colour, else a Lambert, with its file textures, and the shading set
// that shows it.
MObject presentMaterial(const HostScene::Scene& model, const HostScene::Material& material, size_t index) {
  const bool specular = material.specular.r > 0 || material.specular.g > 0 || material.specular.b > 0;
  const std::string name = material.name.empty() ? "material" + std::to_string(index + 1) : material.name;
  const MObject shader = createNode(specular ? MFn::kPhong : MFn::kLambert, name);
  setColour(shader, "color", material.diffuse);
  setColour(shader, "ambientColor", material.ambient);
  setColour(shader, "incandescence", material.emissive);
  const float transparency = 1.0f - material.opacity;
  setColour(shader, "transparency", HostScene::Color{transparency, transparency, transparency, 1.0f});
  if (specular) {
    setColour(shader, "specularColor", material.specular);
    set(shader, "cosinePower", std::max(2.0f, material.shininess));
  }
  if (!material.diffuseMap.empty()) fileTexture(name + "_file", mapPath(model, material.diffuseMap), shader, "color");
  if (!material.specularMap.empty() && specular) {
    fileTexture(name + "_specularFile", mapPath(model, material.specularMap), shader, "specularColor");
  }
  const MObject set = createNode(MFn::kShadingEngine, name + "SG");
  connect(MPlug(shader, "outColor"), MPlug(set, "surfaceShader"));
  return set;
}

// The polygons in the node's frame (the object offset applied), and their shading sets by material.
void presentMesh(const HostScene::Scene& model, const HostScene::Node& node, const MObject& shape,
                 const Presented& presented) {
  auto polygons = std::make_shared<HostScene::Mesh>(model.meshes[static_cast<size_t>(node.mesh)]);
  const HostScene::Matrix offset = HostScene::matrixOf(node.objectOffset);
  HostScene::Matrix turn = HostScene::matrixOf(HostScene::Transform{{0, 0, 0}, node.objectOffset.rotation, {1, 1, 1}});
  for (HostScene::Vec3& position : polygons->positions) position = HostScene::transformPoint(offset, position);
  for (HostScene::Vec3& normal : polygons->normals) normal = HostScene::transformPoint(turn, normal);
  std::map<int, std::vector<unsigned int>> byMaterial;
  for (unsigned int face = 0; face < polygons->faces.size(); ++face) {
    byMaterial[polygons->faces[face].material].push_back(face);
  }
  setMeshPolygons(shape, polygons);
  for (const auto& [material, faces] : byMaterial) {
    if (material >= 0 && static_cast<size_t>(material) < presented.shadingSets.size()) {
      addSetMembers(presented.shadingSets[static_cast<size_t>(material)], shape, faces);
    }
  }
}

void presentCamera(const HostScene::Camera& camera, const std::string& nodeName, const MObject& transform) {
  const MObject shape = createNode(MFn::kCamera, shapeName(nodeName), transform);
  set(shape, "orthographic", camera.orthographic ? 1.0 : 0.0);
  set(shape, "nearClipPlane", camera.nearClip * kCentimetresPerMetre);
  set(shape, "farClipPlane", camera.farClip * kCentimetresPerMetre);
  set(shape, "focalLength", kFocalLength);
  set(shape, "horizontalFilmAperture",
      2.0 * kFocalLength * std::tan(camera.horizontalAngle / 2.0) / kMillimetresPerInch);
}

void presentLight(const HostScene::Light& light, const std::string& nodeName, const MObject& transform) {
  const MFn::Type kinds[] = {MFn::kPointLight, MFn::kSpotLight, MFn::kDirectionalLight, MFn::kAmbientLight};
  const MObject shape = createNode(kinds[static_cast<int>(light.kind)], shapeName(nodeName), transform);
  setColour(shape, "color", light.colour);
  set(shape, "intensity", light.intensity);
}

// The connector's locator below the transform: the plug-in's type, with a plug for each member the file gives,
// its lengths from metres into centimetres, its elevation from degrees into radians and its class as "Type".
void presentConnector(const HostScene::Node& node, const MObject& transform) {
  const MObject locator = createNode(MFn::kPluginDependNode, node.name + "Connector", transform);
  makePluginNode(locator, kConnectorTypeId, MPxNode::kLocatorNode);
  for (const HostScene::Property& member : node.connector) {
    const double number = member.type == HostScene::Property::Type::Integer ? static_cast<double>(member.integer)
                                                                             : member.real;
    if (member.name == "JointLength" || member.name == "KeyLength") {
      addAttribute(locator, member.name);
      set(locator, member.name.c_str(), number * kCentimetresPerMetre);
    } else if (member.name == "KeyElevation") {
      addAttribute(locator, member.name);
      set(locator, member.name.c_str(), number * kRadiansPerDegree);
    } else if (member.name == "Class") {
      addAttribute(locator, "Type");
      MFnDependencyNode(locator).findPlug("Type").setValue(MString(member.text));
    }
  }
}

// A skin cluster feeding the skinned mesh's "inMesh"; its joints and weights come once every node is there.
MObject presentSkin(const MObject& shape, const std::string& nodeName) {
  const MObject cluster = createNode(MFn::kSkinClusterFilter, nodeName + "_skinCluster");
  connect(MPlug(cluster, "outputGeometry"), MPlug(shape, "inMesh"));
  return cluster;
}

// The skin's bones as influences at their slots, empty slots left as gaps; a weight element only where a
// vertex's weight is not 0.
void bindSkin(const MObject& cluster, const HostScene::Skin& skin, const std::vector<MObject>& transforms) {
  for (size_t slot = 0; slot < skin.bones.size(); ++slot) {
    const int bone = skin.bones[slot];
    if (bone >= 0 && static_cast<size_t>(bone) < transforms.size()) {
      addInfluence(cluster, transforms[static_cast<size_t>(bone)], static_cast<unsigned int>(slot));
    }
  }
  for (size_t vertex = 0; vertex < skin.weights.size(); ++vertex) {
    for (const HostScene::Weight& weight : skin.weights[vertex]) {
      if (weight.weight != 0.0f) {
        setSkinWeight(cluster, static_cast<unsigned int>(vertex), static_cast<unsigned int>(weight.bone), weight.weight);
      }
    }
  }
}

// A name for a node the file leaves unnamed, unique in the scene as Maya keeps the names it makes: the parent's
// name (none at the top), the kind of what the node holds and a number, as the 3ds Max host names it.
std::string madeName(const HostScene::Node& node, const std::string& parentName, Presented& presented) {
  const char* kind = node.camera >= 0 ? "camera" : node.light >= 0 ? "light" : node.mesh >= 0 ? "mesh"
                     : node.hasConnector ? "connector" : "group";
  const std::string stem = (parentName.empty() ? std::string() : parentName + "_") + kind;
  for (int number = 1;; ++number) {
    std::string name = stem + std::to_string(number);
    if (presented.takenNames.insert(name).second) return name;
  }
}

// The node's transform (a joint for a skin's bone) below the parent, its shape, then its children in file
// order.
void presentNode(const HostScene::Scene& model, int index, const MObject& parent, const std::string& parentName,
                 Presented& presented) {
  const HostScene::Node& node = model.nodes[static_cast<size_t>(index)];
  const std::string name = node.name.empty() ? madeName(node, parentName, presented) : node.name;
  const bool bone = presented.bones[static_cast<size_t>(index)];
  const MObject transform = createNode(bone ? MFn::kJoint : MFn::kTransform, name, parent);
  presented.transforms[static_cast<size_t>(index)] = transform;
  placeTransform(transform, node.local);
  presentKeys(node, transform, presented.unit);
  if (node.hidden) set(transform, "visibility", 0.0);
  if (node.mesh >= 0) {
    MObject& shape = presented.meshShapes[static_cast<size_t>(node.mesh)];
    if (shape.isNull()) {
      shape = createNode(MFn::kMesh, shapeName(name), transform);
      presentMesh(model, node, shape, presented);
      const int skin = model.meshes[static_cast<size_t>(node.mesh)].skin;
      if (skin >= 0) presented.clusters.emplace_back(presentSkin(shape, name), skin);
    } else {
      addParent(shape, transform);
    }
  }
  if (node.camera >= 0) presentCamera(model.cameras[static_cast<size_t>(node.camera)], name, transform);
  if (node.hasConnector) presentConnector(node, transform);
  if (node.light >= 0) presentLight(model.lights[static_cast<size_t>(node.light)], name, transform);
  for (const int child : node.children) presentNode(model, child, transform, name, presented);
}

}  // namespace

void presentScene(std::unique_ptr<HostScene::Scene> model) {
  resetGraph();
  Graph& scene = graph();
  Presented presented;
  presented.meshShapes.resize(model->meshes.size());
  presented.bones.assign(model->nodes.size(), false);
  for (const HostScene::Skin& skin : model->skins) {
    for (const int bone : skin.bones) {
      if (bone >= 0 && static_cast<size_t>(bone) < presented.bones.size()) presented.bones[static_cast<size_t>(bone)] = true;
    }
  }
  for (size_t material = 0; material < model->materials.size(); ++material) {
    presented.shadingSets.push_back(presentMaterial(*model, model->materials[material], material));
  }
  presented.unit = uiUnitFor(model->frameRate);
  presented.transforms.resize(model->nodes.size());
  for (const HostScene::Node& node : model->nodes) presented.takenNames.insert(node.name);
  for (const int top : model->topLevel) presentNode(*model, top, MObject(), "", presented);
  for (const auto& [cluster, skin] : presented.clusters) {
    bindSkin(cluster, model->skins[static_cast<size_t>(skin)], presented.transforms);
  }
  scene.uiUnit = presented.unit;
  scene.current = MTime(0.0, scene.uiUnit);
  scene.model = std::move(model);
}

}  // namespace MayaHost
