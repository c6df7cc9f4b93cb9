// The objects of the host's scene: polygon meshes that convert to triangle objects, lights and cameras with
// their states, connectors with their parameters, and materials.
#include "maxsdk/connector.h"
#include "maxsdk/lights_cameras.h"
#include "maxsdk/material.h"
#include "maxsdk/scene.h"

namespace MaxHost {

// Each call builds a new TriObject that this object keeps no hold on, so freeing it falls to the
// caller. A type other than the triangle class gives null.
Object* PolyMeshObject::ConvertToType(TimeValue, Class_ID type) {
  if (type != TRIOBJ_CLASS_ID) return nullptr;
  TriObject* triangles = new TriObject;
  Mesh& mesh = triangles->GetMesh();
  mesh.verts = vertices;
  // Normals go across only when there is one for each vertex; with any other count the mesh gets
  // no specified normals.
  if (normals.size() == vertices.size()) mesh.specifiedNormals = normals;
  mesh.tVerts = textureVertices;
  mesh.vertCol = colours;
  for (float alpha : alphas) mesh.alphaVerts.push_back(Point3(alpha, 0, 0));
  for (const Polygon& polygon : polygons) {
    // A polygon becomes a fan around its first corner: corners 0, 1, 2, 3 give the triangles (0,
    // 1, 2) and (0, 2, 3). Fewer than three corners give none.
    for (size_t corner = 2; corner < polygon.corners.size(); ++corner) {
      Face face;
      face.v[0] = polygon.corners[0];
      face.v[1] = polygon.corners[corner - 1];
      face.v[2] = polygon.corners[corner];
      face.smGroup = polygon.smoothingGroups;
      face.setMatID(polygon.materialId);
      mesh.faces.push_back(face);
      // The texture vertices and colours run with the vertices.
      TVFace mapped;
      for (int i = 0; i < 3; ++i) mapped.t[i] = face.v[i];
      // A channel's face list is filled only when the channel has data, so it is either empty or
      // runs in step with mesh.faces.
      if (!textureVertices.empty()) mesh.tvFace.push_back(mapped);
      if (!colours.empty()) mesh.vcFace.push_back(mapped);
      if (!alphas.empty()) mesh.alphaFaces.push_back(mapped);
    }
  }
  return triangles;
}

}  // namespace MaxHost

// The state does not depend on the time, hence the endless validity; a null state asks for the
// validity alone.
int LightObject::EvalLightState(TimeValue, Interval& valid, LightState* state) {
  valid = FOREVER;
  if (state) *state = state_;
  return 1;
}

int CameraObject::EvalCameraState(TimeValue, Interval& valid, CameraState* state) {
  valid = FOREVER;
  if (state) *state = state_;
  return 1;
}

Mtl::~Mtl() = default;

Texmap::~Texmap() = default;

Texmap* StdMat::GetSubTexmap(int i) {
  if (i == 1) return diffuseMap.get();
  if (i == 2) return specularMap.get();
  return nullptr;
}

Mtl* MultiMtl::GetSubMtl(int i) {
  return i >= 0 && i < NumSubMtls() ? subMaterials[static_cast<size_t>(i)].get() : nullptr;
}

// Parameters count from 1. The result points into this object, at a float or, for the third one of
// a lego connector, at characters, so the caller must cast by class and number. Null means unset
// or out of range.
const void* ConnectorObject::parameterValue(int which) {
  if (which < 1 || which > 3) return nullptr;
  if (which == 3 && classId_ == LEGO_CONNECTOR_CLASS_ID) return hasText_ ? text_.c_str() : nullptr;
  return set_[which - 1] ? &floats_[which - 1] : nullptr;
}

void ConnectorObject::setFloat(int which, float value) {
  if (which < 1 || which > 3) return;
  floats_[which - 1] = value;
  // The flag tells a parameter set to 0 from one never set.
  set_[which - 1] = true;
}

void ConnectorObject::setText(const std::string& text) {
  text_ = text;
  hasText_ = true;
}
