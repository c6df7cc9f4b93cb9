// The renderer's lights, light lists and materials. A light adds to its pipeline light the mark of casting
// shadows and, for a spot light, the camera and projection of its shadow map; a light list keeps, once a
// shadow-casting light joins it, a second pipeline list of its lights that cast none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jdraw/export.h"
#include "jdraw/light.h"
#include "jdraw/simple_light.h"
#include "jdraw/simple_light_list.h"
#include "jdraw/simple_material.h"
#include "jmaths/maths_manager.h"

namespace Draw {

class RendererImpl;

class JDRAW_API LightImpl final : public Light {
 public:
  // Owns the pipeline light; sets the defaults of its type.
  explicit LightImpl(SimpleLight* pipelineLight);
  ~LightImpl() override;

  Type type() override;
  bool enabled() override;
  void setEnabled(bool enabled) override;
  Maths::Vec3<float> position() override;
  void setPosition(const Maths::Vec3<float>& position) override;
  Maths::Vec3<float> direction() override;
  void setDirection(const Maths::Vec3<float>& direction) override;
  Maths::Vec3<float> color() override;
  void setColor(Maths::Vec3<float> color) override;
  float range() override;
  void setRange(float range) override;
  float innerCone() override;
  void setInnerCone(float angle) override;
  float outerCone() override;
  void setOuterCone(float angle) override;
  Maths::Vec3<float> attenuation() override;
  void setAttenuation(Maths::Vec3<float> attenuation) override;
  void setCastsShadows(bool casts) override;
  bool castsShadows() override;

  SimpleLight* pipelineLight() const { return light_.get(); }
  // The order in which the lights were made, first 0.
  uint64_t sequence() const { return sequence_; }
  // A spot light's camera at its position looking along its direction; other lights leave the handle alone.
  void shadowCamera(JFastMaths::MathsManager* maths, JFastMaths::MatrixHandle handle);
  // A spot light's perspective over its outer cone, from 0.1 to its range.
  void shadowProjection(const RendererImpl& renderer, JFastMaths::MatrixHandle handle);

 private:
  std::unique_ptr<SimpleLight> light_;
  bool castsShadows_;
  uint64_t sequence_;
};

class JDRAW_API LightListImpl final : public LightList {
 public:
  LightListImpl(RendererImpl* renderer, SimpleLightList* pipelineList);
  ~LightListImpl() override;

  unsigned int count() override;
  Light* light(unsigned int index) override;
  void add(Light* light) override;
  bool remove(Light* light) override;
  void clear() override;

  SimpleLightList* pipelineList() const { return list_.get(); }
  // Null until a shadow-casting light was added.
  SimpleLightList* nonShadowingList() const { return nonShadowing_.get(); }

 private:
  void makeNonShadowingList();

  std::vector<Utils::Ref<LightImpl>> lights_;
  RendererImpl* renderer_;
  std::unique_ptr<SimpleLightList> list_;
  std::unique_ptr<SimpleLightList> nonShadowing_;
};

class JDRAW_API MaterialImpl final : public Material {
 public:
  // Owns the pipeline material; emissive black, the other colours white, power 15.
  explicit MaterialImpl(SimpleMaterial* pipelineMaterial);
  ~MaterialImpl() override;

  Maths::Vec4<float> emissive() override;
  Maths::Vec4<float> ambient() override;
  Maths::Vec4<float> diffuse() override;
  Maths::Vec4<float> specular() override;
  float power() override;
  void setEmissive(const Maths::Vec4<float>& color) override;
  void setAmbient(const Maths::Vec4<float>& color) override;
  void setDiffuse(const Maths::Vec4<float>& color) override;
  void setSpecular(const Maths::Vec4<float>& color) override;
  void setPower(float power) override;

  SimpleMaterial* pipelineMaterial() const { return material_.get(); }

 private:
  std::unique_ptr<SimpleMaterial> material_;
};

}  // namespace Draw
