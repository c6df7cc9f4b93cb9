/*
 * Stores the polygons of mesh nodes and the sets' shares of them, and serves both through the mesh
 * function set and the polygon iterator. setMeshPolygons and addSetMembers fill the graph.
 * getConnectedSetsAndMembers hands out a component handle for each set's share, and MItMeshPolygon
 * takes such a handle to visit just those polygons. The iterator reads polygons that the graph
 * owns, so it must not be used after the graph is reset or the mesh gets other polygons.
 */
#include <algorithm>
#include <cmath>

#include "graph.h"
#include "mayaapi/MFnMesh.h"
#include "mayaapi/MItMeshPolygon.h"
#include "mayaapi/scene_graph.h"

namespace {

// Applied to positions only, so a coordinate of 1.8 comes out of point() as 180; normals and
// texture coordinates are passed on unscaled.
constexpr double kCentimetresPerMetre = 100.0;

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// Null means either that the object is no mesh or that the mesh has no polygons yet.
const HostScene::Mesh* polygonsOf(const MObject& object) {
  return object.hasFn(MFn::kMesh) ? MayaHost::meshPolygons(object.record()) : nullptr;
}

const MayaHost::SetMembers* membersOfComponent(const MObject& component) {
  for (const MayaHost::SetMembers& members : MayaHost::graph().setMembers) {
    // A component is recognised by the address of its record, which stays put when the vector of
    // memberships grows because the record is held by pointer.
    if (members.component.get() == component.record()) return &members;
  }
  return nullptr;
}

}  // namespace

MFnMesh::MFnMesh(const MObject& object, MStatus* status) : MFnDagNode(object, status) {
  if (!object.hasFn(MFn::kMesh)) {
    // The base constructor has already run with this object, so a node of another kind has to be
    // dropped again here; later calls then see a null object.
    object_ = MObject();
    setStatus(status, MStatus::kInvalidParameter);
  }
}

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) : MFnDagNode(path, status) {
  if (!path.node().hasFn(MFn::kMesh)) {
    object_ = MObject();
    setStatus(status, MStatus::kInvalidParameter);
  }
}

int MFnMesh::numPolygons(MStatus* status) const {
  const HostScene::Mesh* mesh = polygonsOf(object_);
  // A mesh node without polygons is no error: the count is 0 with success, and only a null object
  // fails.
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return mesh ? static_cast<int>(mesh->faces.size()) : 0;
}

int MFnMesh::numVertices(MStatus* status) const {
  const HostScene::Mesh* mesh = polygonsOf(object_);
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return mesh ? static_cast<int>(mesh->positions.size()) : 0;
}

// The two arrays run in parallel: comps[i] holds the polygons of this mesh that are in sets[i].
// The instance number has no influence.
MStatus MFnMesh::getConnectedSetsAndMembers(unsigned int, MObjectArray& sets, MObjectArray& comps,
                                            bool renderableSetsOnly) const {
  sets.clear();
  comps.clear();
  if (object_.isNull()) return MStatus::kInvalidParameter;
  for (const MayaHost::SetMembers& members : MayaHost::graph().setMembers) {
    if (members.mesh != object_.record()) continue;
    // Only the exact kind passes, so a plain object set is left out when renderable sets are asked
    // for.
    if (renderableSetsOnly && members.set->type != MFn::kShadingEngine) continue;
    sets.append(MObject(members.set));
    comps.append(MObject(members.component.get()));
  }
  return MStatus::kSuccess;
}

// A null component means all polygons. On failure the list stays empty, so isDone is true at once
// and a loop over the iterator does nothing.
MItMeshPolygon::MItMeshPolygon(const MDagPath& path, const MObject& component, MStatus* status)
    : mesh_(polygonsOf(path.node())) {
  if (!mesh_) {
    setStatus(status, MStatus::kInvalidParameter);
    return;
  }
  if (component.isNull()) {
    for (unsigned int polygon = 0; polygon < mesh_->faces.size(); ++polygon) polygons_.push_back(polygon);
    setStatus(status, MStatus::kSuccess);
    return;
  }
  const MayaHost::SetMembers* members = membersOfComponent(component);
  // A component made for another mesh is refused, since its numbers count that mesh's faces.
  if (!members || members->mesh != path.node().record()) {
    setStatus(status, MStatus::kInvalidParameter);
    return;
  }
  // This is a copy, so members added later do not show up in a running iteration. The numbers are
  // not compared with the face count here or in addSetMembers; whoever adds them must keep them
  // below it.
  polygons_ = members->polygons;
  setStatus(status, MStatus::kSuccess);
}

bool MItMeshPolygon::isDone(MStatus*) const { return position_ >= polygons_.size(); }

MStatus MItMeshPolygon::next() {
  if (isDone()) return MStatus::kFailure;
  ++position_;
  return MStatus::kSuccess;
}

MStatus MItMeshPolygon::reset() {
  position_ = 0;
  return MStatus::kSuccess;
}

unsigned int MItMeshPolygon::index(MStatus* status) const {
  setStatus(status, isDone() ? MStatus::kFailure : MStatus::kSuccess);
  // 0 is also a valid polygon number, so only the status tells the end apart.
  return isDone() ? 0 : polygons_[position_];
}

