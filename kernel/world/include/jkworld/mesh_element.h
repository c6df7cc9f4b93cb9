// The part of a mesh renderable that draws the triangles of one surface: a model over the renderable's shared
// vertex array, drawn with the surface's shader (or a body's override of it), and a flag asking for a test of
// the model's bounds before it is drawn.
#pragma once

#include "jdraw/model.h"
#include "jkstore/oid_ref.h"
#include "jkwheels/list.h"
#include "jkworld/cache_texture.h"
#include "jkworld/geom_cache.h"

class CacheShader;

class JKWORLD_API MeshElement : public CacheObject, public SListRec {
 public:
  // A model of triangles over the array, with the shader of the surface (the cache's default one without).
  MeshElement(Draw::VertexArray* vertices, JtGeomCache* cache, const JtOIDRef<JtSurface>& surface);
  ~MeshElement() override;
  MeshElement(const MeshElement&) = delete;
  MeshElement& operator=(const MeshElement&) = delete;

  void addTriangle(unsigned int v0, unsigned int v1, unsigned int v2);
  // Empties the model's triangles.
  void clearTriangles();
  // Draws the triangles for the body; false when the model's draw failed. An element culled by its bounds has
  // nothing to draw and answers true.
  bool render(CacheBody* body, const JtFadeData* fade, bool clip);

  Draw::Model* model() const { return model_.get(); }
  CacheShader* shader() const { return shader_.get(); }
  unsigned int lightingBits() const { return lightingBits_; }
  bool boundsTest() const { return boundsTest_; }
  void boundsTest(bool on) { boundsTest_ = on; }

 private:
  CacheShader* shaderFor(CacheBody* body) const;

  Utils::Ref<Draw::Model> model_;
  CacheRef<CacheShader> shader_;
  unsigned int lightingBits_ = 16;
  bool boundsTest_ = false;
};
