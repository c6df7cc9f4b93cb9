// The property snapshot of a particle class: every fx class's properties, then the radius and the
// orientation as animated quantities (floats within 0.001, distributions exactly) and the aspect ratio.
#pragma once

#include "fx_class/fxc_data.h"

namespace JEditor {

class FXCPData : public FXCData {
 public:
  FXCPData();
  ~FXCPData() override;

  // The particle's fields are left as they were for an object that is no particle class.
  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  J::FxClass::Dimension<float>& radius() { return radius_; }
  J::FxClass::Dimension<float>& orientation() { return orientation_; }
  float& aspectRatio() { return aspectRatio_; }

 private:
  J::FxClass::Dimension<float> radius_;
  J::FxClass::Dimension<float> orientation_;
  float aspectRatio_ = 0.0f;
};

}  // namespace JEditor
