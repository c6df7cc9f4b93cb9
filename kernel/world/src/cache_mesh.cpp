/*
 * Turns mesh geometry into vertex arrays and a list of MeshElements that draw them. An ordinary
 * mesh gets one element per surface, all sharing one vertex array; an intersection mesh gets a
 * single element in a fixed colour. Building happens at construction and again through rebuild
 * when an element fails to draw. The list owns its elements, and pointers handed out elsewhere are
 * borrowed.
 */
#include "jkworld/cache_mesh.h"

#include "jdraw/compiled_fvf.h"
#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"
#include "jkworld/imesh.h"
#include "jkworld/mesh.h"
#include "jkworld/mesh_element.h"
#include "jkworld/surface.h"
#include "jutils/log.h"

namespace {

using Vec3 = Maths::Vec3<float>;

// Vertex indices are 16 bits: a view draws at most this many triangles.
const unsigned int kMostViewTriangles = 0xFFFF / 3;
// The w of 0.5 is the alpha. By the test in cache_shader.cpp it comes to 128 of 256 steps, well
// below the 255 that counts as opaque.
const Maths::Vec4<float> kViewColor(1.0f, 0.0f, 0.0f, 0.5f);

// T must be exactly the type the vertex format holds at that offset, since nothing here checks or
// converts it.
template <class T>
void put(void* vertex, int32_t offset, const T& value) {
  *reinterpret_cast<T*>(static_cast<char*>(vertex) + offset) = value;
}

// The one surface of every intersection-mesh view: a run-time object, never stored.
JtSurface& viewSurface() {
  // Allocated once and not deleted, so the pin lasts for the whole run and no destructor runs at
  // exit.
  static JtProtector<JtSurface>* const surface = new JtProtector<JtSurface>(new JtSurface);
  return **surface;
}

}  // namespace

CacheMesh::CacheMesh(JtGeomCache* cache, JtGeom& geom) : CacheGeom(cache, JtOIDRef<JtGeom>(geom.JtStorableBase::self())) {
  build(geom);
}

// Builds nothing, because a derived class such as CacheSkin has to call its own build from its own
// constructor.
CacheMesh::CacheMesh(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom) : CacheGeom(cache, geom) {}

CacheMesh::~CacheMesh() { deleteElements(); }

std::vector<MeshElement*> CacheMesh::elements() const {
  std::vector<MeshElement*> out;
  for (SListRec* at = elements_.first(); at; at = at->next()) out.push_back(static_cast<MeshElement*>(at));
  return out;
}

void CacheMesh::deleteElements() {
  while (!elements_.isEmpty()) {
    MeshElement* element = static_cast<MeshElement*>(elements_.first());
    elements_.remove(element);
    delete element;
  }
}

// Matches exact types only; for other geometry the list stays empty and nothing is drawn.
void CacheMesh::build(JtGeom& geom) {
  if (jtIsExactly<JtMesh>(geom)) {
    buildMesh(static_cast<const JtMesh&>(geom));
  } else if (jtIsExactly<JtIntersectionMesh>(geom)) {
    buildView(static_cast<const JtIntersectionMesh&>(geom));
  }
}

void CacheMesh::rebuild() {
  // Building appends to the list, so the old elements must go first or they would be drawn
  // alongside the new ones.
  deleteElements();
  JtProtector<JtGeom> geom(this->geom().demand());
  if (geom.valid()) build(*geom);
}

void CacheMesh::render(CacheBody* body, unsigned int, const JtFadeData* fade, bool clip) {
  if (!drawElements(body, fade, clip)) rebuild();
}

bool CacheMesh::drawElements(CacheBody* body, const JtFadeData* fade, bool clip) {
  // Stops at the first failure. Elements before it have been drawn, and the others wait for the
  // next render after the rebuild.
  for (SListRec* at = elements_.first(); at; at = at->next()) {
    if (!static_cast<MeshElement*>(at)->render(body, fade, clip)) return false;
  }
  return true;
}

// The position in the returned vector is the surface number, which addTriangles uses to find the
// element for a triangle.
std::vector<MeshElement*> CacheMesh::addSurfaceElements(Draw::VertexArray* vertices, const JtMesh& mesh) {
  std::vector<MeshElement*> bySurface;
  for (unsigned int i = 0; i < mesh.surfaceCount(); ++i) {
    MeshElement* element = new MeshElement(vertices, cache_, mesh.surface(i));
    elements_.add(element);
    bySurface.push_back(element);
  }
  return bySurface;
}

