// The material of the software pipeline, and the workspace's copy of the material of the last draw that
// named one: four colours (red, green, blue, alpha) and the specular power, all 0 when made.
#pragma once

#include "jdraw/simple_material.h"
#include "jtandl/export.h"
#include "jmaths/vec.h"

namespace Draw {

class JTANDL_API WorkspaceMaterial final : public SimpleMaterial {
 public:
  WorkspaceMaterial() = default;
  WorkspaceMaterial(const WorkspaceMaterial& other) : SimpleMaterial() { copyFrom(other); }
  WorkspaceMaterial& operator=(const WorkspaceMaterial& other) {
    copyFrom(other);
    return *this;
  }

  Maths::Vec4<float> emissive() override { return emissive_; }
  Maths::Vec4<float> ambient() override { return ambient_; }
  Maths::Vec4<float> diffuse() override { return diffuse_; }
  Maths::Vec4<float> specular() override { return specular_; }
  float power() override { return power_; }
  void setEmissive(const Maths::Vec4<float>& color) override { emissive_ = color; }
  void setAmbient(const Maths::Vec4<float>& color) override { ambient_ = color; }
  void setDiffuse(const Maths::Vec4<float>& color) override { diffuse_ = color; }
  void setSpecular(const Maths::Vec4<float>& color) override { specular_ = color; }
  void setPower(float power) override { power_ = power; }

  // The colours and power of any material.
  void copyFrom(SimpleMaterial& material) {
    emissive_ = material.emissive();
    ambient_ = material.ambient();
    diffuse_ = material.diffuse();
    specular_ = material.specular();
    power_ = material.power();
  }

 private:
  void copyFrom(const WorkspaceMaterial& other) {
    emissive_ = other.emissive_;
    ambient_ = other.ambient_;
    diffuse_ = other.diffuse_;
    specular_ = other.specular_;
    power_ = other.power_;
  }

  Maths::Vec4<float> emissive_{0.0f, 0.0f, 0.0f, 0.0f};
  Maths::Vec4<float> ambient_{0.0f, 0.0f, 0.0f, 0.0f};
  Maths::Vec4<float> diffuse_{0.0f, 0.0f, 0.0f, 0.0f};
  Maths::Vec4<float> specular_{0.0f, 0.0f, 0.0f, 0.0f};
  float power_ = 0.0f;
};

}  // namespace Draw
