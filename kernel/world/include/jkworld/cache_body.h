// The renderable of a body: the body and its mover pinned, the renderer lights of the light bodies that light
// it in a light list, and the shared renderable of its geom. Drawing it draws the geom's renderable under the
// mover's matrix; deleting it clears the body's cache object, so the next draw rebuilds it.
#pragma once

#include <cstdint>

#include "jdraw/light.h"
#include "jkstore/oid_ref.h"
#include "jkworld/geom_cache.h"
#include "jutils/vector.h"

class JtMover;

class JKWORLD_API CacheBody : public CacheObject {
 public:
  CacheBody(JtBody* body, JtGeomCache* cache);
  ~CacheBody() override;
  CacheBody(const CacheBody&) = delete;
  CacheBody& operator=(const CacheBody&) = delete;

  // Pushes the mover's matrix and, when asked, classifies the box: false (nothing pushed) when it is
  // outside the view. Inside it, clipping is switched off and `clip` cleared.
  bool prepare(bool& clip);
  // Draws the geom's renderable; pops the model matrix when asked.
  virtual void render(bool pop, bool clip);

  JtBody* body() const { return &*body_; }
  JtMover* mover() const;
  CacheGeom* geom() const { return geom_; }
  Draw::LightList* lightList() const { return lightList_.get(); }
  unsigned int lightCount() const { return lights_.count(); }

 private:
  // The light list follows the body's lights when their generation changed; each light is brought up to date.
  void updateLights();

  JtProtector<JtBody> body_;
  JtProtector<JtMover> mover_;
  Utils::Vector<CacheLight*> lights_;
  Utils::Ref<Draw::LightList> lightList_;
  CacheGeom* geom_;
  int generation_ = -1;
  uint16_t matrix_;
};