void CacheMesh::addTriangles(const JtMesh& mesh, const std::vector<MeshElement*>& elements) {
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    const JtTriangle t = mesh.triangle(mesh.triangleList(i));
    // Wedge numbers serve directly as vertex indices. A triangle that names a surface the mesh
    // does not have is skipped.
    if (t.surface() < elements.size()) elements[t.surface()]->addTriangle(t.wedge(0), t.wedge(1), t.wedge(2));
  }
}

void CacheMesh::buildMesh(const JtMesh& mesh) {
  Utils::Ref<Draw::VertexArray> vertices = cache_->renderer()->createVertexArray(kMeshFormat, mesh.wedgeCount());
  if (!vertices) return;
  const std::vector<MeshElement*> elements = addSurfaceElements(vertices.get(), mesh);
  const Draw::CompiledFVF layout(kMeshFormat);
  if (void* base = vertices->lock(3)) {
    for (unsigned int i = 0; i < mesh.wedgeCount(); ++i) {
      // A free wedge keeps its slot unwritten; closing the gap would shift the vertex numbers that
      // triangles refer to.
      if (mesh.isWedgeFree(i)) continue;
      const JtWedge& wedge = mesh.wedgeRef(i);
      void* vertex = layout.index(base, i);
      put(vertex, layout.coordOffset(), mesh.vertexRef(wedge.vertex()));
      put(vertex, layout.normalOffset(), wedge.normal());
      put(vertex, layout.materialColorOffset(), wedge.color().value());
      put(vertex, layout.texCoordOffset(0), wedge.texco());
    }
    vertices->unlock();
  }
  addTriangles(mesh, elements);
  if (elements.size() == 1) {
    elements[0]->model()->setBounds(mesh.box());
    return;
  }
  // With several surfaces, each element gets a box grown from the corners of its own triangles,
  // and its bounds test is switched on. A single element takes the whole mesh's box above.
  std::vector<Maths::Box3f> boxes(elements.size());
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    const JtTriangle t = mesh.triangle(mesh.triangleList(i));
    if (t.surface() >= boxes.size()) continue;
    for (unsigned int corner = 0; corner < 3; ++corner) {
      boxes[t.surface()].add(mesh.vertexRef(mesh.wedgeRef(t.wedge(corner)).vertex()));
    }
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i]->model()) continue;
    elements[i]->model()->setBounds(boxes[i]);
    elements[i]->boundsTest(true);
  }
}

void CacheMesh::buildView(const JtIntersectionMesh& mesh) {
  unsigned int count = mesh.triangleCount();
  // The limit is 21845 triangles, or 65535 vertices, so the highest index is 65534 and still fits
  // 16 bits.
  if (count > kMostViewTriangles) {
    Utils::Log::theLog()->print(Utils::MessageClass::Warning, jtWorldLogCategory(), -2, __FILE__, __LINE__,
                                "the view of an intersection mesh shows %u of its %u triangles", kMostViewTriangles,
                                count);
    count = kMostViewTriangles;
  }
  JtSurface& surface = viewSurface();
  surface.ambient(kViewColor);
  surface.diffuse(kViewColor);
  Utils::Ref<Draw::VertexArray> vertices = cache_->renderer()->createVertexArray(kViewFormat, 3 * count);
  if (!vertices) return;
  MeshElement* element = new MeshElement(vertices.get(), cache_, surface.self());
  const Draw::CompiledFVF layout(kViewFormat);
  if (void* base = vertices->lock(3)) {
    for (unsigned int i = 0; i < count; ++i) {
      Vec3 corners[3];
      unsigned int surfaceIndex = 0;
      mesh.triangle(i, corners[0], corners[1], corners[2], surfaceIndex);
      // Corners are not shared between triangles, so all three can carry this face normal. It is
      // not scaled to unit length.
      const Vec3 normal = Maths::cross(corners[1] - corners[0], corners[2] - corners[0]);
      for (unsigned int c = 0; c < 3; ++c) {
        void* vertex = layout.index(base, 3 * i + c);
        put(vertex, layout.coordOffset(), corners[c]);
        put(vertex, layout.normalOffset(), normal);
      }
      element->addTriangle(3 * i, 3 * i + 1, 3 * i + 2);
    }
    vertices->unlock();
  }
  if (element->model()) element->model()->setBounds(mesh.box());
  elements_.add(element);
}
