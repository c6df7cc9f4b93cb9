// The mesh manager: turns the triangle mesh of a geometry node into an engine mesh or intersection mesh,
// shares one engine mesh between the nodes that instance one object with one pivot, materials and colour
// use, resolves the shader of every face through a per-mesh cache, and exports sky boxes.
#pragma once

#include <functional>
#include <map>

#include "jserver/group.h"
#include "jserver/imesh.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jutils/avl_tree.h"
#include "jutils/object.h"
#include "jutils/vector.h"
#include "maxsdk/matrix3.h"

class INode;
class Mesh;
class Mtl;
class Object;
class JExport;

struct FaceMaterial {
  uint32_t face = 0;
  Mtl* material = nullptr;
  Mtl* subMaterial = nullptr;
  bool operator==(const FaceMaterial& other) const {
    return face == other.face && material == other.material && subMaterial == other.subMaterial;
  }
};

class MeshInstance : public Utils::Object {
 public:
  bool sameUse(const MeshInstance& other) const;

  J::Geom geom;
  bool ambientColours = false;
  bool diffuseColours = false;
  bool vertexAlpha = false;
  Utils::Vector<FaceMaterial> faceMaterials;
  Matrix3 pointTransform;
  int kind = 0;
};

struct ShaderCacheEntry {
  Mtl* material = nullptr;
  Mtl* subMaterial = nullptr;
  bool ambientColours = false, diffuseColours = false, vertexAlpha = false, dwd = false;
  bool twoSided = false;
  J::Shader shader;
  bool matches(Mtl* mtl, Mtl* sub, bool ambient, bool diffuse, bool alpha, bool depth) const {
    return material == mtl && subMaterial == sub && ambientColours == ambient && diffuseColours == diffuse &&
           vertexAlpha == alpha && dwd == depth;
  }
  bool operator==(const ShaderCacheEntry& other) const {
    return matches(other.material, other.subMaterial, other.ambientColours, other.diffuseColours,
                   other.vertexAlpha, other.dwd);
  }
};

// The three iterators a mesh is filled through.
struct MeshIterators {
  J::TriangleIterator triangles;
  J::WedgeIterator wedges;
  J::VertexIterator vertices;
};

// The vertex-colour use of a fill's faces, and whether their shaders skip the depth write.
struct FaceColours {
  bool ambient = false, diffuse = false, alpha = false, dwd = false;
};

// The engine geometry a fill adds faces to: its word in messages and its counts.
struct FillTarget {
  const char* kind;
  std::function<unsigned int()> triangles, wedges, vertices;
};

// Told the wedges of each face added: three, and three more for the back of a two-sided face.
using FaceAdded = std::function<void(int face, const unsigned int* wedges, bool twoSided)>;

// What adding one face did.
enum class FaceResult { Added, Degenerate, Refused };

class MeshMgr : public Utils::Object {
 public:
  static constexpr unsigned int kMostTriangles = 65533;
  static constexpr unsigned int kMostWedges = 65529;
  static constexpr unsigned int kMostVertices = 65532;

  explicit MeshMgr(JExport& run) : run_(run) {}

  J::Object exportMeshNode(INode* node, const J::Group& parent);
  J::Mesh meshForNode(INode* node, const char* name, bool& reused, INode* reference = nullptr);
  J::IntersectionMesh intersectionMeshForNode(INode* node, const char* name, bool& reused,
                                              INode* reference = nullptr);
  Utils::Ref<MeshInstance> findInstance(INode* node, ::Object* object, Mesh& mesh, const Matrix3& pointTransform,
                                        int kind);
  void analyseVertexColours(INode* node, Mesh& mesh, MeshInstance& instance);
  void fillMesh(INode* node, Mesh& mesh, bool ambientColours, bool diffuseColours, bool vertexAlpha,
                const J::Mesh& engineMesh, MeshIterators& iterators, const Matrix3& normalTransform,
                const Matrix3& pointTransform);
  // Adds the faces in order, within the limits and their messages, until the engine refuses one.
  void fillFaces(INode* node, Mesh& mesh, const FaceColours& colours, const FillTarget& target,
                 MeshIterators& iterators, const Matrix3& normalTransform, const Matrix3& pointTransform,
                 const FaceAdded& added);
  void fillIntersectionMesh(INode* node, Mesh& mesh, const J::IntersectionMesh& engineMesh,
                            J::FullTriangleIterator& triangles, const Matrix3& pointTransform);
  J::Shader shaderForFace(INode* node, uint16_t materialId, bool ambientColours, bool diffuseColours,
                          bool vertexAlpha, bool dwd, bool firstFace, bool& twoSided);
  J::Shader defaultShader(bool ambientColours, bool diffuseColours, bool vertexAlpha, bool dwd);
  bool skyBoxLighting(INode* node);

  // Level-of-detail groups of meshes (mesh_lod.cpp): the group node's engine group, or an empty object.
  J::Object exportLodGroup(INode* node, const J::Group& parent);
  J::LodHolder createLodHolder(INode* node);
  // The holder recorded for a level mesh; the first recorded stays.
  J::LodHolder lodHolderOfMesh(const J::Mesh& mesh);
  void setLodHolderOfMesh(const J::Mesh& mesh, const J::LodHolder& holder);

 private:
  struct ObjectOrder {
    static bool less(const J::ObjectBase& a, const J::ObjectBase& b) { return a <= b && a != b; }
  };

  J::Geom geomForNode(INode* node, const char* name, bool& reused, INode* reference, int kind);
  J::Object exportSkyBox(INode* node, const J::Group& parent, J::Mesh mesh);

  JExport& run_;
  Utils::Vector<ShaderCacheEntry> shaderCache_;
  std::map<::Object*, Utils::Vector<Utils::Ref<MeshInstance>>> instances_;
  Utils::AVLTree<J::Mesh, J::LodHolder, ObjectOrder> lodHolders_;
};

// Adds one face: reversed corners, and the back side too when two-sided; `wedges` (six entries, or null)
// receives the wedge indices. Degenerate when two corners coincide or the face has no area; Refused when the
// engine would not take a vertex, wedge or triangle.
FaceResult addFaceTriangles(JExport& run, Mesh& mesh, int face, unsigned int* wedges, bool twoSided,
                            bool ambientColours, bool diffuseColours, bool vertexAlpha, const J::Shader& shader,
                            MeshIterators& iterators, const Matrix3& normalTransform, const Matrix3& pointTransform);
bool isSkyBoxNode(INode* node);
