/*
 * Measures the boxes of instances and groups and builds simple helper geometry in meshes. The box
 * functions walk a group, optionally with its children, and gather instance boxes in the
 * coordinates of the zone's root. Triangles, quads, segments and tetrahedra go through an
 * Appender, which stops at the first refused entry; circles are rings of segments, and cages are
 * made of rods. uniformShader() supplies single-colour shaders from a cache shared by the whole
 * process.
 */
#include "jewidgets/vis_helpers.h"

#include <QtCore/QCoreApplication>
#include <cmath>
#include <map>

#include "jewidgets/markup.h"
#include "jewidgets/maths_helpers.h"
#include "jmaths/scalar.h"
#include "jserver/list.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

const Maths::Color4b kWedgeColour(0xff000000u);
const Maths::Vec2<float> kWedgeTexco(0.0f, 0.0f);

// The mesh's appenders for one call; once the mesh refuses an entry, the call appends nothing more.
class Appender {
 public:
  // Takes the three iterators from one mesh, so the indices returned by vertex() and wedge() fit
  // the calls that follow.
  explicit Appender(const J::Mesh& mesh)
      : vertices_(mesh.vertices()), wedges_(mesh.wedges()), triangles_(mesh.triangles()) {}

  // After a refusal this returns kRefused without touching the mesh, so callers can chain calls
  // and need not test each index.
  unsigned int vertex(const Vec3& position) { return checked(ok() ? vertices_.add(position) : kRefused); }
  unsigned int wedge(unsigned int vertex, const Vec3& normal) {
    return checked(ok() ? wedges_.add(vertex, kWedgeColour, normal, kWedgeTexco) : kRefused);
  }
  void triangle(unsigned int w0, unsigned int w1, unsigned int w2, const J::Shader& shader) {
    if (ok()) checked(triangles_.add(w0, w1, w2, shader));
  }
  bool ok() const { return !refused_; }

 private:
  static constexpr unsigned int kRefused = J::MeshIterator::kRefused;

  unsigned int checked(unsigned int index) {
    // Once set, the flag is never cleared. Entries added before the refusal stay in the mesh.
    refused_ = refused_ || index == kRefused;
    return index;
  }

  J::VertexIterator vertices_;
  J::WedgeIterator wedges_;
  J::TriangleIterator triangles_;
  bool refused_ = false;
};

// A corner's vertex and its front and back wedges.
struct Corner {
  unsigned int front;
  unsigned int back;
};

Corner addCorner(Appender& out, const Vec3& point, const Vec3& normal) {
  // Both wedges share the vertex and differ only in their normal. They are added even if the
  // caller draws just the front, so a corner costs one vertex and two wedges.
  const unsigned int vertex = out.vertex(point);
  const unsigned int front = out.wedge(vertex, normal);
  const unsigned int back = out.wedge(vertex, -normal);
  return {front, back};
}