unsigned int MItMeshPolygon::polygonVertexCount(MStatus* status) const {
  setStatus(status, isDone() ? MStatus::kFailure : MStatus::kSuccess);
  return isDone() ? 0 : static_cast<unsigned int>(mesh_->faces[polygons_[position_]].corners.size());
}

bool MItMeshPolygon::vertexOk(int index) const {
  // isDone comes first because past the end there is no polygon to look up; the sign is tested
  // before the cast, which would turn -1 into a huge number.
  return !isDone() && index >= 0 && static_cast<size_t>(index) < mesh_->faces[polygons_[position_]].corners.size();
}

// Turns a corner's place in the polygon into its vertex number: with corners 4, 7, 9, corner(1) is
// 7. The same number indexes positions, normals and texture coordinates. Nothing is checked here,
// so callers ask vertexOk first.
unsigned int MItMeshPolygon::corner(int index) const {
  return mesh_->faces[polygons_[position_]].corners[static_cast<size_t>(index)];
}

MPoint MItMeshPolygon::point(int index, MSpace::Space, MStatus* status) const {
  if (!vertexOk(index)) {
    setStatus(status, MStatus::kInvalidParameter);
    return MPoint();
  }
  setStatus(status, MStatus::kSuccess);
  const HostScene::Vec3& at = mesh_->positions[corner(index)];
  return MPoint(at.x * kCentimetresPerMetre, at.y * kCentimetresPerMetre, at.z * kCentimetresPerMetre);
}

MStatus MItMeshPolygon::getNormal(int index, MVector& normal, MSpace::Space) const {
  if (!vertexOk(index)) return MStatus::kInvalidParameter;
  if (corner(index) < mesh_->normals.size()) {
    const HostScene::Vec3& n = mesh_->normals[corner(index)];
    normal = MVector(n.x, n.y, n.z);
    return MStatus::kSuccess;
  }
  // Without normals of its own a polygon faces the way its first three corners turn.
  const std::vector<std::uint32_t>& corners = mesh_->faces[polygons_[position_]].corners;
  if (corners.size() < 3) {
    // Two corners or fewer span no plane, so the normal points up the y axis.
    normal = MVector(0.0, 1.0, 0.0);
    return MStatus::kSuccess;
  }
  const HostScene::Vec3 &a = mesh_->positions[corners[0]], &b = mesh_->positions[corners[1]],
                        &c = mesh_->positions[corners[2]];
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  // The cross product of the edges from the first corner. Corners at (0,0,0), (1,0,0) and (0,1,0)
  // give (0,0,1), so the normal faces the side from which they run counterclockwise.
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Corners on one line give a zero product, which cannot be normalised, so up is used again.
  normal = length > 0.0 ? MVector(nx / length, ny / length, nz / length) : MVector(0.0, 1.0, 0.0);
  return MStatus::kSuccess;
}

MStatus MItMeshPolygon::getUV(int index, float2& uv, const MString*) const {
  if (!vertexOk(index)) return MStatus::kInvalidParameter;
  const bool given = corner(index) < mesh_->uvs.size();
  // A vertex without coordinates gets 0, 0 along with kFailure, while a bad index above leaves uv
  // untouched.
  uv[0] = given ? mesh_->uvs[corner(index)].x : 0.0f;
  uv[1] = given ? mesh_->uvs[corner(index)].y : 0.0f;
  return given ? MStatus::kSuccess : MStatus::kFailure;
}

namespace MayaHost {

MStatus setMeshPolygons(const MObject& mesh, std::shared_ptr<const HostScene::Mesh> polygons) {
  if (!mesh.hasFn(MFn::kMesh) || !polygons) return MStatus::kInvalidParameter;
  // Replaces any polygons the mesh had. The pointer is shared, so several mesh nodes can use the
  // same polygons.
  graph().polygons[mesh.record()] = std::move(polygons);
  return MStatus::kSuccess;
}

// Keeps one record for each pair of set and mesh, so further calls extend it and its component
// handle stays the same. Repeats are kept: adding 0, 1 and then 1, 2 gives 0, 1, 1, 2, and the
// iterator visits polygon 1 twice.
MStatus addSetMembers(const MObject& set, const MObject& mesh, const std::vector<unsigned int>& polygons) {
  if (!set.hasFn(MFn::kSet) || !mesh.hasFn(MFn::kMesh)) return MStatus::kInvalidParameter;
  std::vector<SetMembers>& all = graph().setMembers;
  auto found = std::find_if(all.begin(), all.end(), [&](const SetMembers& members) {
    return members.set == set.record() && members.mesh == mesh.record();
  });
  if (found == all.end()) {
    SetMembers members;
    members.set = set.record();
    members.mesh = mesh.record();
    members.component = std::make_unique<NodeRecord>();
    members.component->type = MFn::kMeshPolygonComponent;
    all.push_back(std::move(members));
    // push_back can move the vector, so the iterator is taken anew.
    found = all.end() - 1;
  }
  found->polygons.insert(found->polygons.end(), polygons.begin(), polygons.end());
  return MStatus::kSuccess;
}

}  // namespace MayaHost

int MItMeshPolygon::vertexIndex(int index, MStatus* status) const {
  const bool ok = vertexOk(index);
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
  // -1 cannot be a vertex number, so the result shows a bad index even without a status.
  return ok ? static_cast<int>(corner(index)) : -1;
}
