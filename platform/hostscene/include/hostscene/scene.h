// The host-neutral scene model that the host stand-ins present: nodes with their placements and keys, the meshes
// they share, materials, cameras, lights, skins, property text and file properties. One frame throughout: Y up,
// right-handed, metres; rotations are unit quaternions turning column vectors; times are in seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostscene/export.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"

namespace HostScene {

using Vec2 = Maths::Vec2<float>;
using Vec3 = Maths::Vec3<float>;
using Rotation = Maths::Quat4f;

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// A placement: a point p lands at position + rotation (scale * p).
struct Transform {
  Vec3 position{0.0f, 0.0f, 0.0f};
  Rotation rotation{0.0f, 0.0f, 0.0f, 1.0f};
  Vec3 scale{1.0f, 1.0f, 1.0f};
};

// What drives a channel in the host: keys between which it interpolates linearly (what files give), curves of
// either kind, or a controller that the host can only sample frame by frame.
enum class ControllerKind { Linear, Bezier, Tcb, Sampled };

template <class T>
struct Key {
  double time = 0.0;
  T value;
};

template <class T>
struct Track {
  ControllerKind controller = ControllerKind::Linear;
  std::vector<Key<T>> keys;
};

// A typed value: a file property or a member of a connector's description.
struct Property {
  enum class Type { Text, Integer, Real, Boolean };
  std::string name;
  Type type = Type::Text;
  std::string text;
  std::int64_t integer = 0;
  double real = 0.0;
  bool boolean = false;
};

// What inverse kinematics does to a node: nothing, the handle whose own keys drive a chain, or a node that the
// handle `ikHandle` moves.
enum class IkRole { None, Handle, Driven };

struct Node {
  std::string name;
  int parent = -1;            // index in Scene::nodes; -1 at the top level
  std::vector<int> children;  // in file order
  Transform local;            // relative to the parent, at rest
  // From the object's own space (mesh points, the frame a camera looks down -Z of with +Y up, the frame a light
  // shines down -Z of) to the node's space.
  Transform objectOffset;
  Track<Vec3> positionKeys;
  Track<Rotation> rotationKeys;
  Track<Vec3> scaleKeys;
  int mesh = -1;
  int camera = -1;
  int light = -1;
  std::string propertyText;  // the artist's property text, verbatim
  bool hasConnector = false;
  std::vector<Property> connector;
  bool hidden = false;
  IkRole ikRole = IkRole::None;
  int ikHandle = -1;
};

struct Face {
  std::vector<std::uint32_t> corners;  // vertex indices, as many as the file's polygon has
  int material = -1;                   // index in Scene::materials
  std::uint32_t smoothingGroups = 0;
};

// The vertex lists run in parallel; normals, uvs and colours are empty when the file gives none.
struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;  // set 0, v up from the image's bottom edge
  std::vector<Color> colours;
  std::vector<Face> faces;
  int skin = -1;  // index in Scene::skins
};

struct Weight {
  int bone = 0;  // slot in Skin::bones
  float weight = 0.0f;
};

// 4 x 4, row by row, turning column vectors.
struct Matrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct Skin {
  std::vector<int> bones;                    // node index per slot; -1 for an empty slot
  std::vector<Matrix> meshToBone;            // per slot: from the mesh's space to the bone's at the bind pose
  std::vector<std::vector<Weight>> weights;  // per vertex of the mesh
};

// A UV animation key of a material's maps: the texture coordinates are scaled, turned by angle (radians) and
// moved by offset.
struct UvKey {
  double time = 0.0;
  Vec2 offset{0.0f, 0.0f};
  Vec2 scale{1.0f, 1.0f};
  float angle = 0.0f;
};

struct Material {
  std::string name;
  Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
  Color diffuse;
  Color specular{0.0f, 0.0f, 0.0f, 1.0f};
  Color emissive{0.0f, 0.0f, 0.0f, 1.0f};
  float opacity = 1.0f;
  float shininess = 0.0f;
  bool twoSided = false;
  // As the file names it (a relative path with folders that finds the map in the file's folder: its full path
  // there), or the name of an embedded image in a texture folder.
  std::string diffuseMap;
  std::string specularMap;
  std::vector<UvKey> uvAnimation;
  // The reader's own material of the faces the file gives none: hosts leave those faces without a material.
  bool madeUp = false;
};

struct Camera {
  std::string name;
  float horizontalAngle = 0.0f;  // the full angle, radians
  float nearClip = 0.0f;
  float farClip = 0.0f;
  float aspect = 0.0f;  // width / height; 0 when the file gives none
  bool orthographic = false;
};

struct Light {
  enum class Kind { Point, Spot, Directional, Ambient };
  std::string name;
  Kind kind = Kind::Point;
  Color colour;
  float intensity = 1.0f;
  float range = 0.0f;      // 0: unbounded
  float innerCone = 0.0f;  // full angles of a spot light's cones, radians
  float outerCone = 0.0f;
};

// A scene owns the private folder its file's embedded images were written to and removes it when it goes.
class HOSTSCENE_API Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  std::string path;
  std::string folder;  // the file's folder, where the maps it names are looked for
  double frameRate = 30.0;
  std::vector<Node> nodes;
  std::vector<int> topLevel;  // the file's top-level nodes, in file order
  std::vector<Mesh> meshes;
  std::vector<Material> materials;
  std::vector<Camera> cameras;
  std::vector<Light> lights;
  std::vector<Skin> skins;
  std::vector<Property> fileProperties;
  std::vector<std::string> textureFolders;
  std::vector<std::string> warnings;  // what the reader could not map

  // The folder (made by the reader) is removed with everything in it when the scene goes.
  void ownFolder(const std::string& folderPath);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The index of the first node of that name, or -1.
HOSTSCENE_API int findNode(const Scene& scene, const std::string& name);

HOSTSCENE_API Matrix matrixOf(const Transform& transform);
HOSTSCENE_API Matrix operator*(const Matrix& a, const Matrix& b);
HOSTSCENE_API Vec3 transformPoint(const Matrix& matrix, const Vec3& point);
// The node's placement in the scene at rest, its parents' included.
HOSTSCENE_API Matrix worldMatrix(const Scene& scene, int node);

}  // namespace HostScene
