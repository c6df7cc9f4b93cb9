// Mesh renderables over the recording driver: the wedges as they land in vertex memory, the triangles of each
// surface in its own element, the drawing order, the bounds and culling, the view of intersection meshes and
// the rebuild after a lost draw.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/driver_types.h"
#include "jdraw/vertex_array.h"
#include "jkworld/cache_mesh.h"
#include "jkworld/cache_shader.h"
#include "jkworld/imesh.h"
#include "jkworld/mesh.h"
#include "jkworld/mesh_element.h"
#include "jkworld/surface.h"
#include "mesh_shapes.h"
#include "render_cache_fixture.h"

namespace {

using DisplayRecorder::Recorder;
using RenderTest::RenderCacheFixture;
using Vec3 = Maths::Vec3<float>;

// The value is copied out byte by byte because offset counts bytes into a packed vertex: a cast
// pointer might be misaligned for T. T has to be a type that may be filled by memcpy.
template <class T>
T read(const void* vertex, int32_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(vertex) + offset, sizeof value);
  return value;
}

using Triangle = std::array<unsigned short, 3>;

// The vertex indices of a model's triangle.
Triangle triangleOf(Draw::Model* model, unsigned int i) {
  // The indices are copied into the result before unlock(), since the locked pointer is used only
  // between the two calls. Triangle i starts at index 3 * i, so triangle 2 reads entries 6, 7 and
  // 8; i must be below the model's primitive count, as nothing here checks it.
  const unsigned short* indices = model->lock(1, 0);
  const Triangle t = {indices[3 * i], indices[3 * i + 1], indices[3 * i + 2]};
  model->unlock();
  return t;
}

// Compares exactly, without a tolerance: positions and normals are expected to reach vertex memory
// bit for bit.
bool same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Each test runs inside one pushed context with a fixed perspective. Tests build a mesh, intern it
// through renderableOf() and then either read the elements' models directly or draw and compare
// the recorded calls.
class MeshRenderable : public RenderCacheFixture {
 protected:
  // The camera looks along +z; the renderer leaves the culling of models to the elements.
  MeshRenderable() {
    // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(cache->pushContext());
    renderer->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1.0f, 1000.0f);
    renderer->disable(Draw::kClipping);
  }
  // Pops every context still open, so a test that stops early leaves none behind. This body runs
  // before the surfaces below are released and before the base fixture is torn down.
  ~MeshRenderable() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  // The cast is unchecked, so geom has to be a kind whose cached object is a CacheMesh, as both
  // mesh classes used here are.
  CacheMesh* renderableOf(JtGeom& geom) {
    return static_cast<CacheMesh*>(cache->internGeom(JtOIDRef<JtGeom>(geom.JtStorableBase::self())));
  }
  // The index lists of the model renders recorded since the mark, in order.
  std::vector<std::string> drawnIndices(size_t from) const {
    // Keeps the text from "indices [" to the end of the call, so the result can equal indicesOf()
    // only while the recorder writes the index list last. Render calls without an index list are
    // skipped.
    std::vector<std::string> drawn;
    for (const std::string& call : Recorder::theRecorder().callsSince(from)) {
      const size_t at = call.find("indices [");
      if (call.find("render(") != std::string::npos && at != std::string::npos) drawn.push_back(call.substr(at));
    }
    return drawn;
  }
  // Builds the text the recorder is expected to write for a model: at most four triangles, then "
  // ...]" if there are more. A model of two triangles gives "indices [0 1 2 3 4 5]", while one of
  // twelve shows its first four and the dots.
  static std::string indicesOf(Draw::Model* model) {
    std::string text = "indices [";
    for (unsigned int i = 0; i < model->primitiveCount() && i < 4; ++i) {
      const Triangle p = triangleOf(model, i);
      text += (i ? " " : "") + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }
    return text + (model->primitiveCount() > 4 ? " ...]" : "]");
  }

  // Held by the fixture so that both surfaces outlive the meshes and elements that the tests make
  // from them.
  JtProtector<JtSurface> first{new JtSurface};
  JtProtector<JtSurface> second{new JtSurface};
};

// A mesh on two surfaces: a box in front of the camera on the first and a rod far to its side on the second.
void fillTwoSurfaces(JtMesh& mesh, const JtOIDRef<JtSurface>& first, const JtOIDRef<JtSurface>& second) {
  // At depth 10 the box reaches 0.5 to each side of the view axis, well inside the view, while the
  // rod starts at x = 100. Relative to depth that is 100 / 10 = 10, far past the window's edge at
  // 1. The order matters too: the box's surface becomes index 0 and the rod's index 1.
  mesh.addBox(Maths::Box3f(-0.5f, -0.5f, 9.5f, 0.5f, 0.5f, 10.5f), first);
  mesh.addRod(Vec3(100, 0, 10), Vec3(104, 1, 10), 0.2f, second);
}