// Scales by the inverse length, so v must not be zero: callers have to pass edges with some length
// and triangles with some area.
Vec3 unitOf(const Vec3& v) { return v * Maths::invSqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

struct Tetrahedron {
  Vec3 vertex[4];
  unsigned int face[4][3];
};

const Tetrahedron& tetrahedron() {
  static const Tetrahedron table = [] {
    // The angles are 120 and 240 degrees, so c1 and c2 are about -0.5, s1 about 0.866 and s2 about
    // -0.866. The apex is (0, 1, 0), and the three base points lie at y = -0.5, one unit from the
    // y axis.
    const float c1 = std::cos(2.0943952f), s1 = std::sin(2.0943952f);
    const float c2 = std::cos(4.1887903f), s2 = std::sin(4.1887903f);
    return Tetrahedron{{Vec3(0.0f, 1.0f, 0.0f), Vec3(s2, c1, c2), Vec3(0.0f, c1, 1.0f), Vec3(s1, c1, c1)},
                       {{1, 0, 3}, {2, 0, 1}, {3, 0, 2}, {2, 1, 3}}};
  }();
  return table;
}

using ShaderCache = std::map<unsigned int, J::Shader>;

// The cache lets go of its handles when the application object goes, before the run time's own teardown.
ShaderCache& shaderCache() {
  static ShaderCache cache;
  // Runs once, on the first call. The clean-up is registered only if the application object exists
  // by then, so create that object before asking for a shader.
  static const bool releasedWithApplication = [] {
    if (QCoreApplication::instance()) qAddPostRoutine([] { shaderCache().clear(); });
    return true;
  }();
  (void)releasedWithApplication;
  return cache;
}

bool counts(const J::Instance& instance, bool visibleOnly) { return !visibleOnly || instance.visible(); }
bool countsForPicking(const J::Instance& instance) { return instance.visible() || instance.intersectable(); }

// Adds the boxes of the group's stored instances that pass the test, in the coordinates of its zone's root.
template <class Test>
void addInstanceBoxes(const J::Group& group, Maths::Box3f& box, Test passes) {
  const J::List instances = group.instances();
  // Spares an empty group the matrix, which is the same for each instance in the group and is
  // therefore computed once.
  if (instances.size() == 0) return;
  const Maths::Matrix4f m = MathsHelpers::worldMatrix(group);
  for (unsigned int i = 0; i < instances.size(); ++i) {
    const J::Object element = instances.at(i);
    // The test comes before the cast, so only objects accepted by heavyObject() are treated as
    // instances.
    if (!heavyObject(element)) continue;
    const J::Instance instance = J::Instance::cast(element);
    const Maths::Box3f own = instance.box();
    // An invalid box is left out before it can be transformed and spoil the sum.
    if (passes(instance) && own.valid()) box.add(own.transform(m));
  }
}

Maths::Box3f validOrZero(const Maths::Box3f& box) {
  // Callers get a zero box at the origin when nothing was found, so they cannot use valid() to
  // tell that nothing passed the test.
  return box.valid() ? box : Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

// Adds to whatever the box already holds, so several groups can be gathered into one. The box is
// left as it was if nothing passes. With visibleOnly the test is made on instances; the walk
// enters every child group regardless.
void VisHelpers::addHeavyBox(const J::Group& group, Maths::Box3f& box, bool visibleOnly, bool recurse) {
  addInstanceBoxes(group, box, [visibleOnly](const J::Instance& i) { return counts(i, visibleOnly); });
  if (!recurse) return;
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) addHeavyBox(J::Group::cast(children.at(i)), box, visibleOnly, true);
}

void VisHelpers::addHeavyPickBox(const J::Group& group, Maths::Box3f& box, bool recurse) {
  addInstanceBoxes(group, box, countsForPicking);
  if (!recurse) return;
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) addHeavyPickBox(J::Group::cast(children.at(i)), box, true);
}

Maths::Box3f VisHelpers::heavyBox(const J::Group& group, bool visibleOnly, bool recurse) {
  Maths::Box3f box;
  addHeavyBox(group, box, visibleOnly, recurse);
  return validOrZero(box);
}

Maths::Box3f VisHelpers::heavyPickBox(const J::Group& group, bool recurse) {
  Maths::Box3f box;
  addHeavyPickBox(group, box, recurse);
  return validOrZero(box);
}

Maths::Box3f VisHelpers::heavyBox(const J::Zone& zone) { return heavyBox(zone.root(), false, true); }

Maths::Box3f VisHelpers::visibleBox(const J::Zone& zone) { return heavyBox(zone.root(), true, true); }

Maths::Box3f VisHelpers::instanceBox(const J::Instance& instance) {
  return instance.box().transform(MathsHelpers::worldMatrix(instance.group()));
}

Maths::Vec3<float> VisHelpers::instanceBoxCentre(const J::Instance& instance) {
  // The handle is tested before its group and box are asked for, so the order matters. A missing
  // part gives the origin, which looks the same as a box centred there.
  if (!instance.valid() || !instance.group().valid() || !instance.box().valid()) return Vec3(0.0f, 0.0f, 0.0f);
  return instanceBox(instance).centre();
}

Maths::Vec3<float> VisHelpers::makeVec3f(unsigned int axis, float a, float b, float c) {
  float v[3];
  // Places a on the chosen axis and b and c on the next two in cyclic order, which keeps the
  // handedness. With axis 1, the numbers 1, 2, 3 become (3, 1, 2).
  v[axis % 3] = a;
  v[(axis + 1) % 3] = b;
  v[(axis + 2) % 3] = c;
  return Vec3(v[0], v[1], v[2]);
}

