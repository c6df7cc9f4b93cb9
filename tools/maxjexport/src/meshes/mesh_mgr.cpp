/*
 * Turns a node's evaluated triangle mesh into engine geometry and places an instance of it in the
 * engine's scene. Each node gets a transform into the target frame and a usage record, looked up
 * under its evaluated object. A record that already carries geometry is shared; otherwise new
 * geometry is created, noted in the record and filled face by face. Filling a rendered mesh adds
 * vertices, then wedges that refer to them, then triangles that refer to wedges, and stops when a
 * table is full.
 */
#include "meshes/mesh_mgr.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include "exporter_log.h"
#include "host_release.h"
#include "jexport.h"
#include "jmaths/box.h"
#include "maxsdk/inode.h"
#include "maxsdk/material.h"
#include "maxsdk/mesh.h"
#include "property_keys.h"
#include "value_readers.h"
#include "walk/coordinates.h"
#include "walk/object_creation.h"

namespace {

constexpr float kSameEpsilon = 0.001f;
// What the engine holds in one mesh, with slot 0 of each table kept.
constexpr unsigned int kEngineMostVertices = 65535;
constexpr unsigned int kEngineMostWedges = 65535;
constexpr unsigned int kEngineMostTriangles = 63000;

bool samePoint(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
  return fabsf(a.x - b.x) <= kSameEpsilon && fabsf(a.y - b.y) <= kSameEpsilon && fabsf(a.z - b.z) <= kSameEpsilon;
}

// The cross product's length is twice the triangle's area, which also catches corners that are
// distinct but in line: (0,0,0), (1,0,0) and (2,0,0) give 0. Legs of 0.002 at a right angle give
// 0.000004 and pass.
bool degenerate(const Maths::Vec3<float> p[3]) {
  if (samePoint(p[0], p[1]) || samePoint(p[1], p[2]) || samePoint(p[2], p[0])) return true;
  const Maths::Vec3<float> a(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
  const Maths::Vec3<float> b(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
  const float cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
  return sqrtf(cx * cx + cy * cy + cz * cz) <= 1e-6f;
}

// One warning per mesh for each kind of triangle it lost.
void warnDropped(const char* what, const char* name, unsigned int degenerate, unsigned int refused) {
  if (degenerate) EXPORTER_WARNING("%u degenerate triangles of %s '%s' left out", degenerate, what, name);
  if (refused) EXPORTER_WARNING("%u triangles of %s '%s' refused by the engine - left out", refused, what, name);
}

// Corners come out in the mesh's own order; reversing them is left to the code that adds the
// triangle.
void facePositions(JExport& run, Mesh& mesh, int face, const Matrix3& pointTransform, Maths::Vec3<float> p[3]) {
  for (int corner = 0; corner < 3; ++corner) {
    const int vertex = static_cast<int>(mesh.faces[static_cast<size_t>(face)].v[corner]);
    run.convertPoint(mesh.getVert(vertex) * pointTransform, p[corner]);
  }
}

// Ids do not wrap around: a material with three slots gives null for id 3 and above.
Mtl* subMaterialOf(Mtl* material, MtlID id) {
  if (!material) return nullptr;
  const int count = material->NumSubMtls();
  if (count != 0 && id >= count) return nullptr;
  return material->GetSubMtl(id);
}

// The engine geometry of that name: one that exists (`made` stays false), else a new one tagged with the run's
// creator, else an invalid one after the error.
template <class Kind>
Kind findOrCreateGeom(JExport& run, const char* name, bool& made) {
  // Cleared first because geometry is filled only when this is true: both found geometry and a
  // failed creation must leave it false.
  made = false;
  const Kind existing = Kind::find(name);
  if (existing.valid()) return existing;
  const Kind created = Kind::create(name, J::Database());
  if (!created.valid()) {
    EXPORTER_ERROR("Failed to create mesh %s", name);
    return Kind();
  }
  run.tagCreated(created);
  made = true;
  return created;
}

// The node's group holding an instance of the geometry, the node's configured switches set on it.
J::Object placeInGroup(JExport& run, INode* node, const J::Group& parent, J::Geom geom) {
  run.applyGeomConfig(node, geom);
  const J::Object group = run.exportGroup(node, parent);
  if (group.valid()) {
    run.createInstance(run.engineName(node), geom, J::Group::cast(group));
    geom.adviseResidency(1, 1, nullptr);
  }
  return group;
}

// The comparison is exact: a channel of 0.999 already makes a colour other than white.
bool isWhite(const Point3& c) { return c.x == 1.0f && c.y == 1.0f && c.z == 1.0f; }
bool isBlack(const Point3& c) { return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f; }

}  // namespace

// The pivot transform takes no part here, which lets findInstance tell a node that differs only by
// its pivot from one that differs in use.
bool MeshInstance::sameUse(const MeshInstance& other) const {
  return kind == other.kind && ambientColours == other.ambientColours && diffuseColours == other.diffuseColours &&
         vertexAlpha == other.vertexAlpha && faceMaterials.compare(other.faceMaterials) == 0;
}

// The underscore belongs to the match and case does not matter: 'skybox_day' is a sky box,
// 'skybox' is not.
bool isSkyBoxNode(INode* node) { return strncasecmp(node->GetName(), "SKYBOX_", 7) == 0; }

// The first lightSkyBox entry whose value parses decides; one that does not parse is passed over.
// Without a property buffer or such an entry the answer is false.
bool MeshMgr::skyBoxLighting(INode* node) {
  const Utils::Ref<UDPBuffer> buffer = run_.userPropMgr->buffer(node);
  if (!buffer) return false;
  for (uint32_t i = 0; i < buffer->count(); ++i) {
    bool value = false;
    if (strcasecmp(buffer->key(i), "lightSkyBox") == 0 && parseBool(buffer->value(i), value)) {
      return value;
    }
  }
  return false;
}

// A record is built for the node first, since its use can be compared only once colours and face
// materials are known. An invalid geom in the returned record means the caller still has to make
// the geometry and record it.
Utils::Ref<MeshInstance> MeshMgr::findInstance(INode* node, ::Object* object, Mesh& mesh,
                                               const Matrix3& pointTransform, int kind) {
  Utils::Ref<MeshInstance> made = new MeshInstance;
  made->kind = kind;
  made->pointTransform = pointTransform;
  analyseVertexColours(node, mesh, *made);
  Utils::Vector<Utils::Ref<MeshInstance>>& list = instances_[object];
  for (uint32_t i = 0; i < list.count(); ++i) {
    if (!list[i]->sameUse(*made)) continue;
    // A pivot mismatch only warns and the search goes on, since a later record may hold the same
    // pivot.
    if (list[i]->pointTransform.Equals(pointTransform, 0.001f)) return list[i];
    EXPORTER_WARNING(
        "Node '%s' is a mesh instance except for pivot transform. Resetting pivots on all instances of this mesh "
        "may allow instancing and reduce memory usage.",
        node->GetName());
  }
  list.add(made);
  return made;
}

// Decides from the data whether colours and alpha carry information, then lets the node's
// configuration narrow that down. The same pass collects the face materials that sameUse compares.
void MeshMgr::analyseVertexColours(INode* node, Mesh& mesh, MeshInstance& instance) {
  const bool hasColours = mesh.getNumVertCol() != 0;
  Point3* alphas = mesh.mapVerts(-2);
  TVFace* alphaFaces = mesh.mapFaces(-2);
  const bool examineAlpha = JEXPORT_VERTEX_ALPHA && hasColours && alphas && alphaFaces;
  Mtl* material = node->GetMtl();
  if (instance.kind == 0) instance.faceMaterials.resizeFor(50);
  // Each flag is cleared by the first corner that contradicts it, across the whole mesh: one black
  // and one white corner clear both colour flags, so such a mesh counts as coloured.
  bool allBlack = true, allWhite = true, alphaAllOne = true;
  for (int i = 0; i < mesh.getNumFaces(); ++i) {
    const Face& face = mesh.faces[static_cast<size_t>(i)];
    instance.faceMaterials.add(FaceMaterial{static_cast<uint32_t>(i), material, subMaterialOf(material, face.getMatID())});
    if (hasColours && (allBlack || allWhite) && static_cast<size_t>(i) < mesh.vcFace.size()) {
      for (DWORD corner : mesh.vcFace[static_cast<size_t>(i)].t) {
        const Point3& colour = mesh.vertCol[corner];
        allBlack = allBlack && isBlack(colour);
        allWhite = allWhite && isWhite(colour);
      }
    }
    if (examineAlpha && alphaAllOne) {
      for (DWORD corner : alphaFaces[i].t) alphaAllOne = alphaAllOne && fabsf(alphas[corner].x - 1.0f) <= kSameEpsilon;
    }
  }
  const bool meaningful = hasColours && mesh.getNumFaces() > 0 && !allBlack && !allWhite;
  const bool vertexAlpha = examineAlpha && !alphaAllOne;
  instance.ambientColours = instance.diffuseColours = instance.vertexAlpha = false;
  if (!meaningful && !vertexAlpha) return;
  bool ambient = false, diffuse = false;
  // Without a configuration manager, or when it gives no answer, meaningful colours go to both
  // uses.
  if (!run_.geomConfigMgr || !run_.geomConfigMgr->vertexColors(node, ambient, diffuse)) {
    instance.ambientColours = instance.diffuseColours = meaningful;
    instance.vertexAlpha = vertexAlpha;
    return;
  }
  instance.ambientColours = meaningful && ambient;
  instance.diffuseColours = meaningful && diffuse;
  // Alpha follows the diffuse switch: a node configured for ambient colours only gets no vertex
  // alpha, even when its alphas differ from 1.
  instance.vertexAlpha = vertexAlpha && diffuse;
}

// Fills the tables in a fixed order, since a wedge needs its vertex's index and a triangle needs
// its wedges' indices. A refusal returns at once and takes nothing back, so entries added earlier
// for the face stay in the mesh.
FaceResult addFaceTriangles(JExport& run, Mesh& mesh, int face, unsigned int* wedges, bool twoSided,
                            bool ambientColours, bool diffuseColours, bool vertexAlpha, const J::Shader& shader,
                            MeshIterators& iterators, const Matrix3& normalTransform, const Matrix3& pointTransform) {
  Maths::Vec3<float> p[3];
  facePositions(run, mesh, face, pointTransform, p);
  // Tested before the first add, so that a dropped face puts no vertices into the mesh.
  if (degenerate(p)) return FaceResult::Degenerate;
  constexpr unsigned int kRefused = J::MeshIterator::kRefused;
  unsigned int vertices[3];
  for (int c = 0; c < 3; ++c) {
    vertices[c] = iterators.vertices.add(p[c]);
    if (vertices[c] == kRefused) return FaceResult::Refused;
  }
  const size_t f = static_cast<size_t>(face);
  const bool textured = !mesh.tVerts.empty() && f < mesh.tvFace.size();
  const bool coloured = ambientColours || diffuseColours || vertexAlpha;
  Point3* alphas = mesh.mapVerts(-2);
  TVFace* alphaFaces = mesh.mapFaces(-2);
  Maths::Vec2<float> uv[3];
  Maths::Vec3<float> normal[3];
  Maths::Color4b colour[3];
  for (int c = 0; c < 3; ++c) {
    uv[c] = textured ? Maths::Vec2<float>(mesh.tVerts[mesh.tvFace[f].t[c]].x, mesh.tVerts[mesh.tvFace[f].t[c]].y)
                     : Maths::Vec2<float>(0.0f, 0.0f);
    run.convertPoint(vertexNormal(mesh, face, static_cast<int>(mesh.faces[f].v[c])) * normalTransform, normal[c]);
    const float length2 = normal[c].x * normal[c].x + normal[c].y * normal[c].y + normal[c].z * normal[c].z;
    // The transforms may change the normal's length, so it is brought back to 1; a zero normal is
    // kept as it is, which avoids dividing by zero.
    if (length2 > 0.0f) {
      const float scale = 1.0f / sqrtf(length2);
      normal[c] = Maths::Vec3<float>(normal[c].x * scale, normal[c].y * scale, normal[c].z * scale);
    }
    if (!coloured) {
      colour[c] = Maths::Color4b(255u, 255u, 255u, 255u);
      continue;
    }
    // White and opaque to start with, so an unused part stays neutral: alpha 0.5 without colours
    // gives (1, 1, 1, 0.5).
    Maths::Vec4<float> value(1.0f, 1.0f, 1.0f, 1.0f);
    if ((ambientColours || diffuseColours) && f < mesh.vcFace.size()) {
      const Point3& vc = mesh.vertCol[mesh.vcFace[f].t[c]];
      value.x = vc.x;
      value.y = vc.y;
      value.z = vc.z;
    }
    if (vertexAlpha && alphas && alphaFaces) value.w = alphas[alphaFaces[face].t[c]].x;
    colour[c] = Maths::Color4b(value);
  }
  unsigned int w[3];
  for (int c = 0; c < 3; ++c) {
    w[c] = iterators.wedges.add(vertices[c], colour[c], normal[c], uv[c]);
    if (w[c] == kRefused) return FaceResult::Refused;
    if (wedges) wedges[c] = w[c];
  }
  if (iterators.triangles.add(w[2], w[1], w[0], shader) == kRefused) return FaceResult::Refused;
  if (!twoSided) return FaceResult::Added;
  // The back reuses the three vertices but adds wedges of its own, because a wedge carries a
  // normal and the back's is negated. Its triangle takes the corners in the opposite order to the
  // front's.
  for (int c = 0; c < 3; ++c) {
    const Maths::Vec3<float> back(-normal[c].x, -normal[c].y, -normal[c].z);
    w[c] = iterators.wedges.add(vertices[c], colour[c], back, uv[c]);
    if (w[c] == kRefused) return FaceResult::Refused;
    if (wedges) wedges[3 + c] = w[c];
  }
  if (iterators.triangles.add(w[0], w[1], w[2], shader) == kRefused) return FaceResult::Refused;
  return FaceResult::Added;
}

void MeshMgr::fillFaces(INode* node, Mesh& mesh, const FaceColours& colours, const FillTarget& target,
                        MeshIterators& iterators, const Matrix3& normalTransform, const Matrix3& pointTransform,
                        const FaceAdded& added) {
  const char* what = target.kind;
  const char* name = node->GetName();
  unsigned int degenerateCount = 0, refusedCount = 0;
  for (int i = 0; i < mesh.getNumFaces(); ++i) {
    const MtlID id = mesh.faces[static_cast<size_t>(i)].getMatID();
    // The limits leave room for one more whole face, which adds at most 2 triangles, 6 wedges and
    // 3 vertices: 65533 + 2, 65529 + 6 and 65532 + 3 each end at 65535.
    if (target.triangles() > kMostTriangles) {
      EXPORTER_ERROR("Cannot complete %s '%s' export - too many triangles", what, name);
      break;
    }
    if (target.wedges() > kMostWedges) {
      EXPORTER_ERROR("Cannot complete %s '%s' export - too many wedges", what, name);
      break;
    }
    if (target.vertices() > kMostVertices) {
      EXPORTER_ERROR("Cannot complete %s '%s' export - too many vertices", what, name);
      break;
    }
    bool twoSided = false;
    const J::Shader shader = shaderForFace(node, id, colours.ambient, colours.diffuse, colours.alpha, colours.dwd,
                                           i == 0, twoSided);
    // Needed to interpret a refusal: 65535 vertices both before and after means that table is
    // full. If a face starts at 65533 and its third vertex is refused, the count has grown, so the
    // face is not put down to a full vertex table.
    const unsigned int verticesBefore = target.vertices(), wedgesBefore = target.wedges();
    unsigned int wedges[6] = {};
    const FaceResult result = addFaceTriangles(run_, mesh, i, wedges, twoSided, colours.ambient, colours.diffuse,
                                               colours.alpha, shader, iterators, normalTransform, pointTransform);
    if (result == FaceResult::Degenerate) ++degenerateCount;
    // Only a face that went in whole is reported, so its wedge indices are complete; the last
    // three are filled for a two-sided face only.
    if (result == FaceResult::Added && added) added(i, wedges, twoSided);
    if (result != FaceResult::Refused) continue;
    // The engine holds fewer entries than the limits above: the count that did not grow names what is full.
    // A triangle refused by a mesh that is not full (two corners welded into one wedge) is left out alone.
    if (target.vertices() == verticesBefore && verticesBefore >= kEngineMostVertices) {
      EXPORTER_ERROR("Cannot complete %s '%s' export - too many vertices", what, name);
    } else if (target.wedges() == wedgesBefore && wedgesBefore >= kEngineMostWedges) {
      EXPORTER_ERROR("Cannot complete %s '%s' export - too many wedges", what, name);
    } else if (target.triangles() >= kEngineMostTriangles) {
      EXPORTER_ERROR("Cannot complete %s '%s' export - too many triangles", what, name);
    } else {
      ++refusedCount;
      continue;
    }
    break;
  }
  warnDropped(what, name, degenerateCount, refusedCount);
}

void MeshMgr::fillMesh(INode* node, Mesh& mesh, bool ambientColours, bool diffuseColours, bool vertexAlpha,
                       const J::Mesh& engineMesh, MeshIterators& iterators, const Matrix3& normalTransform,
                       const Matrix3& pointTransform) {
  const FaceColours colours{ambientColours, diffuseColours, vertexAlpha, isSkyBoxNode(node)};
  // The counts are passed as functions because fillFaces has to see them grow between faces. They
  // hold engineMesh by reference, so the target must not outlive this call.
  const FillTarget target{"mesh", [&] { return engineMesh.triangleCount(); }, [&] { return engineMesh.wedgeCount(); },
                          [&] { return engineMesh.vertexCount(); }};
  fillFaces(node, mesh, colours, target, iterators, normalTransform, pointTransform, FaceAdded());
}

// Common path of both geometry kinds: 0 makes a mesh, any other value an intersection mesh.
// `reused` becomes true only for geometry taken from a usage record; geometry found in the engine
// by name leaves it false.
J::Geom MeshMgr::geomForNode(INode* node, const char* name, bool& reused, INode* reference, int kind) {
  reused = false;
  Matrix3 pointTransform, normalTransform;
  objectOffsetMatrix(reference ? reference : node, pointTransform, normalTransform);
  // With another node as reference the vertices are baked into that node's frame: object to world,
  // then world to reference. Without rotation or scale, an object at x = 10 and a reference at x =
  // 4 give an offset of 6.
  if (reference && reference != node) {
    pointTransform = node->GetObjTMAfterWSM(0) * Inverse(reference->GetNodeTM(0));
    normalTransform = pointTransform;
    // Normals are directions, so the translation must not reach them.
    normalTransform.NoTrans();
  }
  ::Object* evaluated = nullptr;
  MadeTriObject converted;
  Mesh* evaluatedTriangles = evaluatedMesh(node, "mesh", evaluated, converted);
  if (!evaluatedTriangles) return J::Geom();
  Mesh& mesh = *evaluatedTriangles;
  const Utils::Ref<MeshInstance> instance = findInstance(node, evaluated, mesh, pointTransform, kind);
  if (instance->geom.valid()) {
    reused = true;
    return instance->geom;
  }
  bool made = false;
  if (kind == 0) {
    const J::Mesh engineMesh = findOrCreateGeom<J::Mesh>(run_, name, made);
    // Geometry that already existed under the name is returned as it stands, because filling would
    // add faces to what it holds. The invalid handle of a failed creation leaves here too.
    if (!made) return engineMesh;
    instance->geom = engineMesh;
    mesh.buildNormals();
    MeshIterators iterators{engineMesh.triangles(), engineMesh.wedges(), engineMesh.vertices()};
    fillMesh(node, mesh, instance->ambientColours, instance->diffuseColours, instance->vertexAlpha, engineMesh,
             iterators, normalTransform, pointTransform);
    return engineMesh;
  }
  const J::IntersectionMesh engineMesh = findOrCreateGeom<J::IntersectionMesh>(run_, name, made);
  if (!made) return engineMesh;
  instance->geom = engineMesh;
  J::FullTriangleIterator full = engineMesh.triangles();
  fillIntersectionMesh(node, mesh, engineMesh, full, pointTransform);
  return engineMesh;
}

J::Mesh MeshMgr::meshForNode(INode* node, const char* name, bool& reused, INode* reference) {
  return J::Mesh::cast(geomForNode(node, name, reused, reference, 0));
}

J::IntersectionMesh MeshMgr::intersectionMeshForNode(INode* node, const char* name, bool& reused,
                                                     INode* reference) {
  return J::IntersectionMesh::cast(geomForNode(node, name, reused, reference, 1));
}

// Triangles take positions directly, with no vertex or wedge tables, so a refusal is treated as a
// full triangle table and ends the fill.
void MeshMgr::fillIntersectionMesh(INode* node, Mesh& mesh, const J::IntersectionMesh& engineMesh,
                                   J::FullTriangleIterator& triangles, const Matrix3& pointTransform) {
  const char* name = node->GetName();
  unsigned int degenerateCount = 0;
  for (int i = 0; i < mesh.getNumFaces(); ++i) {
    if (engineMesh.triangleCount() > kMostTriangles) {
      EXPORTER_ERROR("Cannot complete mesh '%s' export - too many triangles", name);
      break;
    }
    bool twoSided = false;
    const J::Shader shader = shaderForFace(node, mesh.faces[static_cast<size_t>(i)].getMatID(), false, false, false,
                                           false, i == 0, twoSided);
    Maths::Vec3<float> p[3];
    facePositions(run_, mesh, i, pointTransform, p);
    if (degenerate(p)) {
      ++degenerateCount;
      continue;
    }
    // Corners are reversed as in addFaceTriangles; the second add, in the mesh's own order, is the
    // back side.
    bool refused = triangles.add(p[2], p[1], p[0], shader) == J::FullTriangleIterator::kRefused;
    if (!refused && twoSided) refused = triangles.add(p[0], p[1], p[2], shader) == J::FullTriangleIterator::kRefused;
    if (refused) {
      EXPORTER_ERROR("Cannot complete mesh '%s' export - too many triangles", name);
      break;
    }
  }
  warnDropped("mesh", name, degenerateCount, 0);
}

// The sky box stands in a group created with an empty parent and is attached through the
// environment of the parent's zone. Without a valid environment the group is still made, but not
// attached.
J::Object MeshMgr::exportSkyBox(INode* node, const J::Group& parent, J::Mesh mesh) {
  const J::Zone zone = parent.zone();
  mesh.setVisible(true);
  mesh.setIntersectable(false);
  mesh.setCollider(false);
  mesh.setCollidee(false);
  const J::Group group = run_.createGroup(node, J::Group());
  run_.createInstance(node->GetName(), mesh, group);
  J::Environment environment = run_.zoneEnvironment(zone);
  if (environment.valid()) {
    environment.setSkyBox(group);
    environment.setSkyBoxLighting(skyBoxLighting(node));
  }
  mesh.adviseResidency(1, 1, nullptr);
  return J::Group();
}

// The intersection test comes first, so a node that asks for an intersection mesh becomes one even
// under a sky box name. When conversion or the size check fails, the node is exported as a group
// without an instance.
J::Object MeshMgr::exportMeshNode(INode* node, const J::Group& parent) {
  bool reused = false;
  if (run_.wantsIntersectionMesh(node)) {
    const J::IntersectionMesh mesh = intersectionMeshForNode(node, node->GetName(), reused);
    if (!mesh.valid()) {
      EXPORTER_WARNING("Couldn't convert node '%s' to intersection mesh - exporting as empty", node->GetName());
      return run_.exportGroup(node, parent);
    }
    return placeInGroup(run_, node, parent, mesh);
  }
  const J::Mesh mesh = meshForNode(node, node->GetName(), reused);
  if (!mesh.valid()) {
    EXPORTER_WARNING("Couldn't convert node '%s' to mesh - exporting as empty", node->GetName());
    return run_.exportGroup(node, parent);
  }
  if (isSkyBoxNode(node)) {
    const Maths::Vec3<float> size = mesh.box().dimensions();
    // Exactly 1.0 on an axis is accepted: 1 x 1 x 1 passes, 1.2 x 1 x 1 is turned away.
    if (size.x > 1.0f || size.y > 1.0f || size.z > 1.0f) {
      EXPORTER_ERROR("Invalid skybox mesh '%s'. One or more dimensions of the box exceeds 1.0m length", node->GetName());
      return run_.exportGroup(node, parent);
    }
    return exportSkyBox(node, parent, mesh);
  }
  return placeInGroup(run_, node, parent, mesh);
}

J::Object JExport::exportMeshNode(INode* node, const J::Group& parent) { return meshMgr->exportMeshNode(node, parent); }