TEST_F(MeshRenderable, AMeshsVerticesAreItsWedgesInTheMeshLayout) {
  JtProtector<JtMesh> mesh(new JtMesh);
  mesh->addSurface(first->self());
  MeshShapes::addSphere(*mesh, 6, 8, 2.0f);
  // Makes the mesh one with a removed triangle, so the comparison below also covers a wedge table
  // that may have free entries.
  mesh->triangleDelete(3);
  mesh->box();
  CacheMesh* renderable = renderableOf(*mesh);
  ASSERT_NE(renderable, nullptr);
  const std::vector<MeshElement*> elements = renderable->elements();
  ASSERT_EQ(elements.size(), 1u);
  Draw::VertexArray* vertices = elements[0]->model()->vertexArray();
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->format(), 0x4C1u);
  // Vertex i stands for wedge i, free wedges included. If free ones were squeezed out, the
  // triangles' wedge numbers could no longer serve as vertex indices.
  ASSERT_EQ(vertices->size(), mesh->wedgeCount());
  // The offsets are derived from the same format value the vertex array reported, so the loop
  // reads each field without fixed positions.
  const Draw::CompiledFVF layout(0x4C1);
  const void* base = vertices->lock(1);
  ASSERT_NE(base, nullptr);
  for (unsigned int i = 0; i < mesh->wedgeCount(); ++i) {
    // A free wedge keeps its slot in the array, but its contents are not compared.
    if (mesh->isWedgeFree(i)) continue;
    const JtWedge& wedge = mesh->wedgeRef(i);
    const void* vertex = layout.index(base, i);
    EXPECT_TRUE(same(read<Vec3>(vertex, layout.coordOffset()), mesh->vertexRef(wedge.vertex()))) << i;
    EXPECT_TRUE(same(read<Vec3>(vertex, layout.normalOffset()), wedge.normal())) << i;
    EXPECT_EQ(read<uint32_t>(vertex, layout.materialColorOffset()), wedge.color().value()) << i;
    // The second float of the texture coordinate, 4 bytes after the first, is y.
    EXPECT_EQ(read<float>(vertex, layout.texCoordOffset(0) + 4), wedge.texco().y) << i;
  }
  vertices->unlock();
  EXPECT_EQ(elements[0]->model()->primitiveCount(), mesh->triangleCount());
  EXPECT_EQ(elements[0]->model()->bounds(), mesh->box()) << "one surface: the mesh's box";
  // With a single element the mesh's box and the element's box are the same, so a test of its own
  // would tell nothing new; compare the two-surface case, where each element has it on.
  EXPECT_FALSE(elements[0]->boundsTest());
  EXPECT_EQ(elements[0]->shader()->surface(), first->self());
}

TEST_F(MeshRenderable, EachSurfaceDrawsItsTrianglesFromTheLastSurfaceToTheFirstAndIsCulledAlone) {
  JtProtector<JtMesh> mesh(new JtMesh);
  fillTwoSurfaces(*mesh, first->self(), second->self());
  mesh->box();
  CacheMesh* renderable = renderableOf(*mesh);
  const std::vector<MeshElement*> elements = renderable->elements();
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0]->shader()->surface(), second->self()) << "the last surface draws first";
  EXPECT_EQ(elements[1]->shader()->surface(), first->self());
  // One running position per surface: the next triangle of surface s is expected at place
  // counts[s] in that surface's element. If the list gives surfaces 0, 0, 1, the third triangle is
  // looked up as number 0 of the other element.
  std::vector<unsigned int> counts(2, 0);
  std::vector<Maths::Box3f> boxes(2);
  for (unsigned int i = 0; i < mesh->triangleCount(); ++i) {
    const JtTriangle t = mesh->triangle(mesh->triangleList(i));
    // Elements stand in reverse surface order, so surface 0 is elements[1] and surface 1 is
    // elements[0].
    MeshElement* element = elements[1 - t.surface()];
    const Triangle p = triangleOf(element->model(), counts[t.surface()]++);
    EXPECT_EQ(p[0], t.wedge(0));
    EXPECT_EQ(p[1], t.wedge(1));
    EXPECT_EQ(p[2], t.wedge(2));
    // Grows the expected box from the corners of this surface's triangles alone, without relying
    // on the mesh's own box.
    for (unsigned int c = 0; c < 3; ++c) boxes[t.surface()].add(mesh->vertexRef(mesh->wedgeRef(t.wedge(c)).vertex()));
  }
  for (unsigned int s = 0; s < 2; ++s) {
    // The loop above proves that each mesh triangle is in its element; equal counts prove that the
    // element holds nothing more.
    EXPECT_EQ(elements[1 - s]->model()->primitiveCount(), counts[s]);
    EXPECT_EQ(elements[1 - s]->model()->bounds(), boxes[s]) << s;
    EXPECT_TRUE(elements[1 - s]->boundsTest());
  }

  size_t from = mark();
  // The last argument switches the bounds test: with false both elements are drawn, although the
  // rod is out of view.
  renderable->render(nullptr, 0, nullptr, false);
  EXPECT_EQ(drawnIndices(from),
            std::vector<std::string>({indicesOf(elements[0]->model()), indicesOf(elements[1]->model())}));
  from = mark();
  renderable->render(nullptr, 0, nullptr, true);
  EXPECT_EQ(drawnIndices(from), std::vector<std::string>({indicesOf(elements[1]->model())}))
      << "the rod far along x is outside the clip box and culled by itself";
}

