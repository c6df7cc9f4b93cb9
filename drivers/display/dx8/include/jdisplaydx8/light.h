// The lights, light lists and materials of the Direct3D 8 device's pipeline. A light takes a Direct3D light
// index the first time a list that holds it is applied and keeps it until a reset; it is given to Direct3D
// again only after it changed, so reapplying an unchanged list costs one LightEnable a light.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/export.h"
#include "jdisplaydx8/pool_resource.h"
#include "jdraw/simple_light.h"
#include "jdraw/simple_light_list.h"
#include "jdraw/simple_material.h"

namespace Draw {

class JDISPLAYDX8_API DX8Light final : public SimpleLight, public DX8PoolResource {
 public:
  DX8Light(DX8DisplayDevice* device, LightType type);
  ~DX8Light() override;

  LightType type() override;
  bool enabled() override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  Maths::Vec3<float> position() override;
  void setPosition(const Maths::Vec3<float>& position) override;
  Maths::Vec3<float> direction() override;
  void setDirection(const Maths::Vec3<float>& direction) override;
  Maths::Vec3<float> color() override;
  void setColor(const Maths::Vec3<float>& color) override;
  float range() override { return light_.Range; }
  void setRange(float range) override;
  float innerAngle() override { return light_.Theta; }
  void setInnerAngle(float angle) override;
  float outerAngle() override { return light_.Phi; }
  void setOuterAngle(float angle) override;
  Maths::Vec3<float> attenuation() override;
  void setAttenuation(const Maths::Vec3<float>& attenuation) override;

  // Gives the light to Direct3D when it changed or has no index yet, and enables it; nothing while disabled.
  void apply();
  // Disables it in Direct3D when it is enabled there.
  void switchOff();
  // Device reset or close: switched off and its index given back.
  void release() override;

  int index() const { return index_; }
  const D3DLIGHT8& direct3D() const { return light_; }

 private:
  void changed() { ++changes_; }

  D3DLIGHT8 light_;
  int32_t index_;
  int32_t appliedChanges_;
  uint32_t changes_;
  bool enabled_;
  bool enabledInDirect3D_;
};

class JDISPLAYDX8_API DX8LightList final : public SimpleLightList {
 public:
  explicit DX8LightList(DX8DisplayDevice* device) : device_(device), changes_(0) {}
  ~DX8LightList() override;

  unsigned int add(SimpleLight* light) override;
  bool remove(SimpleLight* light) override;
  void clear() override;

  // Applies (switches off) every light, in list order.
  void apply();
  void switchOff();
  uint32_t changeCount() const { return changes_; }
  const std::vector<DX8Light*>& lights() const { return lights_; }

 private:
  DX8DisplayDevice* device_;
  std::vector<DX8Light*> lights_;
  uint32_t changes_;
};

class JDISPLAYDX8_API DX8Material final : public SimpleMaterial {
 public:
  DX8Material() : material_{} {}

  Maths::Vec4<float> emissive() override { return vectorOf(material_.Emissive); }
  Maths::Vec4<float> ambient() override { return vectorOf(material_.Ambient); }
  Maths::Vec4<float> diffuse() override { return vectorOf(material_.Diffuse); }
  Maths::Vec4<float> specular() override { return vectorOf(material_.Specular); }
  float power() override { return material_.Power; }
  void setEmissive(const Maths::Vec4<float>& color) override { material_.Emissive = colorOf(color); }
  void setAmbient(const Maths::Vec4<float>& color) override { material_.Ambient = colorOf(color); }
  void setDiffuse(const Maths::Vec4<float>& color) override { material_.Diffuse = colorOf(color); }
  void setSpecular(const Maths::Vec4<float>& color) override { material_.Specular = colorOf(color); }
  void setPower(float power) override { material_.Power = power; }

  const D3DMATERIAL8& direct3D() const { return material_; }

 private:
  static Maths::Vec4<float> vectorOf(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }
  static D3DCOLORVALUE colorOf(const Maths::Vec4<float>& v) { return {v.x, v.y, v.z, v.w}; }

  D3DMATERIAL8 material_;
};

}  // namespace Draw
