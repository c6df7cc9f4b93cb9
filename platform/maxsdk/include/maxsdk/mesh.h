// A triangle mesh of the host: vertices, faces with their smoothing groups and material ids, texture
// vertices and faces (map channel 1) and vertex colours (map channel 0); and the triangle object that holds
// one, to which the scene's geometry converts.
#pragma once

#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/matrix3.h"
#include "maxsdk/object.h"

typedef uint16_t MtlID;

class MAXSDK_API Face {
 public:
  Face() : v{0, 0, 0}, smGroup(0), flags(0) {}
  MtlID getMatID() const { return matId_; }
  void setMatID(MtlID id) { matId_ = id; }

  DWORD v[3];
  DWORD smGroup;
  DWORD flags;

 private:
  MtlID matId_ = 0;
};

class MAXSDK_API TVFace {
 public:
  TVFace() : t{0, 0, 0} {}
  DWORD t[3];
};

// A normal of a render vertex and the smoothing groups of the faces it stands for.
class MAXSDK_API RNormal {
 public:
  const Point3& getNormal() const { return normal_; }
  void setNormal(const Point3& normal) { normal_ = normal; }
  DWORD getSmGroup() const { return smGroup_; }
  void setSmGroup(DWORD groups) { smGroup_ = groups; }
  void addNormal(const Point3& normal) { normal_ = normal_ + normal; }
  void normalize();

 private:
  Point3 normal_;
  DWORD smGroup_ = 0;
};

// The normal count of a render vertex is in the low bits of its flags; a specified normal sets the flag bit.
#define NORCT_MASK 0xFFu
#define SPECIFIED_NORMAL 0x4000u

// The normals of one vertex as the renderer sees them: one (rn) or several (ern), one per run of faces that
// share a smoothing group, or the normal the mesh specifies.
class MAXSDK_API RVertex {
 public:
  DWORD rFlags = 0;
  RNormal rn;
  std::vector<RNormal> ern;
};

class MAXSDK_API Mesh {
 public:
  int getNumVerts() const { return static_cast<int>(verts.size()); }
  int getNumFaces() const { return static_cast<int>(faces.size()); }
  int getNumTVerts() const { return static_cast<int>(tVerts.size()); }
  int getNumVertCol() const { return static_cast<int>(vertCol.size()); }
  Point3& getVert(int i) { return verts[static_cast<size_t>(i)]; }
  // The face normals and the render vertices, built from the faces' smoothing groups, or taken from the
  // specified normals when there is one per vertex.
  void buildNormals();
  // After buildNormals.
  RVertex* getRVertPtr(int vertex) { return &rVerts[static_cast<size_t>(vertex)]; }
  // The map vertices and faces of a channel; only channel -2 (vertex alpha, the alpha in x) is held here.
  // Null when the channel is empty.
  Point3* mapVerts(int channel) { return channel == -2 && !alphaVerts.empty() ? alphaVerts.data() : nullptr; }
  TVFace* mapFaces(int channel) { return channel == -2 && !alphaFaces.empty() ? alphaFaces.data() : nullptr; }
  Point3& getFaceNormal(int face) { return faceNormals[static_cast<size_t>(face)]; }

  std::vector<Point3> verts;
  std::vector<Face> faces;
  std::vector<Point3> tVerts;
  std::vector<TVFace> tvFace;
  std::vector<Point3> vertCol;
  std::vector<TVFace> vcFace;
  std::vector<Point3> alphaVerts;
  std::vector<TVFace> alphaFaces;
  // One per vertex, or none.
  std::vector<Point3> specifiedNormals;
  std::vector<RVertex> rVerts;
  std::vector<Point3> faceNormals;
};

class MAXSDK_API TriObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return TRIOBJ_CLASS_ID; }
  int CanConvertToType(Class_ID type) override { return type == TRIOBJ_CLASS_ID; }
  Object* ConvertToType(TimeValue, Class_ID type) override { return type == TRIOBJ_CLASS_ID ? this : nullptr; }
  Mesh& GetMesh() { return mesh; }

  Mesh mesh;
};