void VisHelpers::addCage(J::Mesh& mesh, const Maths::Box3f& box, float radius, const J::Shader& shader) {
  const float r = radius;
  const Vec3& lo = box.min;
  const Vec3& hi = box.max;
  // Four rods run along each axis. Each is shifted by +radius on the two axes across it, on the
  // low and high sides alike: for a box from 0 to 10 and radius 1, the rods along x lie at y and z
  // of 1 or 11.
  const Vec3 rods[12][2] = {
      {{lo.x, lo.y + r, lo.z + r}, {hi.x, lo.y + r, lo.z + r}}, {{lo.x + r, lo.y + r, lo.z}, {lo.x + r, lo.y + r, hi.z}},
      {{lo.x, lo.y + r, hi.z + r}, {hi.x, lo.y + r, hi.z + r}}, {{hi.x + r, lo.y + r, lo.z}, {hi.x + r, lo.y + r, hi.z}},
      {{lo.x + r, lo.y, lo.z + r}, {lo.x + r, hi.y, lo.z + r}}, {{hi.x + r, lo.y, lo.z + r}, {hi.x + r, hi.y, lo.z + r}},
      {{hi.x + r, lo.y, hi.z + r}, {hi.x + r, hi.y, hi.z + r}}, {{lo.x + r, lo.y, hi.z + r}, {lo.x + r, hi.y, hi.z + r}},
      {{lo.x, hi.y + r, lo.z + r}, {hi.x, hi.y + r, lo.z + r}}, {{lo.x + r, hi.y + r, lo.z}, {lo.x + r, hi.y + r, hi.z}},
      {{lo.x, hi.y + r, hi.z + r}, {hi.x, hi.y + r, hi.z + r}}, {{hi.x + r, hi.y + r, lo.z}, {hi.x + r, hi.y + r, hi.z}},
  };
  for (const auto& rod : rods) mesh.addRod(rod[0], rod[1], radius, shader);
}

void VisHelpers::addTri(J::Mesh& mesh, const Points& points, unsigned int i0, unsigned int i1, unsigned int i2,
                        const Maths::Vec3<float>& normal, const J::Shader& shader, bool doubleSided) {
  Appender out(mesh);
  const Corner c0 = addCorner(out, points[i0], normal);
  const Corner c1 = addCorner(out, points[i1], normal);
  const Corner c2 = addCorner(out, points[i2], normal);
  // Starting from the second corner keeps the order 0, 1, 2. The back triangle runs the other way
  // round and uses the wedges with the negated normal.
  out.triangle(c1.front, c2.front, c0.front, shader);
  if (doubleSided) out.triangle(c0.back, c2.back, c1.back, shader);
}

void VisHelpers::addTri(J::Mesh& mesh, const Points& points, const Maths::Vec3<float>& normal,
                        const J::Shader& shader, bool doubleSided) {
  addTri(mesh, points, 0, 1, 2, normal, shader, doubleSided);
}

void VisHelpers::addQuad(J::Mesh& mesh, const Points& points, unsigned int i0, unsigned int i1, unsigned int i2,
                         unsigned int i3, const Maths::Vec3<float>& normal, const J::Shader& shader,
                         bool doubleSided) {
  Appender out(mesh);
  const Corner c0 = addCorner(out, points[i0], normal);
  const Corner c1 = addCorner(out, points[i1], normal);
  const Corner c2 = addCorner(out, points[i2], normal);
  const Corner c3 = addCorner(out, points[i3], normal);
  // The front is split along the diagonal from corner 0 to corner 2.
  out.triangle(c1.front, c2.front, c0.front, shader);
  out.triangle(c2.front, c3.front, c0.front, shader);
  if (!doubleSided) return;
  // The back is split along the other diagonal, from 1 to 3, so the two sides coincide only if the
  // four points lie in one plane.
  out.triangle(c2.back, c1.back, c3.back, shader);
  out.triangle(c1.back, c0.back, c3.back, shader);
}

void VisHelpers::addQuad(J::Mesh& mesh, const Points& points, const Maths::Vec3<float>& normal,
                         const J::Shader& shader, bool doubleSided) {
  addQuad(mesh, points, 0, 1, 2, 3, normal, shader, doubleSided);
}

