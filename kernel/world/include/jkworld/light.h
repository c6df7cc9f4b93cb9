// A light: the geom of a point or spot light, with its colour, range, cone angles and attenuation. Every
// change of these (or of its disabled state) starts a new generation, by which the renderer's copies of the
// light know to refresh.
#pragma once

#include <cstdint>

#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jmaths/vec.h"

class JKWORLD_API JtLight : public JtGeom {
  JT_WORLD_IMAGE_MEMBERS(JtLight, 110)

 public:
  static constexpr int kPoint = 0x1;
  static constexpr int kSpot = 0x2;
  static constexpr int kGenerationStep = 0x4;

  // A new stored light with the defaults: a white point light of range 10.
  JtLight();
  // The blank prototype: caps 0, the rest left to the stored data (loaded() derives falloff3).
  explicit JtLight(JtRegBlank* blank);
  JtLight(const JtLight& other) = default;
  JtLight& operator=(const JtLight& other) = default;
  ~JtLight() override = default;

  JtOIDRef<JtLight> self() const { return JtOIDRef<JtLight>(JtStorableBase::self()); }
  using JtStorableBase::self;

  void init();
  void loaded() override;

  bool point() const { return (flags_ & kPoint) != 0; }
  bool spot() const { return (flags_ & kSpot) != 0; }
  int flags() const { return flags_; }
  // Black and 0 while the light is disabled; the stored values stay.
  Maths::Vec3<float> color() const;
  float radius() const;
  // The stored colour and radius, whether the light is disabled or not.
  const Maths::Vec3<float>& storedColor() const { return color_; }
  float storedRadius() const { return radius_; }
  float minAngle() const { return minAngle_; }
  float maxAngle() const { return maxAngle_; }
  float falloff1() const { return falloff1_; }
  float falloff2() const { return falloff2_; }
  float falloff3() const { return falloff3_; }
  int generation() const { return flags_ & ~(kPoint | kSpot); }
  // The attenuation the renderer is given: (1 / falloff1, 0, falloff3), with 0 in place of 1 / 0.
  Maths::Vec3<float> attenuation() const;

  // Store the value, derive falloff3, mark the light modified and start a new generation; 0.
  unsigned int color(const Maths::Vec3<float>& color);
  unsigned int radius(float radius);
  unsigned int minAngle(float angle);
  unsigned int maxAngle(float angle);
  unsigned int falloff1(float falloff);
  unsigned int falloff2(float falloff);
  // Change the flags word only.
  void point(bool on) { flags_ = on ? flags_ | kPoint : flags_ & ~kPoint; }
  void spot(bool on) { flags_ = on ? flags_ | kSpot : flags_ & ~kSpot; }
  void flags(int flags) { flags_ = flags; }

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  // A point light's cube of the radius, or a spot light's box around its cone along +z.
  Maths::Box3f box() const override;
  void disabled(bool off, JtBody* body) override;
  using JtGeom::disabled;

 private:
  void deriveFalloff3();
  unsigned int changed();

  int32_t flags_;
  Maths::Vec3<float> color_;
  float radius_;
  float minAngle_;
  float maxAngle_;
  float falloff1_;
  float falloff2_;
  float falloff3_;
};