TEST_F(MeshRenderable, AnIntersectionMeshShowsThreeVerticesATriangleInHalfTransparentRed) {
  JtProtector<JtIntersectionMesh> mesh(new JtIntersectionMesh);
  // The expected normals are plain cross products of the edges: (2,0,0) x (0,3,0) = (0,0,6) for
  // the first triangle and (0,0,3) x (0,1,0) = (-3,0,0) for the second.
  const Vec3 corners[2][3] = {{Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 3, 0)}, {Vec3(1, 1, 1), Vec3(1, 1, 4), Vec3(1, 2, 1)}};
  for (const auto& c : corners) mesh->addTriangle(c[0], c[1], c[2], first->self());
  CacheMesh* renderable = renderableOf(*mesh);
  const std::vector<MeshElement*> elements = renderable->elements();
  ASSERT_EQ(elements.size(), 1u);
  Draw::Model* model = elements[0]->model();
  Draw::VertexArray* vertices = model->vertexArray();
  EXPECT_EQ(vertices->format(), 0x41u);
  // Two triangles of three corners each, with no vertex shared: each corner carries the normal of
  // its own triangle.
  ASSERT_EQ(vertices->size(), 6u);
  const Draw::CompiledFVF layout(0x41);
  const void* base = vertices->lock(1);
  for (unsigned int t = 0; t < 2; ++t) {
    Vec3 c[3];
    unsigned int surfaceIndex = 0;
    mesh->triangle(t, c[0], c[1], c[2], surfaceIndex);
    const Vec3 normal = Maths::cross(c[1] - c[0], c[2] - c[0]);
    for (unsigned int k = 0; k < 3; ++k) {
      // Corner k of triangle t is vertex 3 * t + k, so the last corner of the second triangle is
      // vertex 5. The index list is expected to count straight up in the same way.
      const void* vertex = layout.index(base, 3 * t + k);
      EXPECT_TRUE(same(read<Vec3>(vertex, layout.coordOffset()), c[k])) << t << k;
      EXPECT_TRUE(same(read<Vec3>(vertex, layout.normalOffset()), normal)) << t << k;
    }
    const Triangle p = triangleOf(model, t);
    EXPECT_EQ(p[0], 3 * t);
    EXPECT_EQ(p[2], 3 * t + 2);
  }
  vertices->unlock();
  EXPECT_NEAR(read<Vec3>(layout.index(base, 0), layout.normalOffset()).z, 6.0f, 1e-5f) << "not normalised";
  EXPECT_EQ(model->bounds(), mesh->box());
  EXPECT_FALSE(elements[0]->boundsTest());
  JtProtector<JtSurface> shared(elements[0]->shader()->surface().demand());
  ASSERT_TRUE(shared.valid());
  // The surface passed to addTriangle() is not the one drawn: the element's shader belongs to
  // another surface, whose colours are checked next.
  EXPECT_NE(shared->self(), first->self());
  EXPECT_EQ(shared->diffuse().x, 1.0f);
  EXPECT_EQ(shared->diffuse().w, 0.5f);
  EXPECT_EQ(shared->ambient().y, 0.0f);
}

TEST_F(MeshRenderable, ALostDrawRebuildsTheElementsAndTheNextDrawSucceeds) {
  JtProtector<JtMesh> mesh(new JtMesh);
  fillTwoSurfaces(*mesh, first->self(), second->self());
  mesh->box();
  CacheMesh* renderable = renderableOf(*mesh);
  // Kept as a number and not as a pointer, because the elements and their models are replaced when
  // the draw is lost.
  const unsigned int primitives = renderable->elements()[0]->model()->primitiveCount();
  // Both the draw and the validation have to report the loss, so that the renderable meets the
  // same answer whichever it asks.
  Recorder::theRecorder().script().renderResult = Draw::kVertexDataLost;
  Recorder::theRecorder().script().validateResult = Draw::kVertexDataLost;
  size_t from = mark();
  renderable->render(nullptr, 0, nullptr, false);
  EXPECT_EQ(drawnIndices(from).size(), 1u) << "the first element failed and nothing more was drawn";
  // The loss is lifted before the elements are asked for again, so that the rebuilt ones can be
  // drawn.
  Recorder::theRecorder().script().renderResult = 0;
  Recorder::theRecorder().script().validateResult = 0;
  // The list is fetched anew: pointers taken before the failed draw may no longer be valid.
  const std::vector<MeshElement*> after = renderable->elements();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]->model()->primitiveCount(), primitives);
  from = mark();
  renderable->render(nullptr, 0, nullptr, false);
  EXPECT_EQ(drawnIndices(from).size(), 2u);
}

}  // namespace