void VisHelpers::addSegment(J::Mesh& mesh, unsigned int axis, float radius, float width, const J::Shader& shader,
                            float angle1, float angle2) {
  const float h = width * 0.5f;
  // Corners are moved out by more than half the width so that the band is width across when
  // measured at right angles to the chord. For a quarter turn and width 0.2, h is 0.1, k about
  // 0.1414, and 2k times cos 45 degrees gives 0.2 again. The span must stay below pi, where the
  // cosine reaches zero.
  const float k = h / std::cos((angle2 - angle1) * 0.5f);
  const float inner = radius - k;
  const float outer = radius + k;
  const float c1 = std::cos(angle1), s1 = std::sin(angle1), c2 = std::cos(angle2), s2 = std::sin(angle2);
  Points p;
  // The index of a point encodes its place: add 1 for the -h side, 2 for the outer edge and 4 for
  // the end at angle2. The quads below rely on this order.
  p.add(makeVec3f(axis, h, inner * c1, inner * s1));
  p.add(makeVec3f(axis, -h, inner * c1, inner * s1));
  p.add(makeVec3f(axis, h, outer * c1, outer * s1));
  p.add(makeVec3f(axis, -h, outer * c1, outer * s1));
  p.add(makeVec3f(axis, h, inner * c2, inner * s2));
  p.add(makeVec3f(axis, -h, inner * c2, inner * s2));
  p.add(makeVec3f(axis, h, outer * c2, outer * s2));
  p.add(makeVec3f(axis, -h, outer * c2, outer * s2));
  const Vec3 n = makeVec3f(axis, 1.0f, 0.0f, 0.0f);
  const Vec3 d = unitOf(p[4] - p[0]);
  // For angle2 beyond angle1 this points towards the centre, so the inner face takes t and the
  // outer face -t. With axis 0 near angle 0, n is x, d is roughly z, and their cross product is
  // -y.
  const Vec3 t = Maths::cross(n, d);
  // Four faces close the band all round; the two ends stay open, because in a circle the
  // neighbouring segments meet there.
  addQuad(mesh, p, 0, 2, 6, 4, n, shader, false);
  addQuad(mesh, p, 5, 7, 3, 1, -n, shader, false);
  addQuad(mesh, p, 1, 0, 4, 5, t, shader, false);
  addQuad(mesh, p, 2, 3, 7, 6, -t, shader, false);
}

void VisHelpers::addCircle(J::Mesh& mesh, unsigned int axis, unsigned int count, float radius, float width,
                           const J::Shader& shader) {
  // Keeps the division below away from zero. A closed ring needs at least 3 segments, as
  // addSegment() takes spans below pi.
  if (count == 0) return;
  const float step = 6.2831855f / float(count);
  float a = 0.0f;
  for (unsigned int i = 0; i < count; ++i) {
    addSegment(mesh, axis, radius, width, shader, a, a + step);
    // The same sum that ended this segment starts the next, so neighbours meet without a gap from
    // rounding.
    a = a + step;
  }
}

void VisHelpers::addTetrahedron(J::Mesh& mesh, const Maths::Vec3<float>& centre, float size,
                                const J::Shader& shader) {
  const Tetrahedron& table = tetrahedron();
  Appender out(mesh);
  unsigned int vertex[4];
  // The four vertices are shared by the faces, but each face adds three wedges of its own, since a
  // flat face needs its own normal.
  for (unsigned int i = 0; i < 4; ++i) vertex[i] = out.vertex(centre + table.vertex[i] * size);
  for (const auto& face : table.face) {
    const Vec3& u0 = table.vertex[face[0]];
    const Vec3& u1 = table.vertex[face[1]];
    const Vec3& u2 = table.vertex[face[2]];
    const Vec3 n = unitOf(Maths::cross(u1 - u0, u2 - u0));
    const unsigned int w0 = out.wedge(vertex[face[0]], n);
    const unsigned int w1 = out.wedge(vertex[face[1]], n);
    const unsigned int w2 = out.wedge(vertex[face[2]], n);
    const Vec3 centroid = (u0 + u1 + u2) * (1.0f / 3.0f);
    // The table is centred on the origin, so a normal pointing away from it faces outwards. For
    // the bottom face the centroid is (0, -0.5, 0) and the normal (0, -1, 0), giving 0.5, so the
    // order is kept.
    if (Maths::dot(centroid, n) >= 0.0f) {
      out.triangle(w0, w1, w2, shader);
    } else {
      out.triangle(w0, w2, w1, shader);
    }
  }
}

J::Shader VisHelpers::uniformShader(Maths::Color4b colour) {
  ShaderCache& cache = shaderCache();
  // The key is the whole 32-bit colour, so two colours that differ only in the top byte get
  // separate shaders.
  const auto cached = cache.find(colour.value());
  if (cached != cache.end()) return cached->second;
  J::Shader shader = J::Shader::create(nullptr, J::TextureEffect(), J::Database::transient());
  // Keeps only the top byte: 0x80ff2010 becomes 0x80000000. The colour itself comes from the
  // emissive and specular settings.
  shader.setDiffuseColor(Maths::Color4b(colour.value() & 0xff000000u));
  shader.setAmbientColor(Maths::Color4b(0xff000000u));
  shader.setEmissiveColor(colour);
  shader.setUseMaterialAmbient(true);
  shader.setUseMaterialDiffuse(true);
  shader.setShininess(5.0f);
  shader.setSpecularColor(colour);
  shader.optimize();
  // Later calls with this colour get the same shader, so a caller should not alter what it
  // receives.
  cache.emplace(colour.value(), shader);
  return shader;
}

}  // namespace JEditor
