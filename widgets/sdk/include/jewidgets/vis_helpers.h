// Measuring what the engine shows (the box of a group's stored instances, of a zone, of one instance) and
// building marker geometry into engine meshes: cages round boxes, flat triangles and quads, ring segments and
// rings, small tetrahedra, drawn with one-colour shaders made once per colour. Markers and their shaders live
// in the run time's transient database, never in the user's.
#pragma once

#include "jewidgets/export.h"
#include "jmaths/box.h"
#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/zone.h"
#include "jutils/vector.h"

namespace Utils {

// The marker helpers' point lists compare points component by component.
template <>
struct ElementOps<Maths::Vec3<float>> {
  static bool equal(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  static void reset(Maths::Vec3<float>& element) { element = Maths::Vec3<float>(0.0f, 0.0f, 0.0f); }
};

}  // namespace Utils

namespace JEditor {

struct JEWIDGETS_API VisHelpers {
  using Points = Utils::Vector<Maths::Vec3<float>>;

  VisHelpers& operator=(const VisHelpers&) = default;

  // In the coordinates of the group's zone root; the zero box when nothing counts.
  static Maths::Box3f heavyBox(const J::Group& group, bool visibleOnly, bool recurse);
  // The instances that are visible or intersectable.
  static Maths::Box3f heavyPickBox(const J::Group& group, bool recurse);
  static Maths::Box3f heavyBox(const J::Zone& zone);
  static Maths::Box3f visibleBox(const J::Zone& zone);
  static Maths::Box3f instanceBox(const J::Instance& instance);
  // (0, 0, 0) without a group or a valid box.
  static Maths::Vec3<float> instanceBoxCentre(const J::Instance& instance);
  // a on the axis (0, 1 or 2), b and c on the next two.
  static Maths::Vec3<float> makeVec3f(unsigned int axis, float a, float b, float c);

  // Twelve rods along the box's edges, each moved by +radius on both axes across it.
  static void addCage(J::Mesh& mesh, const Maths::Box3f& box, float radius, const J::Shader& shader);
  // Every corner gets a vertex of its own and a wedge of each side; the back face only when double-sided.
  static void addTri(J::Mesh& mesh, const Points& points, unsigned int i0, unsigned int i1, unsigned int i2,
                     const Maths::Vec3<float>& normal, const J::Shader& shader, bool doubleSided);
  static void addTri(J::Mesh& mesh, const Points& points, const Maths::Vec3<float>& normal,
                     const J::Shader& shader, bool doubleSided);
  static void addQuad(J::Mesh& mesh, const Points& points, unsigned int i0, unsigned int i1, unsigned int i2,
                      unsigned int i3, const Maths::Vec3<float>& normal, const J::Shader& shader, bool doubleSided);
  static void addQuad(J::Mesh& mesh, const Points& points, const Maths::Vec3<float>& normal,
                      const J::Shader& shader, bool doubleSided);
  // A piece of a flat ring round the axis between the two angles (radians), without end caps.
  static void addSegment(J::Mesh& mesh, unsigned int axis, float radius, float width, const J::Shader& shader,
                         float angle1, float angle2);
  // A whole ring of count segments; nothing for count 0.
  static void addCircle(J::Mesh& mesh, unsigned int axis, unsigned int count, float radius, float width,
                        const J::Shader& shader);
  static void addTetrahedron(J::Mesh& mesh, const Maths::Vec3<float>& centre, float size, const J::Shader& shader);
  // The marker shader of the colour, made once and kept until the application object goes.
  static J::Shader uniformShader(Maths::Color4b colour);

 private:
  static void addHeavyBox(const J::Group& group, Maths::Box3f& box, bool visibleOnly, bool recurse);
  static void addHeavyPickBox(const J::Group& group, Maths::Box3f& box, bool recurse);
};

}  // namespace JEditor
