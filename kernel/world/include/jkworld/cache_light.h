// The render cache's light objects: the renderer light of a light body, refreshed at most once a frame. A
// new light generation sets it whole; otherwise only a changed position or direction is sent.
#pragma once

#include <cstdint>

#include "jdraw/light.h"
#include "jkstore/oid_ref.h"
#include "jkworld/geom_cache.h"
#include "jmaths/vec.h"

class JKWORLD_API CacheLight : public CacheObject {
 public:
  // Made for the light body, in the resource list and up to date.
  CacheLight(JtBody* body, JtGeomCache* cache);
  // The light body forgets it.
  ~CacheLight() override;
  CacheLight(const CacheLight&) = delete;
  CacheLight& operator=(const CacheLight&) = delete;

  void update();

  Draw::Light* light() const { return light_.get(); }
  JtBody* body() const { return &*body_; }

 private:
  JtProtector<JtBody> body_;
  Utils::Ref<Draw::Light> light_;
  int generation_ = -1;
  Maths::Vec3<float> position_;
  Maths::Vec3<float> direction_;
  int frame_ = -1;
  // Switched off for a disabled body: switched on again once the body is enabled.
  bool switchedOff_ = false;
  uint16_t matrix_;
};
