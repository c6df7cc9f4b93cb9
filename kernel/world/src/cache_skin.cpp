/*
 * Builds and draws skinned meshes, whose vertices name the joints that move them. It reuses the
 * element list, triangle filling and rebuild path of CacheMesh, but writes a vertex format chosen
 * by the number of joints per wedge. A skin outside the supported range is logged once at
 * construction and stays without elements.
 */
#include "jkworld/cache_skin.h"

#include "jdraw/compiled_fvf.h"
#include "jdraw/driver_types.h"
#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"
#include "jkworld/mesh_element.h"
#include "jkworld/skin.h"
#include "jutils/log.h"

namespace {

template <class T>
void put(void* vertex, int32_t offset, const T& value) {
  *reinterpret_cast<T*>(static_cast<char*>(vertex) + offset) = value;
}

}  // namespace

CacheSkin::CacheSkin(JtGeomCache* cache, JtSkin& skin) : CacheMesh(cache, JtOIDRef<JtGeom>(skin.JtStorableBase::self())) {
  jointCount(skin.jointCount());
  if (skin.jointsPerWedge() < 1 || skin.jointsPerWedge() > kMostJointsPerWedge) {
    Utils::Log::theLog()->print(Utils::MessageClass::Warning, jtWorldLogCategory(), -2, __FILE__, __LINE__,
                                "a skin of %u joints per wedge has no vertex layout and is not drawn",
                                skin.jointsPerWedge());
    return;
  }
  build(skin);
}

void CacheSkin::build(JtGeom& geom) {
  if (!jtIsExactly<JtSkin>(geom)) return;
  const JtSkin& skin = static_cast<const JtSkin&>(geom);
  const unsigned int n = skin.jointsPerWedge();
  // Repeats the constructor's test because rebuild also leads here, and format(n) needs a
  // supported count.
  if (n < 1 || n > kMostJointsPerWedge) return;
  Utils::Ref<Draw::VertexArray> vertices = cache_->renderer()->createVertexArray(format(n), skin.wedgeCount());
  if (!vertices) return;
  const std::vector<MeshElement*> elements = addSurfaceElements(vertices.get(), skin);
  const Draw::CompiledFVF layout(format(n));
  if (void* base = vertices->lock(3)) {
    for (unsigned int i = 0; i < skin.wedgeCount(); ++i) {
      if (skin.isWedgeFree(i)) continue;
      const JtWedge& wedge = skin.wedgeRef(i);
      void* vertex = layout.index(base, i);
      put(vertex, layout.coordOffset(), skin.vertexRef(wedge.vertex()));
      uint32_t indices = 0;
      for (unsigned int j = 0; j < n; ++j) {
        const unsigned int joint = skin.joint(i, j);
        // The layout holds one weight fewer than joints: with n = 3, only the first two are
        // stored.
        if (j + 1 < n) put(vertex, layout.blendOffset(j), skin.weight(i, joint));
        // Packs one joint per byte, first joint lowest: joints 5 and 2 give 0x0205. A joint number
        // therefore has to fit in 8 bits.
        indices |= (joint & 0xFF) << (8 * j);
      }
      put(vertex, layout.blendIndicesOffset(), indices);
      put(vertex, layout.normalOffset(), wedge.normal());
      put(vertex, layout.texCoordOffset(0), wedge.texco());
    }
    vertices->unlock();
  }
  addTriangles(skin, elements);
}

// The joints' palette stands in for the body's model matrix while the elements draw.
void CacheSkin::render(CacheBody* body, unsigned int, const JtFadeData* fade, bool clip) {
  Draw::Renderer* renderer = cache_->renderer();
  renderer->popMatrix(Draw::kModelMatrix);
  // The result is held until the matrix stack has its old depth again, and only then are failed
  // elements rebuilt.
  const bool drawn = drawElements(body, fade, clip);
  renderer->pushMatrixCopy(Draw::kModelMatrix);
  if (!drawn) rebuild();
}
