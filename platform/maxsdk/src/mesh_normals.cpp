// The normals of a mesh as the renderer sees them: a normal per face, and per vertex one normal for each run
// of faces around it that share a smoothing group.
#include <math.h>

#include "maxsdk/mesh.h"

namespace {

Point3 cross(const Point3& a, const Point3& b) {
  return Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float length(const Point3& p) { return sqrtf(p.x * p.x + p.y * p.y + p.z * p.z); }

Point3 unit(const Point3& p) {
  const float size = length(p);
  return size > 0 ? p * (1.0f / size) : p;
}

void addToVertex(std::vector<RNormal>& normals, const Point3& normal, DWORD groups) {
  for (RNormal& existing : normals) {
    if (existing.getSmGroup() & groups) {
      existing.addNormal(normal);
      existing.setSmGroup(existing.getSmGroup() | groups);
      return;
    }
  }
  RNormal added;
  added.setNormal(normal);
  added.setSmGroup(groups);
  normals.push_back(added);
}

}  // namespace

void RNormal::normalize() { normal_ = unit(normal_); }

void Mesh::buildNormals() {
  faceNormals.assign(faces.size(), Point3());
  rVerts.assign(verts.size(), RVertex());
  std::vector<std::vector<RNormal>> perVertex(verts.size());
  for (size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (face.v[0] >= verts.size() || face.v[1] >= verts.size() || face.v[2] >= verts.size()) continue;
    const Point3 normal = unit(cross(verts[face.v[1]] - verts[face.v[0]], verts[face.v[2]] - verts[face.v[0]]));
    faceNormals[f] = normal;
    if (face.smGroup == 0) continue;
    for (DWORD corner : face.v) addToVertex(perVertex[corner], normal, face.smGroup);
  }
  const bool specified = specifiedNormals.size() == verts.size();
  for (size_t v = 0; v < verts.size(); ++v) {
    RVertex& vertex = rVerts[v];
    // A vertex of a file piece without normals specifies a zero one and takes its faces' normals instead.
    if (specified && length(specifiedNormals[v]) > 0) {
      vertex.rFlags = SPECIFIED_NORMAL | 1u;
      vertex.rn.setNormal(unit(specifiedNormals[v]));
      continue;
    }
    std::vector<RNormal>& normals = perVertex[v];
    for (RNormal& normal : normals) normal.normalize();
    vertex.rFlags = static_cast<DWORD>(normals.size()) & NORCT_MASK;
    if (normals.size() == 1) vertex.rn = normals[0];
    if (normals.size() > 1) vertex.ern = normals;
  }
}
