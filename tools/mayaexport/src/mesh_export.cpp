/*
 * Turns mesh shapes into engine meshes and places them as instances. A skinned shape or a level of
 * detail met on the way is only recorded by name; a collision box becomes a region, and what
 * remains is built at once. Both the direct path and the later pass over the recorded levels build
 * through the same routine, which walks the shading sets, cuts polygons into triangles and adds
 * their corners one by one. The groups must exist before, since they are found by transform or
 * holder name.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "jbuilder.h"
#include "jmaths/scalar.h"
#include "lod_levels.h"
#include "maya_log.h"
#include "mesh_limits.h"
#include "mayaapi/MObjectArray.h"

namespace {

// The high bit marks a failed result, so 0 and other codes without that bit count as success.
constexpr unsigned int kFailure = 0x80000000u;
using MeshLimits::kTooManyTriangles;
using MeshLimits::kTooManyVertices;
using MeshLimits::kTooManyWedges;

bool failed(unsigned int result) { return (result & kFailure) != 0; }

MString nameOf(const MObject& node) { return MFnDependencyNode(node).name(); }

// Row vector times matrix: m[3] is the translation row. With translate false w is 0, which drops
// that row, as directions need.
Maths::Vec3<float> rowTransform(const Maths::Vec3<float>& v, const Maths::Matrix4f& m, bool translate) {
  const float w = translate ? 1.0f : 0.0f;
  return Maths::Vec3<float>(v.x * m[0].x + v.y * m[1].x + v.z * m[2].x + w * m[3].x,
                            v.x * m[0].y + v.y * m[1].y + v.z * m[2].y + w * m[3].y,
                            v.x * m[0].z + v.y * m[1].z + v.z * m[2].z + w * m[3].z);
}

// What one mesh being filled keeps between its sets: its iterators, counts and the polygons already taken.
struct MeshFill {
  J::VertexIterator vertices;
  J::WedgeIterator wedges;
  J::TriangleIterator triangles;
  unsigned int triangleCount = 0;
  unsigned int refusedCount = 0;
  // Indexed by polygon number over the whole mesh, not per set, so a polygon listed in two sets is
  // built once.
  std::vector<bool> taken;
  bool duplicateWarned = false;
};

// The limit that the next triangle would pass, or null.
const char* limitPassed(const MeshFill& fill) {
  // Tests the counts before the next triangle's corners go in: a mesh with 65532 wedges still
  // passes and can grow to 65535.
  return MeshLimits::limitPassed(fill.wedges.count(), fill.vertices.count(), fill.triangleCount);
}

}  // namespace

// Returns 0 also for shapes that are skipped or deferred, and then leaves `out` untouched; a
// caller can't take success as proof that a mesh was made.
unsigned int JBuilder::exportMeshNode(const MDagPath& path, const MFnMesh& mesh, const MObject& node, J::Mesh& out) {
  const MString name = mesh.name();
  // The skin test comes first, so a skinned shape is handled as a skin even if its name would also
  // fit a collision box or a level of detail.
  if (!findSkinCluster(node).object().isNull()) {
    if (name.text().find("heart") == std::string::npos) {
      MAYA_WARNING("Skinned mesh '%s' is not named after a heart - not exported", name.asChar());
      return 0;
    }
    MAYA_INFO("Deferring skin '%s' for export later", name.asChar());
    // emplace keeps the first record under a name; a second shape of the same name is reported as
    // a failure and does not replace it.
    if (!deferredSkins.emplace(name.text(), DeferredSkin{path, node, MString(), -1, J::Skin(), nullptr}).second) {
      MAYA_ERROR("Unable to stack deferred skin '%s' duplicate found", name.asChar());
      return kFailure;
    }
    return 0;
  }
  if (isCollideBoxName(name)) {
    J::Instance region;
    return buildCollideRegion(path, node, region);
  }
  MString holder;
  int level = -1;
  // The holder name and level found here travel in the record, and exportDeferredLodMeshes later
  // sorts by them.
  if (isLodShape(name, kLodMesh, holder, level)) {
    MAYA_INFO("Deferring LOD Mesh '%s' for export later", name.asChar());
    if (!deferredLodMeshes.emplace(name.text(), DeferredLodMesh{path, node, holder, level}).second) {
      MAYA_ERROR("Unable to stack deferred mesh '%s' duplicate found", name.asChar());
      return kFailure;
    }
    return 0;
  }
  const MString transform = nameOf(path.transform());
  const J::Group group = J::Group::find(transform.asChar());
  if (!group.valid()) {
    MAYA_ERROR("Unable to create mesh, no Group parent '%s'", transform.asChar());
    return kFailure;
  }
  const unsigned int built = buildMeshFromSets(path, mesh, group, out);
  if (failed(built)) return built;
  // Each further placement of a shape shared by several transforms keeps an instance of its own.
  const MString instanceName = path.instanceNumber() == 0 ? name : name + "_" + transform;
  J::Instance instance;
  const unsigned int placed = createFresh(instanceName.asChar(), out, group, instance);
  if (failed(placed)) {
    // Without its instance the mesh just built would be left over, so it is destroyed before the
    // failure is passed on.
    out.destroy();
    return placed;
  }
  exportedInstances.push_back(ExportedInstance{instance, out});
  return placed;
}

// Fails only when the mesh or a shader can't be created. Reaching a size limit is logged but still
// gives 0, and the mesh keeps the triangles added up to then.
unsigned int JBuilder::buildMeshFromSets(const MDagPath& path, const MFnMesh& mesh, const J::Group& parent,
                                         J::Mesh& out) {
  // Negative on z when the coordinates are converted, which mirrors the triangles too.
  const Maths::Vec3<float> scale = localScale(path);
  // An odd number of negative axes turns the triangles inside out, an even number does not: (1, 1,
  // -1) counts 1 and is mirrored, (-1, 1, -1) counts 2 and is not.
  const int negatives = (scale.x < 0.0f) + (scale.y < 0.0f) + (scale.z < 0.0f);
  const bool mirrored = negatives % 2 == 1;
  const MString name = mesh.name();
  const MString transform = nameOf(path.transform());

  MObjectArray sets, components;
  // The two arrays run in parallel: components[s] holds the polygons of sets[s]. The instance
  // number selects the shading of this placement of the shape.
  mesh.getConnectedSetsAndMembers(path.instanceNumber(), sets, components, true);
  if (sets.length() == 0) MAYA_WARNING("No sets for Mesh '%s'. Mesh object will have zero polys.", name.asChar());
  MAYA_INFO("Exporting Mesh '%s' - Transform node '%s'", name.asChar(), transform.asChar());
  J::Group group = J::Group::find(transform.asChar());
  if (!group.valid()) {
    MAYA_INFO("Mesh '%s' tn '%s' no group - using parent.", name.asChar(), transform.asChar());
    group = parent;
  }
  Maths::Matrix4f normalMatrix, positionMatrix;
  groupMatrices(group, parent, normalMatrix, positionMatrix);

  const unsigned int made = createFresh(transform.asChar(), out);
  if (failed(made)) return made;
  out.setVisible(true);
  out.setIntersectable(false);
  out.setCollideable(false);
  MeshFill fill;
  fill.vertices = out.vertices();
  fill.wedges = out.wedges();
  fill.triangles = out.triangles();
  fill.taken.assign(static_cast<size_t>(mesh.numPolygons()), false);

  for (unsigned int s = 0; s < sets.length(); ++s) {
    const MObject surface = sourceNode(MFnDependencyNode(sets[s]), "surfaceShader");
    // Skipped before its polygons are marked as taken, so a later set that has a surface shader
    // can still claim them.
    if (surface.isNull()) continue;
    J::Shader shader;
    const unsigned int shaded = createShader(surface, shader);
    if (failed(shaded)) {
      out.destroy();
      return shaded;
    }
    bool limited = false;
    for (MItMeshPolygon polygon(path, components[s]); !polygon.isDone() && !limited; polygon.next()) {
      const unsigned int index = polygon.index();
      // The first set to reach a polygon decides its shader; later claims are dropped, with one
      // warning per mesh.
      if (fill.taken[index]) {
        if (!fill.duplicateWarned) MAYA_WARNING("Bogus shading groups on '%s' - reset materials", name.asChar());
        fill.duplicateWarned = true;
        continue;
      }
      fill.taken[index] = true;
      const unsigned int corners = polygon.polygonVertexCount();
      // Cuts the polygon into a fan round corner 0: a quad gives (0, 1, 2) and (0, 2, 3), five
      // corners give three triangles.
      for (unsigned int j = 2; j < corners && !limited; ++j) {
        const char* limit = limitPassed(fill);
        unsigned int wedge[3] = {J::MeshIterator::kRefused, J::MeshIterator::kRefused, J::MeshIterator::kRefused};
        const int local[3] = {0, static_cast<int>(j - 1), static_cast<int>(j)};
        for (int c = 0; c < 3 && !limit; ++c) {
          wedge[c] = addWedge(fill.vertices, fill.wedges, scale, polygon, local[c], positionMatrix, normalMatrix);
          // addWedge gives the same refusal for a vertex and for a wedge; vertexRefused_ tells
          // which, and must be read before the next call overwrites it.
          if (wedge[c] == J::MeshIterator::kRefused) limit = vertexRefused_ ? kTooManyVertices : kTooManyWedges;
        }
        if (!limit) {
          // Swapping two corners reverses the winding, so that a mirrored triangle still faces
          // outward: wedges 7, 8, 9 are added as 7, 9, 8.
          if (mirrored) std::swap(wedge[1], wedge[2]);
          // A refusal has two meanings, told apart by the count: from 63000 triangles on the mesh
          // is full and the export of this set stops; below that just this triangle is dropped.
          if (fill.triangles.add(wedge[0], wedge[1], wedge[2], shader) != J::MeshIterator::kRefused) {
            ++fill.triangleCount;
          } else if (fill.triangleCount >= MeshLimits::kEngineMostTriangles) {
            limit = kTooManyTriangles;
          } else {
            // Two corners welded into one wedge: the triangle is left out alone.
            ++fill.refusedCount;
          }
        }
        if (limit) {
          // The limit text is itself the format string, so each such message must keep exactly one
          // %s for the mesh name.
          MAYA_ERROR(limit, name.asChar());
          limited = true;
        }
      }
    }
  }
  if (fill.refusedCount) {
    MAYA_WARNING("%u triangles of mesh '%s' refused by the engine - left out", fill.refusedCount, name.asChar());
  }
  if (fill.triangleCount == 0) MAYA_WARNING("No valid polygons for Mesh '%s'", name.asChar());
  return 0;
}

// Adds one polygon corner as a vertex and a wedge that refers to it, and returns the wedge's index
// or kRefused. `index` counts corners within the polygon, not vertices of the mesh.
unsigned int JBuilder::addWedge(J::VertexIterator& vertices, J::WedgeIterator& wedges, const Maths::Vec3<float>& scale,
                                const MItMeshPolygon& polygon, int index, const Maths::Matrix4f& position,
                                const Maths::Matrix4f& normal) {
  MPoint point = polygon.point(index, MSpace::kObject);
  point.homogenize();
  // Maya hands out coordinates in centimetres; with metres as the distance unit, 250 becomes 2.5.
  const Maths::Vec3<float> local(static_cast<float>(MDistance(point.x, MDistance::kCentimeters).as(distanceUnit)),
                                 static_cast<float>(MDistance(point.y, MDistance::kCentimeters).as(distanceUnit)),
                                 static_cast<float>(MDistance(point.z, MDistance::kCentimeters).as(distanceUnit)));
  Maths::Vec3<float> placed = rowTransform(local, position, true);
  MVector direction;
  polygon.getNormal(index, direction, MSpace::kObject);
  Maths::Vec3<float> turned = rowTransform(Maths::Vec3<float>(static_cast<float>(direction.x),
                                                              static_cast<float>(direction.y),
                                                              static_cast<float>(direction.z)),
                                           normal, false);
  float2 uv = {0.0f, 0.0f};
  polygon.getUV(index, uv);
  // The scale is applied after the matrix, along the axes of the group's space; the normal below
  // follows the same order.
  placed = Maths::Vec3<float>(placed.x * scale.x, placed.y * scale.y, placed.z * scale.z);
  const unsigned int vertex = vertices.add(placed);
  vertexRefused_ = vertex == J::MeshIterator::kRefused;
  if (vertexRefused_) return J::MeshIterator::kRefused;
  // Normals take the inverse scale to stay perpendicular to the surface. With scale (2, 1, 1) the
  // edge (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes (0.5, 1, 0): their product
  // is still 0. No component of the scale may be zero.
  turned = Maths::Vec3<float>(turned.x / scale.x, turned.y / scale.y, turned.z / scale.z);
  // The division changes the length, so the normal is brought back to unit length last.
  turned *= Maths::invSqrtf(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
  return wedges.add(vertex, Maths::Color4b(0xFFFFFFFFu), turned, Maths::Vec2<float>(uv[0], uv[1]));
}

// Builds a holder for each complete set of levels. A holder with a gap or without a group is
// logged and passed over while the others go on, and the result is 0 either way.
unsigned int JBuilder::exportDeferredLodMeshes() {
  // Holds pointers into deferredLodMeshes, whose records must therefore stay in place until the
  // loop ends.
  std::map<std::string, std::vector<const DeferredLodMesh*>> holders;
  for (const auto& [name, record] : deferredLodMeshes) placeLevel(holders, record);
  for (const auto& [holderName, levels] : holders) {
    if (const unsigned int missing = missingLevel(levels)) {
      MAYA_ERROR("Mesh LodHolder '%s' is missing level %u", holderName.c_str(), missing);
      continue;
    }
    const J::Group group = J::Group::find(holderName.c_str());
    if (!group.valid()) {
      MAYA_ERROR("Unable to create LODMeshes, no Group parent '%s'", holderName.c_str());
      continue;
    }
    MAYA_INFO("Found LOD group parent '%s'", holderName.c_str());
    J::LodHolder holder;
    createFresh(holderName.c_str(), holder);
    for (size_t level = 0; level < levels.size(); ++level) {
      J::Mesh mesh;
      buildMeshFromSets(levels[level]->path, MFnMesh(levels[level]->mesh), group, mesh);
      // The position in the vector is the level number, which is why a holder with a missing level
      // was turned away above.
      holder.addLod(static_cast<unsigned int>(level), mesh);
    }
    // Takes range and time from the lodinfo records, which must have been read by now or both
    // become zero.
    applyLodInfo(MString(holderName), holder);
    checkLodPlacement(holder);
    J::Instance instance;
    createFresh(holderName.c_str(), holder, group, instance);
    exportedInstances.push_back(ExportedInstance{instance, holder});
  }
  return 0;
}
