#include "maxsdk/scene_presentation.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "maxsdk/connector.h"
#include "maxsdk/lights_cameras.h"
#include "maxsdk/material.h"
#include "maxsdk/skin_modifier.h"
#include "node_motion.h"

namespace MaxHost {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// From the model's frame (Y up) to the host's (Z up): (x, y, z) becomes (x, -z, y).
const HostScene::Matrix kToZUp = [] {
  HostScene::Matrix m;
  m.m[1][1] = 0;
  m.m[1][2] = -1;
  m.m[2][1] = 1;
  m.m[2][2] = 0;
  return m;
}();
// The class of a Bone object, which the joints of a skin hold.
const Class_ID kBoneClass(0x28BF6E8D, 0x2ECCA840);

const HostScene::Matrix kToYUp = [] {
  HostScene::Matrix m;
  m.m[1][1] = 0;
  m.m[1][2] = 1;
  m.m[2][1] = -1;
  m.m[2][2] = 0;
  return m;
}();

Point3 hostPoint(const HostScene::Vec3& p) { return Point3(p.x, -p.z, p.y); }

Point3 colourOf(const HostScene::Color& colour) { return Point3(colour.r, colour.g, colour.b); }

// The map's coordinate generator of the material's UV keys; false after the error for a refused time.
bool animateMap(const HostScene::Material& material, int frameRate, BitmapTex& map, std::string& error) {
  auto generator = std::make_unique<KeyedUVGen>();
  for (const HostScene::UvKey& key : material.uvAnimation) {
    TimeValue ticks = 0;
    if (!secondsToTicks(key.time, frameRate, ticks)) {
      error = "material '" + material.name + "': a UV key time does not fit the host's 32-bit ticks";
      return false;
    }
    generator->addKey({ticks, {key.offset.x, key.offset.y}, {key.scale.x, key.scale.y}, key.angle});
  }
  map.uvGen = std::move(generator);
  return true;
}

// A material the file leaves unnamed is named by its place, "material1" for the first, as the Maya host
// names it: a shader needs a name to be stored.
std::unique_ptr<StdMat> standardMaterial(const HostScene::Material& material, int index, int frameRate,
                                         std::string& error) {
  auto standard = std::make_unique<StdMat>();
  standard->name = material.name.empty() ? "material" + std::to_string(index + 1) : material.name;
  standard->ambient = colourOf(material.ambient);
  standard->diffuse = colourOf(material.diffuse);
  standard->specular = colourOf(material.specular);
  standard->selfIllumination = colourOf(material.emissive);
  standard->selfIllumColorOn = material.emissive.r > 0 || material.emissive.g > 0 || material.emissive.b > 0;
  // The host's shininess runs from 0 to 1 and stands for exponents up to 100.
  standard->shininess = std::min(1.0f, std::max(0.0f, material.shininess / 100.0f));
  standard->opacity = material.opacity;
  standard->twoSided = material.twoSided;
  if (!material.diffuseMap.empty()) {
    auto map = std::make_unique<BitmapTex>(material.diffuseMap);
    if (!material.uvAnimation.empty() && !animateMap(material, frameRate, *map, error)) return nullptr;
    standard->diffuseMap = std::move(map);
  }
  if (!material.specularMap.empty()) standard->specularMap = std::make_unique<BitmapTex>(material.specularMap);
  return standard;
}

// Whether the face has a material of the file's: none, or the reader's made-up one, is no material.
bool hasMaterial(const HostScene::Scene& model, const HostScene::Face& face) {
  return face.material >= 0 && face.material < static_cast<int>(model.materials.size()) &&
         !model.materials[static_cast<size_t>(face.material)].madeUp;
}

// The materials the mesh's faces use, in the order the faces first use them.
std::vector<int> usedMaterials(const HostScene::Scene& model, const HostScene::Mesh& mesh) {
  std::vector<int> used;
  for (const HostScene::Face& face : mesh.faces) {
    if (!hasMaterial(model, face)) continue;
    if (std::find(used.begin(), used.end(), face.material) == used.end()) used.push_back(face.material);
  }
  return used;
}

// The geometry of a mesh, which every node that holds the mesh instances.
std::shared_ptr<PolyMeshObject> meshObject(const HostScene::Scene& model, const HostScene::Mesh& mesh) {
  auto object = std::make_shared<PolyMeshObject>();
  for (const HostScene::Vec3& position : mesh.positions) object->vertices.push_back(hostPoint(position));
  for (const HostScene::Vec3& normal : mesh.normals) object->normals.push_back(hostPoint(normal));
  for (const HostScene::Vec2& uv : mesh.uvs) object->textureVertices.push_back(Point3(uv.x, uv.y, 0));
  for (const HostScene::Color& colour : mesh.colours) {
    object->colours.push_back(colourOf(colour));
    object->alphas.push_back(colour.a);
  }
  const std::vector<int> used = usedMaterials(model, mesh);
  for (const HostScene::Face& face : mesh.faces) {
    PolyMeshObject::Polygon polygon;
    polygon.corners.assign(face.corners.begin(), face.corners.end());
    polygon.smoothingGroups = face.smoothingGroups;
    // A face without a material has an id past the sub-materials, which gives it the exporter's default.
    polygon.materialId = static_cast<MtlID>(std::find(used.begin(), used.end(), face.material) - used.begin());
    object->polygons.push_back(std::move(polygon));
  }
  return object;
}

// The material of the mesh's nodes: none, one standard material, or a Multi/Sub-Object one named after the
// mesh (or its first node) whose sub-materials are the mesh's materials in the order the faces first use them
// (also for one material when some faces have none).
std::shared_ptr<Mtl> meshMaterial(const HostScene::Scene& model, const HostScene::Mesh& mesh, SceneNode& node,
                                  int frameRate, std::string& error) {
  const std::vector<int> used = usedMaterials(model, mesh);
  if (used.empty()) return nullptr;
  const bool everyFace = std::all_of(mesh.faces.begin(), mesh.faces.end(),
                                     [&](const HostScene::Face& face) { return hasMaterial(model, face); });
  if (used.size() == 1 && everyFace) {
    return standardMaterial(model.materials[static_cast<size_t>(used[0])], used[0], frameRate, error);
  }
  auto multi = std::make_shared<MultiMtl>();
  multi->name = mesh.name.empty() ? node.GetName() : mesh.name;
  for (int material : used) {
    multi->subMaterials.push_back(
        standardMaterial(model.materials[static_cast<size_t>(material)], material, frameRate, error));
  }
  return multi;
}

std::unique_ptr<Object> lightObject(const HostScene::Light& light) {
  LightState state;
  state.color = colourOf(light.colour);
  state.intens = light.intensity;
  state.useAtten = light.range > 0 ? TRUE : FALSE;
  state.attenEnd = light.range > 0 ? light.range : 10.0f;
  Class_ID classId = OMNI_LIGHT_CLASS_ID;
  switch (light.kind) {
    case HostScene::Light::Kind::Point:
      state.type = OMNI_LGT;
      break;
    case HostScene::Light::Kind::Spot:
      state.type = SPOT_LGT;
      classId = SPOT_LIGHT_CLASS_ID;
      state.hotsize = static_cast<float>(light.innerCone * kDegreesPerRadian);
      state.fallsize = static_cast<float>(light.outerCone * kDegreesPerRadian);
      break;
    case HostScene::Light::Kind::Directional:
      state.type = DIRECT_LGT;
      classId = DIR_LIGHT_CLASS_ID;
      break;
    case HostScene::Light::Kind::Ambient:
      state.type = AMBIENT_LGT;
      break;
  }
  return std::make_unique<LightObject>(classId, state);
}

std::unique_ptr<Object> cameraObject(const HostScene::Camera& camera) {
  CameraState state;
  state.fov = camera.horizontalAngle;
  state.nearRange = camera.nearClip;
  state.farRange = camera.farClip;
  state.isOrtho = camera.orthographic ? TRUE : FALSE;
  state.manualClip = TRUE;
  return std::make_unique<CameraObject>(state);
}

const HostScene::Property* member(const std::vector<HostScene::Property>& members, const char* name) {
  for (const HostScene::Property& property : members) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

// A connector described by the node's connector members: "Class" ("standard" or "lego") picks the helper, whose
// parameters are the members named for them; a member that is missing or of another type leaves its parameter
// unset. Any other class leaves the node an empty one.
std::unique_ptr<Object> connectorObject(const std::vector<HostScene::Property>& members) {
  struct Kind {
    const char* name;
    Class_ID classId;
    const char* parameters[3];
  };
  static const Kind kKinds[] = {
      {"standard", STANDARD_CONNECTOR_CLASS_ID, {"JointLength", "KeyLength", "KeyElevation"}},
      {"lego", LEGO_CONNECTOR_CLASS_ID, {"RectLength", "RectWidth", "RectType"}},
  };
  const HostScene::Property* kindName = member(members, "Class");
  for (const Kind& kind : kKinds) {
    if (!kindName || kindName->type != HostScene::Property::Type::Text || kindName->text != kind.name) continue;
    auto connector = std::make_unique<ConnectorObject>(kind.classId);
    for (int which = 1; which <= 3; ++which) {
      const HostScene::Property* value = member(members, kind.parameters[which - 1]);
      if (!value) continue;
      if (value->type == HostScene::Property::Type::Real) {
        connector->setFloat(which, static_cast<float>(value->real));
      } else if (value->type == HostScene::Property::Type::Integer) {
        connector->setFloat(which, static_cast<float>(value->integer));
      } else if (value->type == HostScene::Property::Type::Text && which == 3 &&
                 kind.classId == LEGO_CONNECTOR_CLASS_ID) {
        connector->setText(value->text);
      }
    }
    return connector;
  }
  return makeDummy();
}

class Presenter {
 public:
  Presenter(const HostScene::Scene& model, int frameRate) : model_(model), frameRate_(frameRate) {}

  void present(int index, SceneNode& parent, const Matrix3& parentWorld, const Placement& parentPlacement) {
    if (!error_.empty()) return;
    const HostScene::Node& source = model_.nodes[static_cast<size_t>(index)];
    SceneNode& node = parent.addChild(source.name.empty() ? madeName(source, parent) : source.name);
    presented_.emplace_back(index, &node);
    const HostScene::Matrix world = kToZUp * HostScene::worldMatrix(model_, index);
    const HostScene::Matrix offset = HostScene::matrixOf(source.objectOffset);
    // A camera or light looks down the local -Z of its node with +Y up, as the model's object space does, so its
    // object space is the node's own; other objects keep their offset, carried into the host's frame.
    const bool looks = source.camera >= 0 || source.light >= 0;
    const Placement placement{looks ? offset : kToYUp, !looks};
    const Matrix3 hostWorld = hostMatrix(world * placement.after);
    node.setLocalTransform(hostWorld * Inverse(parentWorld));
    motions_.push_back(nodeMotion(source, parentPlacement, placement, frameRate_, error_));
    if (!looks) node.setObjectOffset(hostMatrix(kToZUp * offset * kToYUp));
    node.setUserProperties(source.propertyText);
    if (source.camera >= 0) {
      node.setObject(cameraObject(model_.cameras[static_cast<size_t>(source.camera)]));
    } else if (source.light >= 0) {
      node.setObject(lightObject(model_.lights[static_cast<size_t>(source.light)]));
    } else if (source.mesh >= 0) {
      const HostScene::Mesh& mesh = model_.meshes[static_cast<size_t>(source.mesh)];
      auto found = meshes_.find(source.mesh);
      if (found == meshes_.end()) {
        found = meshes_.emplace(source.mesh, Shared{meshObject(model_, mesh),
                                                    meshMaterial(model_, mesh, node, frameRate_, error_)}).first;
      }
      node.setSharedObject(found->second.object);
      node.setSharedMaterial(found->second.material);
      if (mesh.skin >= 0) skinned_.emplace_back(&node, mesh.skin);
    } else if (source.hasConnector) {
      node.setObject(connectorObject(source.connector));
    } else {
      node.setObject(makeDummy());
    }
    for (int child : source.children) present(child, node, hostWorld, placement);
  }

  // A name for a node the file leaves unnamed, unique in the scene: the parent's name (none at the top), the
  // kind of what the node holds and a number.
  std::string madeName(const HostScene::Node& source, SceneNode& parent) {
    if (takenNames_.empty()) {
      for (const HostScene::Node& named : model_.nodes) takenNames_.insert(named.name);
    }
    const char* kind = source.camera >= 0 ? "camera" : source.light >= 0 ? "light" : source.mesh >= 0 ? "mesh"
                       : source.hasConnector ? "connector" : "group";
    const std::string stem = (parent.IsRootNode() ? std::string() : std::string(parent.GetName()) + "_") + kind;
    for (int number = 1;; ++number) {
      std::string name = stem + std::to_string(number);
      if (takenNames_.insert(name).second) return name;
    }
  }

  // Every skinned node's object becomes a derived object with a Skin modifier over its mesh, whose slots are the
  // skin's bones and whose points are the mesh's vertices; the bones that hold nothing else become Bone objects.
  void setSkins() {
    std::map<int, SceneNode*> nodes(presented_.begin(), presented_.end());
    for (const auto& [node, skinIndex] : skinned_) {
      const HostScene::Skin& skin = model_.skins[static_cast<size_t>(skinIndex)];
      auto modifier = std::make_shared<SkinModifier>();
      for (int bone : skin.bones) {
        const auto found = nodes.find(bone);
        modifier->addBone(found == nodes.end() ? nullptr : found->second);
        if (found != nodes.end() && holdsNothing(model_.nodes[static_cast<size_t>(bone)])) {
          found->second->setObject(std::make_unique<PlainObject>(GEOMOBJECT_CLASS_ID, kBoneClass));
        }
      }
      std::vector<std::vector<BoneAssignment>> points;
      for (const std::vector<HostScene::Weight>& weights : skin.weights) {
        std::vector<BoneAssignment>& point = points.emplace_back();
        for (const HostScene::Weight& weight : weights) point.push_back({weight.bone, weight.weight});
      }
      modifier->setPoints(node, std::move(points));
      auto derived = std::make_shared<DerivedObject>(node->sharedObject());
      derived->addModifier(std::move(modifier));
      node->setSharedObject(std::move(derived));
    }
  }

  // Every presented node with keys or a part in IK gets its controller; false, with the error, for a refused
  // key time.
  bool setControllers(std::string& error) {
    error = error_;
    if (!error.empty()) return false;
    std::map<int, SceneNode*> nodes(presented_.begin(), presented_.end());
    for (size_t i = 0; i < presented_.size(); ++i) {
      const auto& [index, node] = presented_[i];
      const HostScene::Node& source = model_.nodes[static_cast<size_t>(index)];
      std::unique_ptr<TransformController> motion = std::move(motions_[i]);
      if (!motion && source.ikRole != HostScene::IkRole::None) motion = restingMotion(node->localTransform());
      if (source.ikRole == HostScene::IkRole::Handle) {
        node->setTMController(std::make_unique<IKChainController>(std::move(motion)));
      } else if (source.ikRole == HostScene::IkRole::Driven) {
        const auto handle = nodes.find(source.ikHandle);
        std::vector<INode*> chains;
        if (handle != nodes.end()) chains.push_back(handle->second);
        node->setTMController(std::make_unique<IKController>(std::move(motion), chains, std::vector<INode*>()));
      } else if (motion) {
        node->setTMController(std::move(motion));
      }
    }
    return true;
  }

 private:
  const HostScene::Scene& model_;
  int frameRate_;
  std::string error_;
  std::set<std::string> takenNames_;
  std::vector<std::pair<int, SceneNode*>> presented_;
  std::vector<std::unique_ptr<TransformController>> motions_;
  // What the nodes of one mesh share.
  struct Shared {
    std::shared_ptr<PolyMeshObject> object;
    std::shared_ptr<Mtl> material;
  };
  std::map<int, Shared> meshes_;
  // The nodes of skinned meshes, with their skin.
  std::vector<std::pair<SceneNode*, int>> skinned_;

  static bool holdsNothing(const HostScene::Node& node) {
    return node.mesh < 0 && node.camera < 0 && node.light < 0 && !node.hasConnector;
  }
};

void presentProperties(const HostScene::Scene& model, const PresentationOptions& options, Scene& scene) {
  for (const HostScene::Property& property : model.fileProperties) {
    switch (property.type) {
      case HostScene::Property::Type::Text:
        scene.setTextProperty(property.name, property.text);
        break;
      case HostScene::Property::Type::Integer:
        scene.setIntProperty(property.name, static_cast<int>(property.integer));
        break;
      case HostScene::Property::Type::Real:
        scene.setFloatProperty(property.name, property.real);
        break;
      case HostScene::Property::Type::Boolean:
        scene.setBoolProperty(property.name, property.boolean);
        break;
    }
  }
  for (const auto& [name, value] : options.properties) scene.setTextProperty(name, value);
}

}  // namespace

std::unique_ptr<Scene> presentScene(const HostScene::Scene& model, const PresentationOptions& options,
                                    std::string* error) {
  auto scene = std::make_unique<Scene>();
  scene->setFilePath(model.path);
  scene->setFrameRate(model.frameRate > 0 ? static_cast<int>(lround(model.frameRate)) : 30);
  Presenter presenter(model, scene->frameRate());
  for (int top : model.topLevel) presenter.present(top, scene->root(), Matrix3(), Placement{kToYUp, true});
  std::string refused;
  presenter.setSkins();
  if (!presenter.setControllers(refused)) {
    if (error) *error = refused;
    return nullptr;
  }
  presentProperties(model, options, *scene);
  if (!model.folder.empty()) scene->addMapDirectory(model.folder);
  for (const std::string& folder : model.textureFolders) scene->addMapDirectory(folder);
  for (const std::string& folder : options.mapDirectories) scene->addMapDirectory(folder);
  if (!options.zone.empty()) scene->linkTopLevelUnder(options.zone);
  return scene;
}

}  // namespace MaxHost
