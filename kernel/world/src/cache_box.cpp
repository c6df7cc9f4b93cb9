/*
 * Draws a box in place of a geom: the constructor makes the eight corners and twelve triangles
 * once, and render draws that model with the cache's default shader, or nothing if it could not be
 * created.
 */
#include "jkworld/cache_box.h"

#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"
#include "jkworld/cache_shader.h"

namespace {

// The indices are the bits given to corner: {0, 2, 1} and {1, 2, 3} make the face at minimum z.
const unsigned short kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {2, 6, 3}, {3, 6, 7}, {5, 7, 4}, {4, 7, 6},
                                          {1, 3, 5}, {5, 3, 7}, {0, 4, 6}, {0, 6, 2}, {0, 1, 4}, {1, 5, 4}};

// Bits 0, 1 and 2 choose the maximum of x, y and z: 5 is maximum x, minimum y, maximum z.
Maths::Vec3<float> corner(const Maths::Box3f& box, unsigned int bits) {
  return Maths::Vec3<float>(bits & 1 ? box.max.x : box.min.x, bits & 2 ? box.max.y : box.min.y,
                            bits & 4 ? box.max.z : box.min.z);
}

}  // namespace

CacheBox::CacheBox(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom, const Maths::Box3f& box) : CacheGeom(cache, geom) {
  Draw::Renderer* renderer = cache->renderer();
  Utils::Ref<Draw::VertexArray> corners = renderer->createVertexArray(1, 8);
  if (!corners) return;
  if (corners->lock(3)) {
    for (unsigned int bits = 0; bits < 8; ++bits) {
      const Maths::Vec3<float> point = corner(box, bits);
      corners->setVertex(bits, &point);
    }
    corners->unlock();
  }
  model_ = renderer->createModel(corners.get(), 2, 0);
  if (!model_) return;
  for (const auto& triangle : kTriangles) model_->add(triangle[0], triangle[1], triangle[2]);
}

void CacheBox::render(CacheBody* body, unsigned int, const JtFadeData*, bool) {
  if (!model_) return;
  cache_->renderer()->drawModel(model_.get(), cache_->defaultShader()->shader(), nullptr, nullptr, body);
}
