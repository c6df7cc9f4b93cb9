// A material of a pipeline: four colours (red, green, blue, alpha) and the specular power. Plain object.
#pragma once

#include "jmaths/vec.h"

namespace Draw {

class SimpleMaterial {
 public:
  virtual ~SimpleMaterial() = default;

  virtual Maths::Vec4<float> emissive() = 0;
  virtual Maths::Vec4<float> ambient() = 0;
  virtual Maths::Vec4<float> diffuse() = 0;
  virtual Maths::Vec4<float> specular() = 0;
  virtual float power() = 0;
  virtual void setEmissive(const Maths::Vec4<float>& color) = 0;
  virtual void setAmbient(const Maths::Vec4<float>& color) = 0;
  virtual void setDiffuse(const Maths::Vec4<float>& color) = 0;
  virtual void setSpecular(const Maths::Vec4<float>& color) = 0;
  virtual void setPower(float power) = 0;

 protected:
  SimpleMaterial() = default;
  SimpleMaterial(const SimpleMaterial&) = delete;
  SimpleMaterial& operator=(const SimpleMaterial&) = delete;
};

}  // namespace Draw
