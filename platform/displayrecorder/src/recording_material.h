// A material of the recording pipeline: the colours and power as set, all zero at first.
#pragma once

#include "jdraw/simple_material.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

// The getters return copies, so changing a returned colour does not alter the material; only a
// setter does, and it leaves a line in the record.
class RecordingMaterial : public Draw::SimpleMaterial {
 public:
  RecordingMaterial();
  ~RecordingMaterial() override;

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

 private:
  // The second parameter is the field to overwrite and the third the new value. Both are Vec4, so
  // the const on the latter is what tells them apart.
  void set(const char* operation, Maths::Vec4<float>& colour, const Maths::Vec4<float>& value);

  Maths::Vec4<float> emissive_;
  Maths::Vec4<float> ambient_;
  Maths::Vec4<float> diffuse_;
  Maths::Vec4<float> specular_;
  float power_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
