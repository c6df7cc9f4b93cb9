// The renderable of a geom drawn as its box: the twelve triangles over the eight corners of the box, the
// corners numbered by bits (bit 0 the maximum x, bit 1 the maximum y, bit 2 the maximum z).
#pragma once

#include "jdraw/model.h"
#include "jkworld/geom_cache.h"
#include "jmaths/box.h"

class JKWORLD_API CacheBox : public CacheGeom {
 public:
  CacheBox(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom, const Maths::Box3f& box);

  void render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool clip) override;
  void bodyRemoved(CacheBody*) override {}

  Draw::Model* model() const { return model_.get(); }

 private:
  Utils::Ref<Draw::Model> model_;
};
