/*
 * Keeps one marker mesh in step with the portal preferences. The constructor and the preference
 * slots all run rebuild(), which drops the old mesh, reads the portal's corners and normal, builds
 * the fan and the rod, and hands the finished mesh to addGeom(). Nothing is updated in place.
 * Between calls mesh_ is valid only while a marker is in the scene, and both rebuild() and the
 * destructor rely on that through dropMarker().
 */
#include "portal/portal_visualiser.h"

#include <vector>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

constexpr unsigned int kWedgeColour = 0xFF000000u;

// The polygon's corners in order around it; none for a portal without polygon.
std::vector<Vec3> cornersOf(const J::Portal& portal) {
  std::vector<Vec3> corners(portal.vertexCount());
  // The second resize trims the list to the count getVertices() returns, so that no unfilled
  // corner pulls the centre away if fewer arrive.
  corners.resize(portal.getVertices(corners.data(), static_cast<unsigned int>(corners.size())));
  return corners;
}

// The plain average of the corners: (0,0,0), (4,0,0), (4,2,0) and (0,2,0) sum to (8,4,0) and give
// (2,1,0). The list must not be empty, since the sum is divided by its size; rebuild() returns
// before that case.
Vec3 centreOf(const std::vector<Vec3>& corners) {
  Vec3 sum(0, 0, 0);
  for (const Vec3& corner : corners) sum = sum + corner;
  return sum / static_cast<float>(corners.size());
}

// One fan piece on both sides: the corners' wedges facing the normal and facing away from it, the front
// triangle in corner order and the back one reversed.
void addTwoSided(J::Mesh& mesh, const unsigned int (&vertices)[3], const Vec3& normal, const J::Shader& shader) {
  J::WedgeIterator wedges = mesh.wedges();
  unsigned int front[3];
  unsigned int back[3];
  // A wedge carries one normal, so each vertex needs two: the sides share positions but not
  // shading.
  for (int corner = 0; corner < 3; ++corner) {
    front[corner] = wedges.add(vertices[corner], Maths::Color4b(kWedgeColour), normal, Maths::Vec2<float>(0, 0));
    back[corner] = wedges.add(vertices[corner], Maths::Color4b(kWedgeColour), -normal, Maths::Vec2<float>(0, 0));
  }
  J::TriangleIterator triangles = mesh.triangles();
  triangles.add(front[0], front[1], front[2], shader);
  triangles.add(back[2], back[1], back[0], shader);
}

// The corners and then the centre as the mesh's vertices, and the fan of one piece per edge.
void addPolygon(J::Mesh& mesh, const std::vector<Vec3>& corners, const Vec3& centre, const Vec3& normal,
                const J::Shader& shader) {
  J::VertexIterator positions = mesh.vertices();
  std::vector<unsigned int> indices;
  for (const Vec3& corner : corners) indices.push_back(positions.add(corner));
  const unsigned int middle = positions.add(centre);
  for (std::size_t edge = 0; edge < indices.size(); ++edge) {
    // The modulo closes the fan. With corners 0 to 3 and the centre at 4 the pieces are 4,0,1,
    // then 4,1,2, then 4,2,3 and last 4,3,0.
    const unsigned int piece[3] = {middle, indices[edge], indices[(edge + 1) % indices.size()]};
    addTwoSided(mesh, piece, normal, shader);
  }
}

}  // namespace

PortalVisualiser::PortalVisualiser(VisType type, Visualisee* visualisee) : GeomVisualiser(type, visualisee) {
  // The first marker is built directly, since the signals connected below only report later
  // changes.
  rebuild();
  const PortalVis* prefs = portalVis();
  connect(prefs, &PortalVis::pvcColorChanged, this, &PortalVisualiser::onPvcColorChanged);
  connect(prefs, &PortalVis::normThicknessChanged, this, &PortalVisualiser::onNormThicknessChanged);
  connect(prefs, &PortalVis::normSizeChanged, this, &PortalVisualiser::onNormSizeChanged);
  connect(prefs, &PortalVis::scaleChanged, this, &PortalVisualiser::onScaleChanged);
}

// Runs while the GeomVisualiser part still exists, which removeGeom() needs.
PortalVisualiser::~PortalVisualiser() { dropMarker(); }

// Tries the instanced visualisee first, then the clustered one. Any other kind yields a default
// handle, which rebuild() checks before it reads corners.
J::Portal PortalVisualiser::portal() const {
  if (const auto* instanced = dynamic_cast<const InstancedGeomVisualisee*>(theVisualisee())) {
    return J::Portal::cast(instanced->geom());
  }
  const auto* clustered = dynamic_cast<const ClusterVisualisee*>(theVisualisee());
  return clustered ? J::Portal::cast(clustered->geom()) : J::Portal();
}

void PortalVisualiser::onPvcColorChanged(PortalVisColor) { rebuild(); }
void PortalVisualiser::onNormThicknessChanged() { rebuild(); }
void PortalVisualiser::onNormSizeChanged() { rebuild(); }
void PortalVisualiser::onScaleChanged() { rebuild(); }

void PortalVisualiser::dropMarker() {
  if (!mesh_.valid()) return;
  BusyMark busy;
  // Out of the scene first, so that it never holds a destroyed mesh. Resetting the handle
  // afterwards makes a second call return at once.
  removeGeom(mesh_);
  mesh_.destroy();
  mesh_ = J::Mesh();
}

void PortalVisualiser::rebuild() {
  BusyMark busy;
  // The old marker goes first, so the early returns below leave nothing shown and mesh_ invalid.
  dropMarker();
  const J::Portal shown = portal();
  const std::vector<Vec3> corners = shown.valid() ? cornersOf(shown) : std::vector<Vec3>();
  if (corners.empty()) return;
  mesh_ = J::Mesh::create(nullptr, J::Database::transient());
  if (!mesh_.valid()) return;
  mesh_.setIntersectable(true);
  const PortalVis* prefs = portalVis();
  // Kind 1 takes the active pair of colours, any other kind the inactive pair.
  const bool active = kind() == 1;
  const J::Shader polygon = VisHelpers::uniformShader(prefs->colour(active ? kActivePolygon : kInactivePolygon));
  const J::Shader normal = VisHelpers::uniformShader(prefs->colour(active ? kActiveNormal : kInactiveNormal));
  const Vec3 centre = centreOf(corners);
  const Vec3 facing = shown.normal();
  addPolygon(mesh_, corners, centre, facing, polygon);
  // From centre (2,1,0) with normal (0,0,1) and length 5 the rod ends at (2,1,5).
  mesh_.addRod(centre, centre + facing * prefs->normalLength(), prefs->rodThickness(), normal);
  addGeom(mesh_);
}

}  // namespace JEditor
